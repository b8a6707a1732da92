// The online transport and its worker against a scripted service, with a clock that moves
// only when someone sleeps: the polling intervals, the back-off on network failures, rate
// limits, giving up, and what each snapshot of the game hands to the owner's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "net/online_fixtures.h"
#include "net/online_transport.h"
#include "net_fixtures.h"

namespace kel::test {
namespace {

// One snapshot of a game as the service answers it.
struct TSnap {
  std::string Status = "running";
  int Turn = 1;
  int ToMove = 1;
  int MySide = 1;
  int Claim = 0, Winner = 0;
  std::string EndReason;
  Json Actions = Json::array();
  Json Emotes = Json::array();
  Json OppExtra = Json::object();  // more fields of the opponent's side (side 2 unless MySide 2)

  TSnap& Act(std::int64_t ASeq, int ATurn, int ASide) {
    Json a = Json::object();
    a["seq"] = ASeq;
    a["turn"] = ATurn;
    a["side"] = ASide;
    Json d = Json::object();
    d["n"] = ASeq;
    a["data"] = d;
    Actions.push_back(a);
    return *this;
  }
  std::string Answer() const {
    Json g = Json::object();
    g["game_id"] = 5;
    g["code"] = "GAME05";
    g["status"] = Status;
    g["turn"] = Turn;
    g["side_to_move"] = ToMove;
    g["first_side"] = 1;
    g["my_side"] = MySide;
    g["claim"] = Claim;
    g["winner_side"] = Winner;
    g["end_reason"] = EndReason;
    Json sides = Json::array();
    for (int s = 1; s <= 2; ++s) {
      Json o = Json::object();
      o["side"] = s;
      o["call_sign"] = s == MySide ? "Ja01" : "Souper02";
      o["elo"] = 1200;
      if (s != MySide)
        for (auto it = OppExtra.begin(); it != OppExtra.end(); ++it) o[it.key()] = it.value();
      sides.push_back(o);
    }
    g["sides"] = sides;
    g["setup_json"] = JsonParse(R"({"mission":1})");
    g["actions"] = Actions;
    g["emotes"] = Emotes;
    Json a = Json::object();
    a["ok"] = true;
    a["matched"] = Status != "open";
    a["game"] = g;
    return JsonDump(a);
  }
};

struct TRig {
  std::shared_ptr<TScriptedHttp> Http = std::make_shared<TScriptedHttp>();
  std::shared_ptr<TManualClock> Clock = std::make_shared<TManualClock>();
  std::unique_ptr<TOnlineWorker> Worker;
  // After the worker: closures still queued here let go of the transport first.
  TPumpedUiQueue Ui;
  std::shared_ptr<TOnlineTransport> T;
  std::vector<std::string> Events;
  std::vector<std::string> Log;
  std::vector<TOnlineRebuild> Rebuilds;

  TRig() {
    GuardLoopback();
    Worker = std::make_unique<TOnlineWorker>(ScriptedClient(Http), Clock, false);
    T = TOnlineTransport::Create(*Worker, Ui, 1, 4242, "M");
    T->SetOnStart([this](const Json& s, const Json& o) {
      Events.push_back("start " + JsonDump(s) + " " + JsonDump(o));
    });
    T->SetOnAction([this](std::int32_t t, const Json& a) {
      Events.push_back("act " + std::to_string(t) + " " + JsonDump(a));
    });
    T->SetOnEndTurn([this](std::int32_t t, std::int64_t h, int f, int r) {
      Events.push_back("end " + std::to_string(t) + " " + std::to_string(h) + " " +
                       std::to_string(f) + " " + std::to_string(r));
    });
    T->SetOnEmote([this](int c) { Events.push_back("emote " + std::to_string(c)); });
    T->SetOnLog([this](const std::string& l) { Log.push_back(l); });
    T->SetOnRebuild([this](const TOnlineRebuild& r) { Rebuilds.push_back(r); });
  }
  // Runs the queued jobs (and ticks that fall due meanwhile), then the owner's queue.
  void Run(int AMaxSteps = 50) {
    for (int i = 0; i < AMaxSteps && Worker->RunOnce(); ++i) {
    }
    Ui.Pump();
  }
  // Lets the clock reach the next tick and runs it.
  void Tick() {
    Clock->Advance(Worker->TickIntervalMs());
    Run(1);
  }
  // A paired game (this player side 1, to move) with nothing played yet.
  void Paired(TSnap ASnap = {}) {
    Http->Answer(200, ASnap.Answer());
    T->CreateGame(JsonParse(R"({"mission":1})"), JsonParse(R"({"name":"Ja"})"), 60, 1, false, "",
                  Code);
    Run();
    Events.clear();
  }
  std::string Code;
};

TEST(OnlineTransport, PollIntervalsFollowTheGame) {
  TRig rig;
  TSnap open;
  open.Status = "open";
  rig.Http->Answer(200, open.Answer());
  ASSERT_TRUE(rig.T->QuickMatch(Json::object(), Json::object(), 60, 0));
  EXPECT_EQ(rig.T->Info().State, tsIdle) << "nothing happens before the job runs";
  rig.Run();
  ASSERT_EQ(rig.Http->Requests.size(), 1u);
  EXPECT_EQ(rig.Http->Route(0), "match");
  EXPECT_EQ(rig.T->Info().Status, gsOpen);
  EXPECT_EQ(rig.Worker->TickIntervalMs(), 3000);
  // Not a moment before the interval.
  rig.Clock->Advance(2999);
  EXPECT_FALSE(rig.Worker->RunOnce());
  struct TStep {
    const char* Status;
    int ToMove;
    std::vector<const char*> Routes;  // what the tick sends
    int NextMs;
  };
  const TStep steps[] = {
      {"open", 1, {"game/poll"}, 3000},           // waiting: 6 s after the match
      {"open", 1, {"game/poll"}, 3000},           // 9 s
      {"open", 1, {"game/poll", "match"}, 3000},  // 12 s: the match is asked again
      {"paired", 1, {"game/poll"}, 2000},         // both confirm the start
      {"running", 2, {"game/poll"}, 2000},        // the opponent moves
      {"running", 1, {"game/poll"}, 10000},       // own half-turn
      {"finished", 1, {"game/poll"}, 0},          // over: no tick
  };
  for (const TStep& s : steps) {
    TSnap g;
    g.Status = s.Status;
    g.ToMove = s.ToMove;
    for (size_t i = 0; i < s.Routes.size(); ++i) rig.Http->Answer(200, g.Answer());
    const size_t before = rig.Http->Requests.size();
    rig.Tick();
    ASSERT_EQ(rig.Http->Requests.size(), before + s.Routes.size()) << s.Status;
    for (size_t i = 0; i < s.Routes.size(); ++i)
      EXPECT_EQ(rig.Http->Route(before + i), s.Routes[i]) << s.Status;
    EXPECT_EQ(rig.Worker->TickIntervalMs(), s.NextMs) << s.Status;
  }
  EXPECT_EQ(rig.T->Info().State, tsFinished);
}

TEST(OnlineTransport, NetworkTroubleBacksOffThenGivesUp) {
  TRig rig;
  rig.Paired();
  // Two failures, then the service answers: waits of 2 and 4 s, "network" shown meanwhile.
  std::vector<std::string> reasons;
  rig.T->SetOnInfo([&](const TTransportInfo& i) { reasons.push_back(i.Reason); });
  rig.Http->NoAnswer();
  rig.Http->NoAnswer();
  TSnap theirs;
  theirs.ToMove = 2;
  rig.Http->Answer(200, theirs.Answer());
  rig.T->Poll();
  rig.Run(1);
  EXPECT_EQ(rig.Clock->Slept(), 6000);
  ASSERT_GE(reasons.size(), 2u);
  EXPECT_EQ(reasons.front(), "network");
  EXPECT_EQ(rig.T->Info().Reason, "");
  // Then nothing answers: 2, 4, 8, 16 and 30 s, six attempts, and the poll gives up
  // without ending the game.
  rig.Http->Answers.clear();
  rig.Http->NoAnswer();
  rig.Http->RepeatLast = true;
  const size_t before = rig.Http->Requests.size();
  const std::int64_t slept = rig.Clock->Slept();
  rig.T->Poll();
  rig.Run(1);
  EXPECT_EQ(rig.Http->Requests.size() - before, 6u);
  EXPECT_EQ(rig.Clock->Slept() - slept, 60000);
  EXPECT_EQ(rig.T->Info().Reason, "network");
  EXPECT_EQ(rig.T->Info().State, tsConnected);
  EXPECT_EQ(rig.Worker->TickIntervalMs(), 30000) << "never faster than the back-off";
  EXPECT_EQ(rig.Log.back(), "poll: HTTP 0  curl: Connection refused");
}

TEST(OnlineTransport, RateLimitsArePausedAtMostThreeTimes) {
  TRig rig;
  rig.Paired();
  // The service asks for a day: the pause is capped; a fourth refusal is a failure.
  rig.Http->Answer(429, R"({"ok":false,"err":"rate_limited","retry_after":86400})");
  rig.Http->RepeatLast = true;
  const size_t before = rig.Http->Requests.size();
  rig.T->Poll();
  rig.Run(1);
  EXPECT_EQ(rig.Http->Requests.size() - before, 4u);
  EXPECT_EQ(rig.Clock->Slept(), 3 * 30000);
  EXPECT_EQ(rig.T->Info().Reason, "rate_limited");
  EXPECT_EQ(std::count(rig.Log.begin(), rig.Log.end(), "poll: server žádá pauzu 30 s"), 3);
}

TEST(OnlineTransport, FailuresOfStartingAndLostGamesAreFatal) {
  struct TCase {
    const char* Name;
    int Status;
    const char* Body;
  };
  const TCase cases[] = {
      {"refused", 409, R"({"ok":false,"err":"too_many_open"})"},
      {"no game", 200, R"({"ok":true})"},
      {"HTML", 502, "<html>"},
  };
  for (const TCase& c : cases) {
    TRig rig;
    rig.Http->Answer(c.Status, c.Body);
    rig.T->JoinGame("ABC123", Json::object());
    rig.Run();
    EXPECT_EQ(rig.T->Info().State, tsError) << c.Name;
    EXPECT_EQ(rig.Worker->TickIntervalMs(), 0) << c.Name;
    // Nothing more is sent once done.
    rig.T->SendAction(1, Json::object());
    rig.Run();
    EXPECT_EQ(rig.Http->Requests.size(), 1u) << c.Name;
  }
  TRig lost;
  lost.Paired();
  lost.Http->Answer(404, R"({"ok":false,"err":"no_game"})");
  lost.Tick();
  EXPECT_EQ(lost.T->Info().State, tsError);
  EXPECT_EQ(lost.T->Info().Reason, "no_game");
}

TEST(OnlineTransport, SnapshotsDeliverTheOpponentsHalfTurnsInOrder) {
  TRig rig;
  TSnap start;
  start.Status = "open";
  rig.Http->Answer(200, start.Answer());
  rig.T->CreateGame(JsonParse(R"({"mission":1})"), Json::object(), 60, 1, true, "", rig.Code);
  rig.Run();
  EXPECT_TRUE(rig.Events.empty());
  EXPECT_EQ(rig.T->Info().Code, "GAME05");
  // The guest joined and the game ran on: own half-turn 1, the opponent's 2, own 3 and
  // the opponent's 4, all in one answer. Own actions only move the sequence on.
  TSnap g;
  g.Turn = 5;
  g.ToMove = 1;
  g.Act(1, 1, 1).Act(2, 2, 2).Act(3, 2, 2).Act(4, 3, 1).Act(5, 4, 2);
  g.OppExtra = JsonParse(R"({"last_hash":"77","last_turn_hash":4,"missed":1})");
  g.Emotes = JsonParse(R"([{"id":1,"side":1,"code":3},{"id":2,"side":2,"code":7}])");
  rig.Http->Answer(200, g.Answer());
  rig.Tick();
  const std::vector<std::string> want = {
      R"(start {"mission":1} {})", R"(act 2 {"n":2})", R"(act 2 {"n":3})", "end 2 -1 0 0",
      R"(act 4 {"n":5})",          "end 4 77 0 0",     "emote 7",
  };
  EXPECT_EQ(rig.Events, want);
  EXPECT_EQ(rig.T->Info().Missed, 1);
  EXPECT_EQ(rig.T->Info().Turn, 5);
  // The next poll asks only for what is new.
  rig.Http->Answer(200, g.Answer());
  rig.T->Poll();
  rig.Run();
  const Json body = JsonParse(rig.Http->Requests.back().Body);
  EXPECT_EQ(body["since_seq"], 5);
  EXPECT_EQ(body["since_emote"], 2);
  EXPECT_EQ(rig.Events.size(), want.size()) << "nothing twice";
  // The opponent wins in half-turn 6: the end comes with the winner and the tick stops.
  g.Status = "finished";
  g.Turn = 7;
  g.Winner = 2;
  g.EndReason = "win";
  g.Act(6, 5, 1).Act(7, 6, 2);
  rig.Http->Answer(200, g.Answer());
  rig.T->Poll();
  rig.Run();
  const std::vector<std::string> tail(rig.Events.end() - 2, rig.Events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{R"(act 6 {"n":7})", "end 6 -1 0 2"}));
  EXPECT_EQ(rig.T->Info().Status, gsFinished);
  EXPECT_EQ(rig.Worker->TickIntervalMs(), 0);
}

TEST(OnlineTransport, ActionsSurviveLostAnswersAndRefusalsRebuild) {
  TRig rig;
  rig.Paired();
  // The first answer is lost, the retry finds the action already stored: not sent again.
  rig.Http->NoAnswer();
  rig.Http->Answer(409, R"({"ok":false,"err":"bad_seq","expected":2})");
  rig.T->SendAction(1, JsonParse(R"({"a":1})"));
  rig.Run(1);
  ASSERT_EQ(rig.Http->Requests.size(), 3u);
  EXPECT_EQ(JsonParse(rig.Http->Requests[2].Body)["seq"], 1);
  EXPECT_EQ(rig.Log.back(), "act: akce 1 už na serveru je (ztracená odpověď) — neopakuji");
  rig.Http->Answer(200, R"({"ok":true,"seq":2})");
  rig.T->SendAction(1, JsonParse(R"({"a":2})"));
  rig.Run(1);
  EXPECT_EQ(JsonParse(rig.Http->Requests.back().Body)["seq"], 2);
  // Out of step at once: ask for the game, send again with the number the service expects.
  TSnap g;
  g.Act(1, 1, 1).Act(2, 1, 1).Act(3, 1, 1);
  rig.Http->Answer(409, R"({"ok":false,"err":"bad_seq","expected":4})");
  rig.Http->Answer(200, g.Answer());
  rig.Http->Answer(200, R"({"ok":true,"seq":4})");
  rig.T->SendAction(1, JsonParse(R"({"a":3})"));
  rig.Run(1);
  EXPECT_EQ(rig.Http->Route(rig.Http->Requests.size() - 2), "game/poll");
  EXPECT_EQ(JsonParse(rig.Http->Requests.back().Body)["seq"], 4);
  // The half-turn ran out on the service: the screen gets every action to rebuild from.
  g.Turn = 2;
  g.ToMove = 2;
  rig.Http->Answer(409, R"({"ok":false,"err":"deadline"})");
  rig.Http->Answer(200, g.Answer());
  rig.T->SendAction(1, JsonParse(R"({"a":5})"));
  rig.Run(1);
  EXPECT_EQ(JsonParse(rig.Http->Requests.back().Body)["since_seq"], 0);
  rig.Ui.Pump();
  ASSERT_EQ(rig.Rebuilds.size(), 1u);
  EXPECT_EQ(rig.Rebuilds[0].Reason, "deadline");
  EXPECT_EQ(rig.Rebuilds[0].Actions.size(), 3u);
  EXPECT_EQ(rig.Rebuilds[0].Turn, 2);
  EXPECT_EQ(rig.Rebuilds[0].SideToMove, 2);
}

TEST(OnlineTransport, ReportsAndLeaving) {
  // A service without "game/report": the result rides on the next own end, with no hash.
  TRig rig;
  TSnap waiting;
  waiting.ToMove = 2;
  rig.Paired(waiting);
  rig.Http->Answer(404, R"({"ok":false,"err":"no_route"})");
  TSnap theirs;
  theirs.ToMove = 2;
  rig.Http->Answer(200, theirs.Answer());
  rig.T->Report(0, 1);
  rig.Run(2);
  TSnap mine;
  mine.Turn = 3;
  mine.ToMove = 1;
  rig.Http->Answer(200, mine.Answer());
  rig.Http->Answer(200, mine.Answer());
  rig.Tick();
  ASSERT_EQ(rig.Http->Route(rig.Http->Requests.size() - 1), "game/end");
  EXPECT_EQ(rig.Http->Requests.back().Body,
            R"({"game_id":5,"turn":3,"hash":-1,"flags":0,"result":1})");
  // Leaving after claiming the win tells the service nothing, yet ends this end.
  TRig claimed;
  TSnap claim;
  claim.Claim = 1;
  claimed.Paired(claim);
  claimed.T->Leave("close");
  claimed.Run();
  EXPECT_EQ(claimed.Http->Requests.size(), 1u);
  EXPECT_EQ(claimed.T->Info().State, tsFinished);
  EXPECT_EQ(claimed.T->Info().Reason, "close");
  // A leave lost on the network is tried again later, after the transport is gone.
  TRig lost;
  lost.Paired();
  lost.Http->NoAnswer();
  lost.Http->RepeatLast = true;
  lost.T->Leave("resign");
  lost.Run(1);
  EXPECT_EQ(lost.T->Info().State, tsFinished);
  const size_t sent = lost.Http->Requests.size();
  lost.T.reset();
  lost.Http->Answers.clear();
  lost.Http->Answer(200, R"({"ok":true,"cancelled":false})");
  lost.Clock->Advance(30000);
  lost.Run();
  ASSERT_EQ(lost.Http->Requests.size(), sent + 1);
  EXPECT_EQ(lost.Http->Route(sent), "game/leave");
}

TEST(OnlineWorker, ItsThreadRunsJobsInOrderThenTheTick) {
  TOnlineWorker w(ScriptedClient(std::make_shared<TScriptedHttp>()));
  std::vector<std::string> log;
  w.OnLog = [&log](const std::string& l) { log.push_back(l); };
  std::vector<int> order;  // written by the worker only; read after Flush
  for (int i = 0; i < 5; ++i) w.Enqueue([&order, i] { order.push_back(i); });
  w.Enqueue([] { throw std::runtime_error("rozbito"); });
  w.Enqueue([&order] { order.push_back(5); });
  ASSERT_TRUE(w.Flush(3000));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "a job that throws stops nothing";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("worker: "), std::string::npos);
  EXPECT_NE(log[0].find("rozbito"), std::string::npos);
  std::atomic<int> ticks{0};
  int owner = 0, other = 0;
  w.SetTick(
      &owner, [&ticks] { ++ticks; }, 10);
  for (int i = 0; i < 300 && ticks < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(ticks, 3);
  w.ClearTick(&other);
  EXPECT_EQ(w.TickIntervalMs(), 10) << "only its owner removes a tick";
  w.ClearTick(&owner);
  EXPECT_EQ(w.TickIntervalMs(), 0);
}

}  // namespace
}  // namespace kel::test
