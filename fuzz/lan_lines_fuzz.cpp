// Bytes from a LAN peer after it joined a hosted game: framed into lines, read by the link,
// the transport and the networked battle. Whatever comes, the battle changes only through
// the rules, and the link's memory stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "battle/battle_session.h"
#include "net/lan_transport.h"
#include "net/loopback_link.h"
#include "net/net_battle.h"
#include "net/session_host.h"
#include "records/replay.h"
#include "rules/actions.h"
#include "rules/missions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kel;
  TPumpedUiQueue queue;
  TInlineJobRunner runner(queue);
  TBattleSession session(queue, runner);
  TSessionNetHost host(session, queue);
  TScriptedLink link("Hostitel");
  TLanTransport transport(link);
  TNetBattle net(host, transport);
  host.Attach(&net);
  TNetSetup setup;
  setup.HostOwner = 2;  // the peer moves first
  setup.Rules = RulesFingerprint();
  setup.MapHash = MissionFingerprint(GetMission(0));
  setup.AppVersion = std::string(kAppVersion);
  std::string code;
  net.HostGame(setup, TNetSideInfo{}, 0, code);
  link.GuestHello("Fuzz");
  TNetSideInfo side;
  side.App = setup.AppVersion;
  Json capt = Json::object();
  capt["k"] = "CAPT";
  capt["side"] = SideToJson(side);
  link.Message(1, capt);
  queue.Pump();

  // Every action that lands is one the rules allowed on the battle as it stood.
  struct TCheck final : IBattleObserver {
    void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                        const TSimState&) override {
      std::string why;
      if (!IsLegalAction(ABefore, AAction, why)) std::abort();
    }
  } check;
  session.Subscribe(&check);
  link.Bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 64 && queue.Pump() > 0; ++i) {
  }
  session.Unsubscribe(&check);
  return 0;
}
