// A scripted peer against one copy of the game: whatever the peer sends, the battle here
// changes only through the rules, and a cheating or broken peer voids or ends the game
// with its reason.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "net/loopback_link.h"
#include "net_fixtures.h"
#include "records/action_wire.h"
#include "records/state_hash.h"
#include "rules/actions.h"

namespace kel {
namespace {

using namespace kel::test;

// Builds a JSON object from the pairs in order; each pair is assigned with `j[k] = v`, so a
// repeated key keeps the last value given.
Json Msg(std::initializer_list<std::pair<const char*, Json>> AFields) {
  Json j = Json::object();
  for (const auto& [k, v] : AFields) j[k] = v;
  return j;
}

// This copy hosts mission 0 commanding the Pirates; the scripted guest has the Royal fleet,
// which moves first.
struct TScriptedGame {
  // Hosts mission 0 with the Pirates, then plays the guest's side of the handshake: its hello,
  // then a CAPT message with `AGuest`, which can carry another rules fingerprint or app version.
  // Pumping the queue makes the host handle CAPT before `Start` is read, so `Start` is the battle
  // as the match began, or the unchanged state when the guest was refused.
  explicit TScriptedGame(const TNetSideInfo& AGuest = SideOf("Skript")) {
    GuardLoopback();
    std::string code;
    EXPECT_TRUE(P.Net.HostGame(HostSetup(0, 2), SideOf("Hostitel"), 0, code));
    Link.GuestHello("Skript");
    Link.Message(1, Msg({{"k", "CAPT"}, {"side", SideToJson(AGuest)}}));
    Queue.Pump();
    Start = P.Session.State();
  }
  // The first move to another hex of the Royal fleet's first ship that can move (with
  // ACostliest, the one that spends most of its points).
  TGameAction RoyalMove(bool ACostliest = false) const {
    // Walks the units in index order and skips any not owned by side 1, so the result comes from
    // the first Royal unit with a move off its own hex. Units with no such move fall through to
    // the next one. With `ACostliest` the strict `>` keeps the first of equally costly moves.
    const TSimState& st = P.Session.State();
    for (int i = 0; i < static_cast<int>(st.Units.size()); ++i) {
      if (st.Units[i].Owner != 1) continue;
      std::optional<TGameAction> best;
      for (const TGameAction& a : LegalActions(st, i)) {
        if (a.Kind != akMove || a.MoveTo == st.Units[i].Pos) continue;
        if (!ACostliest) return a;
        if (!best || a.Cost > best->Cost) best = a;
      }
      if (best) return *best;
    }
    // Records a failure but returns a default action, so the calling case goes on and reports its
    // other expectations too.
    ADD_FAILURE() << "no Royal move";
    return {};
  }
  // Sends one ACT under half-turn `ATurn` and pumps at once, so every later step sees the peer's
  // reaction to it.
  void Act(int ATurn, const TGameAction& A) {
    Link.Message(ATurn, Msg({{"k", "ACT"}, {"t", ATurn}, {"d", ActionToJson(A)}}));
    Queue.Pump();
  }
  // Always sends flags 0 and result 0. A case that needs other flags builds the END message
  // itself.
  void End(int ATurn, std::int64_t AHash) {
    Link.Message(ATurn, Msg({{"k", "END"}, {"t", ATurn}, {"h", AHash}, {"f", 0}, {"r", 0}}));
    Queue.Pump();
  }
  // The kinds of the messages this copy sent, with the report's flags.
  std::string Sent() const {
    // Joins the kind of each sent message with spaces and appends a report's flags, so "START
    // RPT2" is a START followed by a report with flags 2.
    std::string s;
    for (const Json& m : Link.Messages()) {
      s += (s.empty() ? "" : " ") + JsonStrOr(m, "k");
      if (JsonStrOr(m, "k") == "RPT") s += std::to_string(JsonIntOr(m, "f", 0));
    }
    return s;
  }
  // Declared before `P` so they are built first and `P` gets live references to them; members are
  // also destroyed in reverse order, so both outlive `P`.
  TPumpedUiQueue Queue;
  TScriptedLink Link{"Hostitel"};
  TNetPeer P{Queue, Link};
  TSimState Start;
};

// Each case starts from a fresh `TScriptedGame`, runs its script and then checks the void reason,
// one log line, the transport state, that no winner exists, whether the first move landed, and
// what this copy sent back.
TEST(ScriptedPeer, BadPeersNeverChangeTheBattleBeyondTheRules) {
  struct TCase {
    const char* Name;
    std::function<void(TScriptedGame&)> Script;
    const char* Void;  // the controller's void reason
    const char* Log;   // a part of the battle log
    TTransportState State;
    TGameStatus Status;
    bool Moved;        // the peer's first move landed
    const char* Sent;  // what this copy sent back
  };
  const TCase cases[] = {
      {"a legal move and a good end go on",
       [](TScriptedGame& g) {
         const TGameAction a = g.RoyalMove();
         g.Act(1, a);
         g.End(1, StateHash(g.P.Session.State()));
       },
       "", "", tsConnected, gsRunning, true, "START"},
      {"an illegal action voids",
       [](TScriptedGame& g) {
         TGameAction a = g.RoyalMove();
         // Keeps the unit and kind of a legal move but sends it to another target hex.
         a.MoveTo = {40, 40};
         g.Act(1, a);
       },
       "illegal", "tah soupeře neodpovídá pravidlům", tsConnected, gsVoid, false, "START RPT1"},
      {"moving this copy's ship voids",
       [](TScriptedGame& g) {
         g.Act(1, g.RoyalMove());
         g.End(1, StateHash(g.P.Session.State()));
         // Now the Pirates (this copy) are to move; the peer moves for them.
         const TSimState& st = g.P.Session.State();
         // Finds the first Pirate unit with any legal action and sends that action as the peer's,
         // under half-turn 2, after a correct end of half-turn 1.
         for (int i = 0; i < static_cast<int>(st.Units.size()); ++i)
           if (st.Units[i].Owner == 2 && !LegalActions(st, i).empty()) {
             g.Act(2, LegalActions(st, i).front());
             return;
           }
       },
       "illegal", "mimo jeho půltah", tsConnected, gsVoid, true, "START RPT1"},
      {"an unreadable action voids",
       [](TScriptedGame& g) {
         // An action object holding only "kind" and "u" fields.
         g.Link.Message(1, Msg({{"k", "ACT"}, {"t", 1}, {"d", Msg({{"kind", 9}, {"u", 0}})}}));
         g.Queue.Pump();
       },
       "illegal", "nečitelný tah soupeře", tsConnected, gsVoid, false, "START RPT1"},
      {"a wrong half-turn hash voids",
       [](TScriptedGame& g) {
         g.Act(1, g.RoyalMove());
         // Flipping the lowest bit gives a hash that always differs from the state's own.
         g.End(1, StateHash(g.P.Session.State()) ^ 1);
       },
       "desync", "stav hry se rozjel", tsConnected, gsVoid, true, "START RPT2"},
      {"the same action twice goes through the rules again",
       [](TScriptedGame& g) {
         // The costliest move is sent twice under the same half-turn. The case expects the second
         // copy to be checked by the rules again and to void the game instead of being dropped as
         // a duplicate.
         const TGameAction a = g.RoyalMove(true);
         g.Act(1, a);
         g.Act(1, a);
       },
       "illegal", "tah soupeře neodpovídá pravidlům", tsConnected, gsVoid, false, "START RPT1"},
      {"the same end twice is skipped",
       [](TScriptedGame& g) {
         g.Act(1, g.RoyalMove());
         const std::int64_t h = StateHash(g.P.Session.State());
         g.End(1, h);
         g.End(1, h);
       },
       "", "opakovaný konec půltahu 1", tsConnected, gsRunning, true, "START"},
      {"an end before its actions is out of step",
       [](TScriptedGame& g) {
         const TGameAction a = g.RoyalMove();
         // The hash is taken from the state with the move already applied, but it arrives before
         // the move, so it cannot match the state at that moment.
         g.End(1, StateHash(ApplyAction(g.P.Session.State(), a)));
         g.Act(1, a);
       },
       "desync", "stav hry se rozjel", tsConnected, gsVoid, false, "START RPT2"},
      {"an action of a later half-turn is out of step",
       [](TScriptedGame& g) { g.Act(3, g.RoyalMove()); }, "illegal", "mimo jeho půltah",
       tsConnected, gsVoid, false, "START RPT1"},
      {"an oversized line is dropped and the game goes on",
       [](TScriptedGame& g) {
         // One line that is ten bytes over `kMaxLineBytes`; the legal move sent after it is still
         // expected to land.
         g.Link.Bytes(std::string(kMaxLineBytes + 10, '{') + "\n");
         g.Act(1, g.RoyalMove());
       },
       "", "příliš dlouhý řádek zahozen", tsConnected, gsRunning, true, "START"},
      {"invalid JSON is dropped and the game goes on",
       [](TScriptedGame& g) {
         // Two lines, neither of them valid JSON.
         g.Link.Bytes("{\"type\":\"ACTION\",\n[1,2\n");
         g.Act(1, g.RoyalMove());
       },
       "", "nečitelný řádek", tsConnected, gsRunning, true, "START"},
      {"a stream of garbage ends the connection",
       [](TScriptedGame& g) {
         // `kMaxBadLines` bad lines end the connection, so the move sent after them is expected
         // not to land.
         for (int i = 0; i < kMaxBadLines; ++i) g.Link.Bytes("garbage\n");
         g.Act(1, g.RoyalMove());
       },
       "", "spojení ukončeno", tsError, gsFinished, false, "START"},
      {"a disconnect in the middle ends the game without a winner",
       [](TScriptedGame& g) {
         g.Act(1, g.RoyalMove());
         g.Link.Drop();
       },
       "", "Spojení ukončeno", tsError, gsFinished, true, "START"},
      {"a peer's report is only a claim",
       [](TScriptedGame& g) {
         // A report naming side 2 as winner; the state stays running and no winner is agreed.
         g.Link.Message(1, Msg({{"k", "RPT"}, {"f", 0}, {"r", 2}}));
         g.Queue.Pump();
       },
       "", "", tsConnected, gsRunning, false, "START"},
      {"the peer reporting a problem voids without an answer",
       [](TScriptedGame& g) {
         g.Link.Message(1, Msg({{"k", "END"}, {"t", 1}, {"h", -1}, {"f", 2}, {"r", 0}}));
         g.Queue.Pump();
       },
       "remote", "soupeř hlásí problém (flags 2)", tsConnected, gsVoid, false, "START"},
  };
  // `first` is taken before the script runs, from the starting state, so every case compares
  // against the same move.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedGame g;
    ASSERT_TRUE(g.P.Net.Active());
    const TGameAction first = g.RoyalMove();
    c.Script(g);
    EXPECT_EQ(g.P.Net.VoidReason(), c.Void);
    // An empty `Log` means the case checks no log line.
    if (*c.Log) {
      EXPECT_TRUE(g.P.LogHas(c.Log)) << ::testing::PrintToString(g.P.Log);
    }
    const TTransportInfo info = g.P.Transport.Info();
    EXPECT_EQ(info.State, c.State);
    EXPECT_EQ(info.Status, c.Status);
    EXPECT_EQ(info.WinnerSide, 0);
    EXPECT_EQ(g.P.Net.AgreedWinner(), 0);
    // Only the first move may have landed, and only when it was legal.
    const TSimState moved = ApplyAction(g.Start, first);
    const TSimState& now = g.P.Session.State();
    EXPECT_EQ(now.Units[first.UnitIndex].Pos == moved.Units[first.UnitIndex].Pos, c.Moved);
    EXPECT_EQ(g.Sent(), c.Sent);
  }
}

// Each guest differs from a good one in one field. A rules fingerprint of 0 counts as "not sent"
// and is expected to let the battle start.
TEST(ScriptedPeer, IncompatiblePeersAreRefusedBeforeTheBattle) {
  GuardLoopback();
  TNetSideInfo otherRules = SideOf("Skript");
  otherRules.Rules = RulesFingerprint() + 1;
  TNetSideInfo otherApp = SideOf("Skript");
  otherApp.App = "0.11.8";
  TNetSideInfo noApp = SideOf("Skript");
  noApp.App.clear();
  TNetSideInfo noRules = SideOf("Skript");
  noRules.Rules = 0;
  struct TCase {
    TNetSideInfo Guest;
    const char* Log;  // empty: the battle starts
  } const cases[] = {
      {otherRules, "soupeř má jinou verzi pravidel / mapy"},
      {otherApp, "soupeř má jinou verzi aplikace (v0.11.8 × v0.11.9g)"},
      {noApp, "soupeř má starší verzi aplikace (ty v0.11.9g)"},
      // A guest that sends no rules fingerprint is not compared.
      {noRules, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Log);
    TScriptedGame g(c.Guest);
    // An empty log text marks the one case that must start. Every other case must leave the battle
    // unstarted, finish with "version_mismatch" and close the link.
    EXPECT_EQ(g.P.Net.Active(), !*c.Log);
    EXPECT_EQ(g.P.Session.Started(), !*c.Log);
    if (!*c.Log) continue;
    EXPECT_TRUE(g.P.LogHas(c.Log)) << ::testing::PrintToString(g.P.Log);
    EXPECT_EQ(g.P.Transport.Info().State, tsFinished);
    EXPECT_EQ(g.P.Transport.Info().Reason, "version_mismatch");
    EXPECT_TRUE(g.Link.Closed);
  }
}

TEST(ScriptedPeer, GuestRefusesAHostWithAnotherMissionOrASetupItCannotRead) {
  GuardLoopback();
  // Keeps the setup of mission 1 but gives it mission 2's map fingerprint.
  Json otherMap = SetupToJson(HostSetup(1));
  otherMap["map"] = MissionFingerprint(GetMission(2));
  Json badMission = SetupToJson(HostSetup(1));
  badMission["mission"] = 6;
  const std::pair<Json, const char*> cases[] = {
      {otherMap, "soupeř má jinou verzi pravidel / mapy"},
      {badMission, "neplatný setup hostitele"},
      {SetupToJson(HostSetup(1)), ""},
  };
  for (const auto& [setup, log] : cases) {
    SCOPED_TRACE(log);
    TPumpedUiQueue queue;
    TScriptedLink link("Host");
    TNetPeer p(queue, link);
    // This copy is the guest: it joins a loopback address. The host's welcome must produce exactly
    // one reply, a CAPT, before the START arrives.
    p.Net.BecomeGuest(SideOf("Host"));
    ASSERT_TRUE(p.Transport.JoinAddress("127.0.0.1", 19840, SideToJson(SideOf("Host"))));
    EXPECT_EQ(link.ConnectedTo, "127.0.0.1:19840");
    link.HostWelcome("Skript");
    ASSERT_EQ(link.Messages().size(), 1u);
    EXPECT_EQ(JsonStrOr(link.Messages()[0], "k"), "CAPT");
    link.Message(1, Msg({{"k", "START"}, {"setup", setup}, {"side", SideToJson(SideOf("S"))}}));
    queue.Pump();
    EXPECT_EQ(p.Net.Active(), !*log);
    if (*log) {
      EXPECT_TRUE(p.LogHas(log)) << ::testing::PrintToString(p.Log);
      EXPECT_EQ(p.Transport.Info().Reason, "version_mismatch");
    } else {
      // On acceptance the guest commands side 2, and its battle equals a freshly created mission
      // 1.
      EXPECT_EQ(p.Net.LocalOwner(), 2);
      EXPECT_EQ(p.Session.State(), CreateBattleState(GetMission(1)));
    }
  }
}

TEST(ScriptedPeer, LoopbackGuardKeepsAGuestOffOtherMachines) {
  GuardLoopback();
  TPumpedUiQueue queue;
  TScriptedLink link("Host");
  TNetPeer p(queue, link);
  p.Net.BecomeGuest(SideOf("Host"));
  // With `GuardLoopback` active, joining a LAN address fails at once with "connect_failed" and a
  // log line.
  EXPECT_FALSE(p.Transport.JoinAddress("192.168.0.10", 19840, Json::object()));
  EXPECT_EQ(p.Transport.Info().State, tsError);
  EXPECT_EQ(p.Transport.Info().Reason, "connect_failed");
  EXPECT_TRUE(p.LogHas("Síť: spojení na 192.168.0.10 odmítnuto"));
}

}  // namespace
}  // namespace kel
