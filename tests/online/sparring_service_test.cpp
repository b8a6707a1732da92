// The sparring bots against the service's core over HTTP on 127.0.0.1, on the service's
// manual clock: humans first, the bot of the right rating joins and plays to the rated
// result, five bots at once, a game of other missions refused, a lost service retried, and
// the operator's runner stopped by SIGTERM in the middle of a game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "net/sparring.h"
#include "online/service_fixture.h"
#include "records/temp_dir.h"
#include "rules/file_io.h"

namespace kel::test {
namespace {

// The service with the five bot names allowed at their fixed ratings.
struct TBotService : TService {
  // Allows each bot definition's registration name on the core at its fixed Elo; the admin output
  // is printed on failure.
  TBotService() {
    for (int i = 1; i <= kSparBots; ++i) {
      std::string out;
      EXPECT_TRUE(Core->AdminBotAllow(SparBotDef(i).RegName, SparBotDef(i).FixedElo, out)) << out;
    }
  }
};

struct TPool {
  // AWaitS becomes the pool's wait in seconds, 20 by default; the humans-first check later expects
  // at least 20000 ms before a bot joins.
  TPool(TService& S, const std::string& ADir, std::int32_t AWaitS = 20) : Service(S) {
    TSparEnv env;
    env.Queue = &Queue;
    env.BaseUrl = S.Url;
    // Bot accounts are stored in a file under ADir, so a second pool on the same directory finds
    // them.
    env.AccountFile = ADir + "/kel_online_bots.json";
    env.WaitS = AWaitS;
    // The pool and its workers use the service's manual clock, with no worker threads and no
    // threaded search, so Run drives everything.
    env.Clock = S.Clock;
    env.WorkerClock = S.Clock;
    env.WorkerThreads = false;
    env.ThreadSearch = false;
    Pool = std::make_unique<TKelSparring>(
        env, [this](const std::string& l) { Log.push_back(l); }, nullptr);
    // The first pool tick is due immediately.
    NextTick = S.Clock->NowMs();
  }
  ~TPool() {
    // Leaves go out before the pool's workers stop.
    if (Pool) {
      for (int i = 1; i <= kSparBots; ++i) Pool->SetEnabled(i, false);
    }
  }

  // Runs the bots' and the others' work and the pool's second tick until APred holds or
  // AMs of the clock have passed; the clock moves only when nothing else did.
  bool Run(std::int64_t AMs, const std::function<bool()>& APred,
           std::initializer_list<TOnlineWorker*> AOthers = {}) {
    TManualClock& clock = *Service.Clock;
    // The deadline is counted on the manual clock, not in real time.
    const std::int64_t end = clock.NowMs() + AMs;
    while (!APred()) {
      bool ran = false;
      // Up to 1000 passes drain each bot worker, each extra worker and the queue; a pass in which
      // nothing ran ends the draining.
      for (int pass = 0; pass < 1000; ++pass) {
        bool any = false;
        for (int i = 1; i <= kSparBots; ++i)
          while (Pool->Worker(i).RunOnce()) any = true;
        for (TOnlineWorker* w : AOthers)
          while (w->RunOnce()) any = true;
        if (Queue.Pump() > 0) any = true;
        if (!any) break;
        ran = true;
      }
      // A due pool tick comes first and schedules the next one 1000 ms later; the loop then
      // repeats so the work the tick created runs before the clock moves again.
      if (clock.NowMs() >= NextTick) {
        Pool->Tick();
        NextTick += 1000;
        continue;
      }
      // Checks again after the work so a predicate that has just become true is not lost to the
      // deadline.
      if (APred()) return true;
      if (clock.NowMs() >= end) return false;
      // After an idle round, advances at most 100 ms and never past the next tick; for example, at
      // 12950 with NextTick 13000 it moves only 50 ms.
      if (!ran) clock.Advance(std::min<std::int64_t>(100, NextTick - clock.NowMs()));
    }
    return true;
  }
  // Searches for a substring in every log line gathered from the pool.
  bool Has(const std::string& APart) const {
    for (const std::string& l : Log)
      if (l.find(APart) != std::string::npos) return true;
    return false;
  }

  TService& Service;
  TPumpedUiQueue Queue;
  std::unique_ptr<TKelSparring> Pool;
  std::vector<std::string> Log;
  std::int64_t NextTick = 0;
};

// Inherits the fixed AI seed and the disabled time budget from OnlineBattle.
class SparringService : public OnlineBattle {};

TEST_F(SparringService, AQuickMatchIsJoinedAfterTheWaitByTheClosestBotAndPlayedToARatedResult) {
  TBotService s;
  testing::TTempDir dir;
  TPool p(s, dir.Path);
  // All bots are enabled, and the run continues until each one reports spFree.
  for (int i = 1; i <= kSparBots; ++i) p.Pool->SetEnabled(i, true);
  ASSERT_TRUE(p.Run(10000, [&] {
    for (int i = 1; i <= kSparBots; ++i)
      if (p.Pool->State(i) != spFree) return false;
    return true;
  })) << ::testing::PrintToString(p.Log);

  TPlayer human(s, "Honza");
  TOnlinePeer peer(p.Queue, human.Worker);
  ASSERT_TRUE(peer.Net.QuickMatch(HostSetup(0), SideOf("Honza"), 60));
  // Clock time of the quick-match request, used to measure how long the bots held back.
  const std::int64_t asked = s.Clock->NowMs();
  // Returns the index of the first bot that is joining or playing, or 0 when none is.
  auto joined = [&] {
    for (int i = 1; i <= kSparBots; ++i)
      if (p.Pool->State(i) == spJoining || p.Pool->State(i) == spPlaying) return i;
    return 0;
  };
  ASSERT_TRUE(p.Run(60000, [&] { return joined() != 0; }, {&human.Worker}))
      << ::testing::PrintToString(p.Log);
  EXPECT_GE(s.Clock->NowMs() - asked, 20000) << "humans first";
  EXPECT_EQ(joined(), 2) << "a new captain (1200) meets the bot rated 1150";

  auto over = [&] { return peer.Transport->Info().State == tsFinished; };
  // Allows up to an hour of manual clock for the whole battle.
  ASSERT_TRUE(p.Run(3600000, over, {&human.Worker})) << ::testing::PrintToString(peer.Log);
  const TTransportInfo info = peer.Transport->Info();
  EXPECT_EQ(info.Status, gsFinished);
  EXPECT_EQ(info.EndReason, "win");
  EXPECT_NE(info.MyEloDelta, 0) << "rated";
  EXPECT_EQ(peer.Net.VoidReason(), "");
  EXPECT_GT(peer.Session.State().TurnNumber, 2);

  // After the game, bot 2 returns to spFree and its status counts one game played.
  ASSERT_TRUE(p.Run(20000, [&] { return p.Pool->State(2) == spFree; }, {&human.Worker}));
  EXPECT_NE(p.Pool->StatusText(2).find("čeká · 1 her"), std::string::npos);
  EXPECT_TRUE(p.Has("Bot 2")) << ::testing::PrintToString(p.Log);
  std::vector<TOnlineLadderRow> top;
  TOnlineLadderRow me;
  bool found = false;
  ASSERT_TRUE(human.Client().Ladder(top, me, found).Ok);
  ASSERT_TRUE(found);
  EXPECT_EQ(me.Wins + me.Losses, 1);
  // The human's rating has moved away from the starting 1200 after the rated game.
  EXPECT_NE(me.Elo, 1200);
}

TEST_F(SparringService, FiveBotsSignInOnceAndKeepTheirAccountsButLeaveOtherMissionsAlone) {
  TBotService s;
  testing::TTempDir dir;
  {
    // A wait of 0 means the bots do not hold back for humans, so anything that keeps them out
    // below comes from the mission check.
    TPool p(s, dir.Path, 0);
    for (int i = 1; i <= kSparBots; ++i) p.Pool->SetEnabled(i, true);
    ASSERT_TRUE(p.Run(10000, [&] {
      for (int i = 1; i <= kSparBots; ++i)
        if (p.Pool->State(i) != spFree) return false;
      return true;
    })) << ::testing::PrintToString(p.Log);
    for (int i = 1; i <= kSparBots; ++i) {
      // Each bot's stored account holds a 32-character token after signing in.
      const TSparAccount a = ReadSparAccount(dir.Path + "/kel_online_bots.json", i);
      EXPECT_EQ(a.Token.size(), 32u) << i;
      EXPECT_EQ(p.Pool->StatusText(i).find("⚠"), std::string::npos) << "a marked bot";
    }
    // No bot's token may appear in any log line.
    for (const std::string& l : p.Log) {
      for (int i = 1; i <= kSparBots; ++i)
        EXPECT_EQ(l.find(ReadSparAccount(dir.Path + "/kel_online_bots.json", i).Token),
                  std::string::npos)
            << "a token in the log: " << l;
    }

    // A public game that allows bots but is of other missions waits for a human.
    TPlayer human(s, "Jana");
    TOnlineGame g;
    // The mission-set fingerprint is written by hand rather than taken from MissionSetFingerprint,
    // so it differs from the one the bots use.
    const TOnlineResult r = human.Client().CreateGameEx(
        1, RulesFingerprint(), "missions:6:FFFFFFFF:v" + std::string(kAppVersion),
        SetupToJson(HostSetup(0)), 60, 1, true, true, "", SideToJson(SideOf("Jana")), g);
    ASSERT_TRUE(r.Ok) << r.Body;
    // Expected to time out: for 30 s the pool stays active and neither bot 1 nor bot 2 leaves
    // spFree.
    EXPECT_FALSE(p.Run(30000, [&] {
      return !p.Pool->AnyActive() || p.Pool->State(1) != spFree || p.Pool->State(2) != spFree;
    }));
    // All five bots are still enabled and no game has been played.
    EXPECT_NE(p.Pool->Summary().find("zapnuto 5 / 5 · odehráno 0"), std::string::npos);
  }
  // A second run signs in with the stored accounts instead of registering again.
  TPool again(s, dir.Path);
  again.Pool->SetEnabled(3, true);
  ASSERT_TRUE(again.Run(5000, [&] { return again.Pool->State(3) == spFree; }));
  // No registration line appears, so bot 3 signed in with its stored token.
  EXPECT_FALSE(again.Has("nový účet")) << ::testing::PrintToString(again.Log);
}

TEST_F(SparringService, ALostServiceIsTriedAgainEveryThirtySeconds) {
  TBotService s;
  testing::TTempDir dir;
  // Keeps the port so that the restarted HTTP service listens at the URL the pool already uses.
  const int port = s.Http->Port();
  // Only the HTTP endpoint goes away; the core and its database stay.
  s.Http.reset();
  TPool p(s, dir.Path);
  p.Pool->SetEnabled(1, true);
  // Within 5 s, bot 1 logs that it will retry and stays in spLogin.
  ASSERT_TRUE(p.Run(5000, [&] { return p.Has("zkusím znovu za 30 s"); }));
  EXPECT_EQ(p.Pool->State(1), spLogin);
  // For 20 more seconds, still inside the 30 s retry interval, the bot stays in spLogin, and the
  // retry message is logged only once.
  EXPECT_FALSE(p.Run(20000, [&] { return p.Pool->State(1) != spLogin; }));
  int said = 0;
  for (const std::string& l : p.Log) said += l.find("zkusím znovu") != std::string::npos;
  EXPECT_EQ(said, 1) << "said once";

  // The new HTTP service uses the same clock mapping as TService.
  s.Http = std::make_unique<THttpService>(
      *s.Core, [c = s.Clock, b = s.Base] { return kT0 + c->NowMs() - b; }, 8);
  std::string err;
  ASSERT_TRUE(s.Http->Start("127.0.0.1", port, err)) << err;
  // Another 15 s passes the retry that falls due 30 s after the failure, which then signs in.
  ASSERT_TRUE(p.Run(15000, [&] { return p.Pool->State(1) == spFree; }))
      << ::testing::PrintToString(p.Log);
}

TEST_F(SparringService, TheRunnerLeavesItsGameOnSigterm) {
  // Real time here: the runner is another process.
  GuardLoopback();
  // The service is built by hand here, with THttpService taking no clock, because the runner in
  // another process cannot share the manual clock.
  TScratchDb db{"sqlite"};
  TServiceConfig cfg;
  cfg.RateBurst = cfg.SignupBurst = cfg.UploadBurst = 1e9;
  TServiceCore core(db.Url, cfg);
  std::string err;
  ASSERT_TRUE(core.Open(err)) << err;
  std::string out;
  // Only the level-1 bot name is allowed, matching the --levels 1 passed to the runner.
  ASSERT_TRUE(core.AdminBotAllow("AIBotPlavcik", 1000, out)) << out;
  THttpService http(core);
  ASSERT_TRUE(http.Start("127.0.0.1", 0, err)) << err;
  const std::string url = "http://127.0.0.1:" + std::to_string(http.Port()) + "/?r=";
  testing::TTempDir dir;

  TOnlineClient human("kel", url);
  human.AppVer = std::string(kAppVersion);
  std::int64_t id = 0;
  std::string cs;
  std::int32_t elo = 0;
  ASSERT_TRUE(human.Register("Petr", 0, id, cs, human.Token, elo).Ok);
  TOnlineGame g;
  // The human's quick match waits for an opponent.
  ASSERT_TRUE(human
                  .Match(1, RulesFingerprint(), MissionSetFingerprint(std::string(kAppVersion)),
                         SetupToJson(HostSetup(0)), 60, 1, SideToJson(SideOf("Petr")), g)
                  .Ok);

  // KEL_CLI has to name the command-line binary; the test fails without it.
  const char* cli = std::getenv("KEL_CLI");
  ASSERT_NE(cli, nullptr);
  const std::string accounts = dir.Path + "/bots.json";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child sends its stdout to bots.log and runs the bots command; if exec fails, it exits with
  // 127.
  if (pid == 0) {
    const std::string log = dir.Path + "/bots.log";
    FILE* f = std::freopen(log.c_str(), "w", stdout);
    (void)f;
    execl(cli, cli, "bots", "--server", url.c_str(), "--levels", "1", "--wait", "0", "--accounts",
          accounts.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The bot signs in, sees the game in the lobby and joins it.
  std::string status;
  // Polls every 100 ms, for up to 20 s of real time, until the game is running.
  for (int i = 0; i < 200 && status != "running"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TOnlineGame now;
    if (human.Poll(g.GameId, 0, 0, now).Ok) status = now.Status;
  }
  EXPECT_EQ(status, "running") << ReadFileBytes(dir.Path + "/bots.log").value_or("");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int wstatus = 0;
  pid_t done = 0;
  // Waits up to 15 s for the child to exit; otherwise it is killed and reaped so no process is
  // left behind.
  for (int i = 0; i < 150 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = waitpid(pid, &wstatus, WNOHANG);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    FAIL() << "the runner did not stop on SIGTERM";
  }
  // The runner must exit normally with status 0 rather than die from the signal.
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  TOnlineGame after;
  ASSERT_TRUE(human.Poll(g.GameId, 0, 0, after).Ok);
  EXPECT_EQ(after.Status, "finished") << "the bot resigned on the way out";
  // Side 1, the human who asked for the match, is the winner.
  EXPECT_EQ(after.WinnerSide, 1);
  const std::string log = ReadFileBytes(dir.Path + "/bots.log").value_or("");
  EXPECT_NE(log.find("opouštím rozehrané hry"), std::string::npos) << log;
  EXPECT_EQ(log.find(ReadSparAccount(accounts, 1).Token), std::string::npos)
      << "no token in the log";
}

}  // namespace
}  // namespace kel::test
