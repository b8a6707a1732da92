/*
 * Runs a networked battle on top of a game transport. It exchanges setup and side info as JSON,
 * and checks that both ends share app version, rules and mission fingerprints. It then queues the
 * opponent's actions and turn ends and replays them into the host one at a time. FHalfTurn and
 * FSideToMove track whose half-turn it is; each remote end is checked against the local StateHash.
 * An illegal action, an out-of-order end or a hash mismatch voids the game once through Void,
 * which reports a flag to the peer.
 */
#include "net/net_battle.h"

#include <algorithm>
#include <cstdio>

#include "records/action_wire.h"
#include "records/replay.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

// Missing keys read as 0, and values beyond int32 are clamped rather than wrapped.
std::int32_t I32(const Json& o, const char* key) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(JsonIntOr(o, key, 0), INT32_MIN, INT32_MAX));
}

// Polynomial step modulo 1000000007: with h=23 and v=5, h becomes 23*31+5=718.
void Fold(std::int64_t& h, std::int64_t v) {
  h = (h * 31 + v) % 1000000007;
}

}  // namespace

Json SetupToJson(const TNetSetup& s) {
  Json j = Json::object();
  j["mission"] = s.MissionId;
  j["bonus"] = s.Bonuses;
  j["hl"] = s.HostLvl;
  j["av"] = s.HostAvatar;
  j["hside"] = s.HostOwner;
  j["rules"] = s.Rules;
  j["map"] = s.MapHash;
  j["app"] = s.AppVersion;
  // hcol is written only when positive; SetupFromJson reads an absent hcol as 0.
  if (s.HostCol > 0) j["hcol"] = s.HostCol;
  return j;
}

bool SetupFromJson(const Json& v, TNetSetup& s) {
  s = TNetSetup{};
  if (!v.is_object()) return false;
  const std::int64_t m = JsonIntOr(v, "mission", -1);
  // Rejects a mission id outside the built-in range, such as -1 when the key is missing. The
  // guest's OnStart then leaves as incompatible.
  if (m < 0 || m >= BuiltInMissionCount) return false;
  s.MissionId = static_cast<std::int32_t>(m);
  auto b = v.find("bonus");
  // Only a JSON boolean true counts; 1 or "true" read as false.
  s.Bonuses = b != v.end() && b->is_boolean() && b->get<bool>();
  s.HostLvl = I32(v, "hl");
  s.HostAvatar = I32(v, "av");
  const std::int64_t hs = JsonIntOr(v, "hside", 1);
  // Any host side other than 2, a missing one included, becomes 1.
  s.HostOwner = hs == 2 ? 2 : 1;
  s.Rules = I32(v, "rules");
  s.MapHash = JsonStrOr(v, "map");
  s.AppVersion = JsonStrOr(v, "app");
  s.HostCol = I32(v, "hcol");
  return true;
}

Json SideToJson(const TNetSideInfo& s) {
  Json j = Json::object();
  j["lvl"] = s.Lvl;
  j["av"] = s.Avatar;
  j["rules"] = s.Rules;
  if (!s.Name.empty()) j["name"] = s.Name;
  if (!s.App.empty()) j["app"] = s.App;
  if (s.Col > 0) j["col"] = s.Col;
  return j;
}

// There is no failure path: missing keys give zeros and empty strings.
TNetSideInfo SideFromJson(const Json& v) {
  TNetSideInfo s;
  s.Lvl = I32(v, "lvl");
  s.Avatar = I32(v, "av");
  s.Rules = I32(v, "rules");
  s.Name = JsonStrOr(v, "name");
  s.App = JsonStrOr(v, "app");
  s.Col = I32(v, "col");
  return s;
}

std::int32_t RulesFingerprint() {
  std::int64_t h = 23;
  // Folds the listed stats of every unit type in id order, then its ability ids each shifted by
  // one.
  for (int id = 0; id < UnitTypeCount; ++id) {
    const TUnitType& t = GetUnitType(id);
    for (std::int64_t v : {t.Id, t.MaxHP, t.MoveRange, t.MinAttackRange, t.AttackRange,
                           t.BaseWeaponDamage, t.Points})
      Fold(h, v);
    for (int a : t.AbilityIds) Fold(h, a + 1);
  }
  // Keeps the last three decimal digits of the hash, so h=123456 gives 4456.
  return static_cast<std::int32_t>(4000 + h % 1000);
}

std::string MissionFingerprint(const TMissionDef& m) {
  std::int64_t h = 29;
  Fold(h, m.Width);
  Fold(h, m.Height);
  for (Byte b : m.TerrainLayout) Fold(h, b);
  for (const TUnitPlacement& p : m.Placements) {
    Fold(h, p.TypeId);
    Fold(h, p.Owner);
    // Coordinates are shifted by 100 before folding, so -1 folds as 99.
    Fold(h, p.Pos.Q + 100);
    Fold(h, p.Pos.R + 100);
  }
  const TObjective& o = m.Objective;
  for (std::int64_t v : {std::int64_t{o.Kind}, std::int64_t{o.Timing}, std::int64_t{o.Side},
                         std::int64_t{o.TargetHex.Q + 100}, std::int64_t{o.TargetHex.R + 100},
                         std::int64_t{o.GuardedUnitIdx + 100}, std::int64_t{o.TurnLimit}})
    Fold(h, v);
  // A zero or negative MaxTurns adds nothing to the hash.
  if (o.MaxTurns > 0) Fold(h, o.MaxTurns);
  Fold(h, m.HasWind ? 1 : 0);
  Fold(h, m.WindDir);
  Fold(h, m.WindStrength);
  char hex[16];
  // The result has the form mission:<id>:<h as 8 lowercase hex digits>.
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h));
  return Fmt("mission:%d:%s", m.Id, std::string(hex));
}

std::string MissionSetFingerprint(const std::string& AVersion) {
  std::string text;
  // Each mission fingerprint ends with ';', and they are concatenated in id order over all
  // built-in missions.
  for (int id = 0; id < BuiltInMissionCount; ++id) text += MissionFingerprint(GetMission(id)) + ";";
  // The texts are ASCII, so their UTF-16 code units are their bytes.
  std::uint32_t h = 2166136261u;
  // Each byte is XORed in and the value then multiplied, with 32-bit wraparound.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", h);
  std::string out = Fmt("missions:%d:%s", BuiltInMissionCount, std::string(hex));
  if (!AVersion.empty()) {
    std::string v = AVersion;
    // Dots become colons, so a version a.b appends :va:b.
    std::replace(v.begin(), v.end(), '.', ':');
    out += ":v" + v;
  }
  return out;
}

TNetBattle::TNetBattle(INetBattleHost& AHost, IGameTransport& ATransport)
    : FHost(AHost), FTransport(ATransport), FAppVersion(kAppVersion) {
  // Takes over all six transport callbacks; the destructor sets each back to null.
  FTransport.SetOnStart([this](const Json& s, const Json& o) { OnStart(s, o); });
  FTransport.SetOnAction([this](std::int32_t t, const Json& a) { OnAction(t, a); });
  FTransport.SetOnEndTurn(
      [this](std::int32_t t, std::int64_t h, int f, int r) { OnEndTurn(t, h, f, r); });
  FTransport.SetOnEmote([this](int c) { FHost.NetOpponentEmote(c); });
  FTransport.SetOnInfo([this](const TTransportInfo& i) { OnInfo(i); });
  FTransport.SetOnLog([this](const std::string& l) { FHost.NetLog(l); });
}

TNetBattle::~TNetBattle() {
  // Revoked first, so a pending done callback from NetPlayRemote does nothing after destruction.
  FLife.Revoke();
  FTransport.SetOnStart(nullptr);
  FTransport.SetOnAction(nullptr);
  FTransport.SetOnEndTurn(nullptr);
  FTransport.SetOnEmote(nullptr);
  FTransport.SetOnInfo(nullptr);
  FTransport.SetOnLog(nullptr);
}

// Clears per-game state. FWaiting starts true, so exactly one OnStart can be accepted afterwards.
void TNetBattle::Reset() {
  FHalfTurn = 1;
  FActive = false;
  FWaiting = true;
  FQueue.clear();
  FBusy = false;
  FVoidReason.clear();
  FResultSent = FEndSent = FQuick = false;
  FReportedOwner = 0;
  FOwnMissed = 0;
}

bool TNetBattle::HostGame(const TNetSetup& ASetup, const TNetSideInfo& AMe,
                          std::int32_t ATurnSeconds, std::string& ACode,
                          const std::string& AInvite) {
  Reset();
  FIsHost = true;
  FSetup = ASetup;
  FMe = AMe;
  FMySide = 1;
  FLocalOwner = FSetup.HostOwner;
  // Side 1 is the host's. The side holding owner 1 is passed to the transport as the first to
  // move.
  FSideToMove = SideOfOwner(1);
  const bool ok = FTransport.CreateGame(SetupToJson(FSetup), SideToJson(FMe), ATurnSeconds,
                                        FSideToMove, false, AInvite, ACode);
  // A failed create clears FWaiting, so a late OnStart is ignored.
  if (!ok) FWaiting = false;
  return ok;
}

bool TNetBattle::QuickMatch(const TNetSetup& ASetup, const TNetSideInfo& AMe,
                            std::int32_t ATurnSeconds) {
  Reset();
  FQuick = true;
  FIsHost = true;
  FSetup = ASetup;
  FMe = AMe;
  FMySide = 1;
  FLocalOwner = FSetup.HostOwner;
  FSideToMove = SideOfOwner(1);
  const bool ok =
      FTransport.QuickMatch(SetupToJson(FSetup), SideToJson(FMe), ATurnSeconds, FSideToMove);
  if (!ok) FWaiting = false;
  return ok;
}

void TNetBattle::BecomeGuest(const TNetSideInfo& AMe) {
  Reset();
  FIsHost = false;
  FMe = AMe;
  FMySide = 2;
}

bool TNetBattle::JoinGame(const std::string& ACode, const TNetSideInfo& AMe) {
  BecomeGuest(AMe);
  const bool ok = FTransport.JoinGame(ACode, SideToJson(FMe));
  if (!ok) FWaiting = false;
  return ok;
}

void TNetBattle::Incompatible(const std::string& ALog) {
  FHost.NetLog(ALog);
  FWaiting = false;
  FTransport.Leave("version_mismatch");
}

void TNetBattle::OnStart(const Json& ASetup, const Json& AOppSide) {
  if (FActive || !FWaiting) return;
  // A quick match learns its side from the transport. An invalid side becomes 1, and side 1 acts
  // as host.
  if (FQuick) {
    const Byte s = FTransport.Info().MySide;
    FMySide = s == 1 || s == 2 ? s : 1;
    FIsHost = FMySide == 1;
  }
  // Only the guest parses the setup; the host already holds its own.
  if (!FIsHost && !SetupFromJson(ASetup, FSetup)) {
    Incompatible("Síť: neplatný setup hostitele");
    return;
  }
  FOpp = SideFromJson(AOppSide);
  // The host compares the version the guest sent in its side info. The guest compares the one
  // inside the host's setup.
  FOppApp = FIsHost ? FOpp.App : FSetup.AppVersion;
  // Online transports skip this check, and so does an empty local version. An empty remote version
  // against a local one counts as a mismatch.
  if (!FTransport.IsOnline() && !FAppVersion.empty() && FOppApp != FAppVersion) {
    Incompatible(FOppApp.empty() ? Fmt("Síť: soupeř má starší verzi aplikace (ty v%s)", FAppVersion)
                                 : Fmt("Síť: soupeř má jinou verzi aplikace (v%s × v%s)", FOppApp,
                                       FAppVersion));
    return;
  }
  const std::int32_t rules = RulesFingerprint();
  const std::string map = MissionFingerprint(GetMission(FSetup.MissionId));
  // The guest checks both fingerprints the host put in the setup. The host can check only the
  // guest's rules, and accepts a zero there.
  if (!FIsHost && (FSetup.Rules != rules || FSetup.MapHash != map)) {
    Incompatible(Fmt("Síť: soupeř má jinou verzi pravidel / mapy (%s × %d %s)",
                     Fmt("%d %s", FSetup.Rules, FSetup.MapHash), rules, map));
    return;
  }
  if (FIsHost && FOpp.Rules != 0 && FOpp.Rules != rules) {
    Incompatible(Fmt("Síť: soupeř má jinou verzi pravidel / mapy (%s × %d %s)",
                     std::to_string(FOpp.Rules), rules, map));
    return;
  }
  // The guest's owner is whichever owner side 2 maps to.
  FLocalOwner = FIsHost ? FSetup.HostOwner : OwnerOfSide(2);
  FActive = true;
  FWaiting = false;
  FHalfTurn = 1;

  TNetStartInfo info;
  info.MissionId = FSetup.MissionId;
  info.Bonuses = FSetup.Bonuses;
  info.HostLvl = FSetup.HostLvl;
  info.GuestLvl = FIsHost ? FOpp.Lvl : FMe.Lvl;
  // With HostOwner 1, RoyalLvl is the host's level and PirateLvl the guest's; otherwise the two
  // are swapped.
  info.RoyalLvl = FSetup.HostOwner == 1 ? info.HostLvl : info.GuestLvl;
  info.PirateLvl = FSetup.HostOwner == 1 ? info.GuestLvl : info.HostLvl;
  info.LocalOwner = FLocalOwner;
  // The link's remote name wins over the name sent in the side info.
  info.OppName = FTransport.Info().RemoteName;
  if (info.OppName.empty()) info.OppName = FOpp.Name;
  info.OppAvatar = FIsHost ? FOpp.Avatar : FSetup.HostAvatar;
  info.OppCol = FIsHost ? FOpp.Col : FSetup.HostCol;
  info.IsHost = FIsHost;
  FHost.NetStartBattle(info);
  // Once the host has built the battle, the side to move is taken from the simulation's active
  // player.
  FSideToMove = SideOfOwner(FHost.NetGetState().ActivePlayer);
  Process();
}

void TNetBattle::OnAction(std::int32_t ATurn, const Json& AAction) {
  if (!FActive || !FVoidReason.empty()) return;
  TNetQueued q;
  q.Turn = ATurn;
  // An unreadable action voids the game at once with flag 1 instead of being queued.
  if (!ActionFromJson(AAction, q.Act)) {
    Void("illegal", "Síť: nečitelný tah soupeře — hra zrušena", 1);
    return;
  }
  // Actions are queued rather than applied, so they play one at a time in arrival order.
  FQueue.push_back(q);
  Process();
}

void TNetBattle::OnEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags, int AResult) {
  if (!FActive || !FVoidReason.empty()) return;
  TNetQueued q;
  q.IsEnd = true;
  q.Turn = ATurn;
  q.Hash = AHash;
  q.Flags = AFlags;
  q.GameResult = AResult;
  FQueue.push_back(q);
  Process();
}

void TNetBattle::OnInfo(const TTransportInfo& AInfo) {
  // A finished or failed transport stops waiting, so a late OnStart is ignored.
  if (AInfo.State == tsFinished || AInfo.State == tsError) FWaiting = false;
  FHost.NetInfoChanged(AInfo);
}

void TNetBattle::Pump() {
  Process();
}

void TNetBattle::Process() {
  // Re-entry guard. A done callback or host call that reaches Process during the loop returns
  // here, and the outer loop carries on.
  if (FProcessing) return;
  FProcessing = true;
  for (;;) {
    // Stops while an action is playing (FBusy), before the start, or while the host cannot take
    // remote moves. The items stay queued until Pump or done calls Process again.
    if (FBusy || !FActive || !FHost.NetCanPlayRemote()) break;
    if (FQueue.empty()) {
      FHost.NetQueueDrained();
      break;
    }
    if (!FVoidReason.empty()) {
      FQueue.clear();
      break;
    }
    const TNetQueued it = FQueue.front();
    FQueue.pop_front();
    // Only the service's clock can close a half-turn; on other links a peer that runs
    // ahead is out of step.
    if (FTransport.IsOnline()) {
      bool over = false;
      // Suppose our half-turn is 4 and an item for 6 arrives. Half-turn 4 expires and is ended,
      // which makes it 5 and the opponent's side, and the loop stops.
      while (it.Turn > FHalfTurn && FSideToMove == FMySide) {
        FHost.NetLog(Fmt("Síť: můj tah %d propadl (čas vypršel) — hra pokračuje půltahem %d",
                         FHalfTurn, it.Turn));
        FHost.NetOwnTurnExpired();
        if (FHost.NetIsGameOver()) {
          over = true;
          break;
        }
        ++FOwnMissed;
        FHost.NetEndTurn();
        ++FHalfTurn;
        FSideToMove = FMySide == 1 ? 2 : 1;
        FHost.NetAfterRemoteAction();
      }
      if (over) break;
    }
    if (it.IsEnd) {
      HandleEnd(it);
      continue;
    }
    // An action must belong to the current half-turn and to the opponent's side; anything else
    // voids with flag 1.
    if (it.Turn != FHalfTurn || FSideToMove == FMySide) {
      Void("illegal",
           Fmt("Síť: tah soupeře mimo jeho půltah (půltah %d, čekám %d) — hra zrušena", it.Turn,
               FHalfTurn),
           1);
      continue;
    }
    const TSimState st = FHost.NetGetState();
    std::string why;
    // Also checks the simulation: if its active player is our owner, the opponent cannot act.
    const bool own = st.ActivePlayer == OwnerOfSide(FMySide);
    if (own || !IsLegalAction(st, it.Act, why)) {
      if (own) why = "soupeř není na tahu";
      Void("illegal",
           Fmt("Síť: tah soupeře neodpovídá pravidlům (%s, loď %d, druh %d) — hra zrušena", why,
               it.Act.UnitIndex, static_cast<int>(it.Act.Kind)),
           1);
      continue;
    }
    // FBusy holds the loop until done runs. The host plays the action and then calls done.
    FBusy = true;
    // done is guarded three ways: the life watch against destruction, once against a second call,
    // and FBusy/FVoidReason against a void that happened in between.
    auto done = [this, watch = FLife.Watch(), act = it.Act, once = std::make_shared<bool>(false)] {
      if (!watch.Alive() || *once) return;
      *once = true;
      if (!FBusy || !FVoidReason.empty()) return;
      // The action is applied only in done, after playback. A non-empty refusal voids the game.
      const std::string refusal = FHost.NetApplyRemote(act);
      FBusy = false;
      if (!refusal.empty()) {
        Void("illegal",
             Fmt("Síť: tah soupeře neodpovídá pravidlům (%s, loď %d, druh %d) — hra zrušena",
                 refusal, act.UnitIndex, static_cast<int>(act.Kind)),
             1);
        return;
      }
      FHost.NetAfterRemoteAction();
      // Continues with the next queued item. If done ran synchronously inside NetPlayRemote,
      // FProcessing is still set, so this call returns and the outer loop continues.
      Process();
    };
    FHost.NetPlayRemote(it.Act, std::move(done));
  }
  FProcessing = false;
}

void TNetBattle::HandleEnd(const TNetQueued& it) {
  // A non-zero flag means the peer voided its game. This side then voids directly, without calling
  // Void, so nothing is reported back.
  if (it.Flags != 0) {
    FVoidReason = "remote";
    FQueue.clear();
    FHost.NetLog(
        Fmt("⚠️ Síť: soupeř hlásí problém (flags %d) — hra zrušena", it.Flags));
    return;
  }
  if (it.Turn < FHalfTurn) {
    // The same end again: it changes nothing.
    FHost.NetLog(Fmt("Síť: opakovaný konec půltahu %d přeskočen", it.Turn));
    return;
  }
  const std::int64_t own = StateHash(FHost.NetGetState());
  if (it.Turn != FHalfTurn || FSideToMove == FMySide) {
    Void("desync",
         Fmt("Síť: konec půltahu %d mimo pořadí (čekám %d) — hra zrušena", it.Turn, FHalfTurn), 2);
    return;
  }
  // A negative hash means the peer sent none (the LAN transport defaults h to -1), and the check
  // is skipped.
  if (it.Hash >= 0 && it.Hash != own) {
    Void("desync",
         Fmt("Síť: stav hry se rozjel (kontrolní součet %d × soupeř %d, půltah %d) — hra zrušena",
             own, it.Hash, it.Turn),
         2);
    return;
  }
  if (it.GameResult != 0)
    FHost.NetLog(Fmt("Síť: soupeř hlásí výsledek — vítěz strana %d", it.GameResult));
  // Accepting end t makes t+1 the next half-turn, and it is ours.
  FHalfTurn = it.Turn + 1;
  FSideToMove = FMySide;
  FHost.NetRemoteTurnEnded();
  // Unless the game is over, ends the remote turn in the simulation and starts ours.
  if (!FHost.NetIsGameOver()) {
    FHost.NetEndTurn();
    FHost.NetLocalTurnStarted();
  }
}

void TNetBattle::Void(const std::string& AReason, const std::string& AMessage, int AFlags) {
  // Only the first void counts; its reason is kept and later ones are ignored.
  if (!FVoidReason.empty()) return;
  FVoidReason = AReason;
  FQueue.clear();
  FBusy = false;
  FHost.NetLog("⚠️ " + AMessage);
  // Reports the flag to the peer with no result: 1 for an illegal move, 2 for a desync.
  FTransport.Report(AFlags, 0);
}

void TNetBattle::LocalAction(const TGameAction& AAction) {
  if (!FActive || !FVoidReason.empty()) return;
  FTransport.SendAction(FHalfTurn, ActionToJson(AAction));
}

void TNetBattle::LocalEndTurn() {
  if (!FActive || !FVoidReason.empty()) return;
  // ReportResult may already have sent this end together with a result. The next local end-turn
  // call is then swallowed once.
  if (FEndSent) {
    FEndSent = false;
    return;
  }
  const TTransportInfo info = FTransport.Info();
  // Online, when the service's turn is ahead, our half-turn has already expired. It is skipped
  // instead of sending an end.
  if (FTransport.IsOnline() && info.Status == gsRunning && FHalfTurn < info.Turn) {
    CatchUpOwnExpired();
    return;
  }
  FTransport.SendEndTurn(FHalfTurn, StateHash(FHost.NetGetState()), 0, 0);
  // Advances locally without waiting, in step with the transport's own turn advance.
  ++FHalfTurn;
  FSideToMove = FMySide == 1 ? 2 : 1;
}

bool TNetBattle::CatchUpOwnExpired() {
  // Acts only when nothing is pending: no void, no playback and an empty queue.
  if (!FActive || !FVoidReason.empty() || FBusy || !FQueue.empty()) return false;
  if (!FTransport.IsOnline() || FHost.NetIsGameOver()) return false;
  const TTransportInfo info = FTransport.Info();
  if (info.Status != gsRunning) return false;
  bool caught = false;
  // Suppose our half-turn is 3 and the service is at 5. Half-turn 3 expires and becomes 4 with the
  // opponent's side to move, and the loop ends.
  while (FSideToMove == FMySide && FHalfTurn < info.Turn) {
    FHost.NetLog(Fmt("Síť: můj tah %d propadl (čas vypršel) — na tahu soupeř (server půltah %d)",
                     FHalfTurn, info.Turn));
    FHost.NetOwnTurnExpired();
    if (FHost.NetIsGameOver()) break;
    ++FOwnMissed;
    FHost.NetEndTurn();
    ++FHalfTurn;
    FSideToMove = FMySide == 1 ? 2 : 1;
    caught = true;
  }
  if (caught) FHost.NetAfterRemoteAction();
  return caught;
}

void TNetBattle::ReportResult(Byte AWinnerOwner) {
  if (FResultSent || !FActive || !FVoidReason.empty()) return;
  // Only owners 1 and 2 can win. Anything else, such as 0, is ignored without setting FResultSent.
  if (AWinnerOwner != 1 && AWinnerOwner != 2) return;
  FResultSent = true;
  FReportedOwner = AWinnerOwner;
  const Byte side = SideOfOwner(AWinnerOwner);
  const TTransportInfo info = FTransport.Info();
  // On our own move, and not already expired, the result rides on a real end of turn, and FEndSent
  // swallows the next LocalEndTurn. Otherwise it goes out as a plain report.
  if (FSideToMove == FMySide &&
      !(FTransport.IsOnline() && info.Status == gsRunning && FHalfTurn < info.Turn)) {
    FTransport.SendEndTurn(FHalfTurn, StateHash(FHost.NetGetState()), 0, side);
    ++FHalfTurn;
    FSideToMove = FMySide == 1 ? 2 : 1;
    FEndSent = true;
  } else {
    FTransport.Report(0, side);
  }
  FHost.NetLog(Fmt("Síť: výsledek nahlášen — vítěz strana %d (%s)", side,
                   std::string(side == FMySide ? "já" : "soupeř")));
}

Byte TNetBattle::AgreedWinner() const {
  // A winner counts only when this side reported one and the game was not voided. The transport
  // must also have finished with reason win, naming the same side.
  if (FReportedOwner == 0 || !FVoidReason.empty()) return 0;
  const TTransportInfo i = FTransport.Info();
  if (i.Status != gsFinished || i.EndReason != "win") return 0;
  return i.WinnerSide == SideOfOwner(FReportedOwner) ? FReportedOwner : 0;
}

void TNetBattle::SendEmote(int ACode) {
  if (FActive) FTransport.SendEmote(ACode);
}

void TNetBattle::Leave(const std::string& AReason) {
  // After the transport leaves, FActive and FWaiting are cleared, so the OnAction, OnEndTurn and
  // OnStart handlers ignore any later call.
  FTransport.Leave(AReason);
  FActive = false;
  FWaiting = false;
  FQueue.clear();
  FBusy = false;
}

}  // namespace kel
