// One copy of the game for networked-battle tests: a battle session with a computer (or a
// captain) on its own fleet, the session as the networked battle's host, and a LAN
// transport on the link the test gives it.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/profiles.h"
#include "battle/battle_session.h"
#include "net/lan_transport.h"
#include "net/net_battle.h"
#include "net/session_host.h"
#include "rules/missions.h"

namespace kel::test {

// Every network test keeps to this machine.
inline void GuardLoopback() {
  setenv("KEL_NET_LOOPBACK_ONLY", "1", 1);
}

inline TNetSetup HostSetup(int AMission, Byte AHostOwner = 1) {
  TNetSetup s;
  s.MissionId = AMission;
  s.HostOwner = AHostOwner;
  s.HostLvl = 3;
  s.Rules = RulesFingerprint();
  s.MapHash = MissionFingerprint(GetMission(AMission));
  s.AppVersion = std::string(kAppVersion);
  return s;
}

inline TNetSideInfo SideOf(const std::string& AName, int ALvl = 2) {
  TNetSideInfo s;
  s.Lvl = ALvl;
  s.Rules = RulesFingerprint();
  s.Name = AName;
  s.App = std::string(kAppVersion);
  return s;
}

struct TNetPeer {
  TNetPeer(IUiQueue& AQueue, INetLink& ALink)
      : Runner(AQueue),
        Session(AQueue, Runner),
        Host(Session, AQueue),
        Transport(ALink),
        Net(Host, Transport) {
    Host.Attach(&Net);
    Host.OnLog = [this](const std::string& l) { Log.push_back(l); };
    Host.OnInfo = [this](const TTransportInfo& i) { Infos.push_back(i); };
  }
  // The computer of ALevel commands this player's fleet.
  void Computer(int ALevel) {
    Host.LocalSeat = TSeat{skComputer, ALevel, GetLevelProfile(ALevel), "AI"};
  }
  bool LogHas(const std::string& APart) const {
    for (const std::string& l : Log)
      if (l.find(APart) != std::string::npos) return true;
    return false;
  }

  TInlineJobRunner Runner;
  TBattleSession Session;
  TSessionNetHost Host;
  TLanTransport Transport;
  TNetBattle Net;
  std::vector<std::string> Log;
  std::vector<TTransportInfo> Infos;
};

}  // namespace kel::test
