/*
 * Keeps one rebuilt battle per game id and checks moves against it. Every public method takes
 * FLock and then goes through Battle, which reuses the cached copy only when its half-turn and
 * last sequence match the stored game. Otherwise Battle replays the stored actions into a fresh
 * session. Act, EndHalfTurn and the replay advance the copy's Turn and LastSeq, so a later call
 * with the updated stored game finds the copy current.
 */
#include "server/referee.h"

#include "battle/battle_session.h"
#include "net/net_battle.h"
#include "records/action_wire.h"
#include "records/json_writer.h"
#include "records/state_hash.h"
#include "rules/missions.h"

namespace kel {

// The setup and sides are read by the peers' own readers, so the service builds exactly the
// battle both copies build.
Byte OwnerOfSide(const std::string& ASetupJson, int ASide) {
  TNetSetup setup;
  SetupFromJson(JsonParse(ASetupJson), setup);
  // A setup whose HostOwner is 2 makes owner 2 the host; any other value gives 1. Side 2 gets the
  // other owner, so host 2 gives side 1 owner 2 and side 2 owner 1.
  const Byte host = setup.HostOwner == 2 ? 2 : 1;
  return ASide == 1 ? host : static_cast<Byte>(3 - host);
}

bool SetupIsPlayable(const std::string& ASetupJson) {
  TNetSetup setup;
  return SetupFromJson(JsonParse(ASetupJson), setup);
}

struct TReferee::TBattle {
  // Members are built in declaration order, so the queue exists before the runner that takes it,
  // and both exist before the session.
  TPumpedUiQueue Queue;
  TInlineJobRunner Runner{Queue};
  TBattleSession Session{Queue, Runner};
  int Turn = 1;
  std::int64_t LastSeq = 0;
};

TReferee::TReferee() = default;
TReferee::~TReferee() = default;

bool TReferee::NeedsHistory(const TRefGame& AGame) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto it = FBattles.find(AGame.Id);
  return it == FBattles.end() || it->second->Turn != AGame.Turn ||
         it->second->LastSeq != AGame.LastSeq;
}

TReferee::TBattle& TReferee::Battle(const TRefGame& AGame, const std::vector<TRefAction>& AStored) {
  auto& slot = FBattles[AGame.Id];
  // The cached copy is kept only when both its half-turn and its last sequence match; otherwise it
  // is replaced and replayed from the start.
  if (slot && slot->Turn == AGame.Turn && slot->LastSeq == AGame.LastSeq) return *slot;
  slot = std::make_unique<TBattle>();
  TBattle& b = *slot;
  TNetSetup setup;
  SetupFromJson(JsonParse(AGame.SetupJson), setup);
  const int mission = setup.MissionId;
  const Byte hostOwner = OwnerOfSide(AGame.SetupJson, 1);
  const int hostLvl = setup.HostLvl;
  const int guestLvl = SideFromJson(JsonParse(AGame.GuestSideJson)).Lvl;
  const TMissionDef def = GetMission(mission);
  TBattleSetup s;
  s.Start = CreateBattleState(def);
  if (setup.Bonuses) {
    // Bonuses go by owner, not by side: with host owner 2, owner 1 gets the guest's captain level
    // and owner 2 the host's.
    ApplyCaptainBonus(s.Start, 1, hostOwner == 1 ? hostLvl : guestLvl);
    ApplyCaptainBonus(s.Start, 2, hostOwner == 1 ? guestLvl : hostLvl);
  }
  s.MissionId = mission;
  s.MissionName = MissionName(def);
  s.Seats[0].Kind = skRemote;
  s.Seats[1].Kind = skRemote;
  s.ReplayMode = "online";
  b.Session.Start(s);
  // The stored game replays as it was played: each half-turn's actions, then its end.
  for (const TRefAction& a : AStored) {
    while (b.Turn < a.Turn) {
      b.Session.EndTurn();
      ++b.Turn;
    }
    TGameAction act;
    // An action whose JSON does not read is skipped, and PlayRemote's refusal is ignored during
    // replay.
    if (ActionFromJson(JsonParse(a.Data), act)) b.Session.PlayRemote(act);
  }
  while (b.Turn < AGame.Turn) {
    b.Session.EndTurn();
    ++b.Turn;
  }
  b.LastSeq = AGame.LastSeq;
  return b;
}

std::string TReferee::Act(const TRefGame& AGame, const std::vector<TRefAction>& AStored,
                          Byte AOwner, const std::string& AData, std::int64_t ASeq) {
  std::lock_guard<std::mutex> lock(FLock);
  TBattle& b = Battle(AGame, AStored);
  TGameAction act;
  if (!ActionFromJson(JsonParse(AData), act)) return "nečitelný tah";
  // Only the owner whose turn it is may act, and this is checked before the rules see the action.
  if (b.Session.State().ActivePlayer != AOwner) return "soupeř je na tahu";
  std::string reason = b.Session.PlayRemote(act);
  // LastSeq moves only for an accepted action, so a refused one leaves the copy matching the
  // store.
  if (reason.empty()) b.LastSeq = ASeq;
  return reason;
}

std::int64_t TReferee::HashNow(const TRefGame& AGame, const std::vector<TRefAction>& AStored) {
  std::lock_guard<std::mutex> lock(FLock);
  return StateHash(Battle(AGame, AStored).Session.State());
}

void TReferee::EndHalfTurn(const TRefGame& AGame, const std::vector<TRefAction>& AStored) {
  std::lock_guard<std::mutex> lock(FLock);
  TBattle& b = Battle(AGame, AStored);
  b.Session.EndTurn();
  ++b.Turn;
}

Byte TReferee::Winner(const TRefGame& AGame, const std::vector<TRefAction>& AStored) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto& end = Battle(AGame, AStored).Session.End();
  return end ? end->Winner : 0;
}

void TReferee::Forget(std::int64_t AGameId) {
  std::lock_guard<std::mutex> lock(FLock);
  FBattles.erase(AGameId);
}

size_t TReferee::Count() {
  std::lock_guard<std::mutex> lock(FLock);
  return FBattles.size();
}

}  // namespace kel
