// The service over real HTTP on 127.0.0.1: two scripted players from register to rating
// change, the answers to requests that never reach a route, the program killed in the middle
// of a stream of actions, and two service processes matching on one PostgreSQL database.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "net/free_port.h"
#include "server/http_service.h"
#include "server_fixture.h"

namespace kel::test {
namespace {

// Builds a sender that POSTs the body to "/?r=<route>", adding an X-Token header only when a token
// is set. When there is no HTTP answer at all, it returns status 0, so callers can tell a dead
// server from an HTTP error status. The client sits in a shared_ptr, so every copy of the returned
// function uses the same connection.
TSend HttpSend(int APort) {
  auto client = std::make_shared<httplib::Client>("127.0.0.1", APort);
  // Both timeouts are in seconds. They bound how long a call can hang on a server that has been
  // killed.
  client->set_connection_timeout(5);
  client->set_read_timeout(10);
  return [client](const TRequest& r) {
    httplib::Headers headers;
    if (!r.Token.empty()) headers.emplace("X-Token", r.Token);
    const auto res = client->Post(("/?r=" + r.Route).c_str(), headers, r.Body, "application/json");
    TAnswer a;
    if (!res) {
      a.Status = 0;
      return a;
    }
    a.Status = res->status;
    a.Body = res->body;
    return a;
  };
}

// keelwright-server as a child process on a port of its own.
class TChildServer {
 public:
  // Picks a free loopback port, forks, and in the child runs the server binary on that port with
  // the given database. The parent then polls app/info up to 200 times, 50 ms apart (about ten
  // seconds), until it gets status 200. On false the child may still be running; Stop or the
  // destructor ends it.
  bool Start(const std::string& ADbUrl) {
    Port = FreeLoopbackPort(false);
    const std::string listen = "127.0.0.1:" + std::to_string(Port);
    FPid = fork();
    if (FPid == 0) {
      // The server's normal output is discarded so that it does not mix into the test log.
      freopen("/dev/null", "w", stdout);
      execl(KEL_SERVER_EXE, KEL_SERVER_EXE, "--listen", listen.c_str(), "--db", ADbUrl.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit leaves the child without running the parent's test code
      // or exit handlers.
      _exit(127);
    }
    const TSend send = HttpSend(Port);
    for (int i = 0; i < 200; ++i) {
      TRequest r;
      r.Route = "app/info";
      r.Body = "{}";
      if (send(r).Status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The signal, then the exit status.
  int Stop(int ASignal) {
    // Resetting FPid to 0 below makes a second Stop, including the one in the destructor, a no-op
    // that returns -1.
    if (FPid <= 0) return -1;
    kill(FPid, ASignal);
    int status = 0;
    // Reaping the child prevents a zombie process. The raw waitpid status is returned, and a clean
    // exit after SIGTERM gives 0.
    waitpid(FPid, &status, 0);
    FPid = 0;
    return status;
  }
  // The child never outlives the test, even after a failed assertion.
  ~TChildServer() { Stop(SIGKILL); }
  int Port = 0;

 private:
  pid_t FPid = 0;
};

// Every case runs once per storage kind. A scratch database with an empty URL means PostgreSQL is
// not configured, and the case is skipped.
class HttpService : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    Db = std::make_unique<TScratchDb>(GetParam());
    if (Db->Url.empty()) GTEST_SKIP() << "KEL_TEST_PG_URL is not set: PostgreSQL cases skipped";
  }
  std::unique_ptr<TScratchDb> Db;
};

// Each TEST_P below runs twice, once with "sqlite" and once with "postgresql".
INSTANTIATE_TEST_SUITE_P(Storage, HttpService, ::testing::Values("sqlite", "postgresql"));

TEST_P(HttpService, TwoScriptedPlayersFromRegisterToRatingChange) {
  // The service's clock stands still here, so its request limit would never refill.
  TServiceConfig cfg;
  cfg.RateBurst = 1e9;
  TServiceCore core(Db->Url, cfg);
  std::string err;
  ASSERT_TRUE(core.Open(err)) << err;
  // The fixed clock is atomic because the service's worker threads read it while the test thread
  // owns it.
  std::atomic<std::int64_t> clock{kT0};
  THttpService http(
      core, [&] { return clock.load(); }, 8);
  // Port 0 lets the system pick a free port, which http.Port() then reports.
  ASSERT_TRUE(http.Start("127.0.0.1", 0, err)) << err;
  const TSend send = HttpSend(http.Port());
  std::int64_t now = kT0;

  TScripted host, guest;
  host.Token = Register(send, "Admiral", now);
  guest.Token = Register(send, "Korzar", now);
  // Quick matching pairs them: the first waits, the second joins its game.
  const TReply waiting = Call(send, "match", host.Token, GameBody(1), now);
  ASSERT_EQ(waiting.Body["game"]["status"], "open") << JsonDump(waiting.Body);
  const TReply joined = Call(send, "match", guest.Token, GameBody(1), now);
  ASSERT_EQ(joined.Body["game"]["status"], "running");
  host.GameId = guest.GameId = joined.Body["game"]["game_id"];
  host.Side = 1;
  guest.Side = 2;
  host.StartBattle(1, 1);
  guest.StartBattle(1, 2);
  // Different seeds give the two scripted players different random choices of action.
  host.Rng.State = 3;
  guest.Rng.State = 5;
  const Json game = PlayWholeGame(send, now, host, guest);
  ASSERT_EQ(game["status"], "finished") << JsonDump(game);
  EXPECT_EQ(game["end_reason"], "win");
  // The finished game must change both sides' ratings, and the host's ladder entry must count
  // exactly one decided game.
  for (const Json& s : game["sides"]) EXPECT_NE(s["elo_delta"], 0);
  const TReply ladder = Call(send, "ladder", host.Token, Json::object(), now);
  EXPECT_EQ(ladder.Body["me"]["wins"].get<int>() + ladder.Body["me"]["losses"].get<int>(), 1);
  EXPECT_NE(ladder.Body["me"]["elo"], 1200);
}

TEST_P(HttpService, RequestsOutsideTheRoutesGetJsonErrors) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "the HTTP shell does not depend on the storage";
  TServiceCore core(Db->Url);
  std::string err;
  ASSERT_TRUE(core.Open(err)) << err;
  THttpService http(core, WallClockMs, 4);
  ASSERT_TRUE(http.Start("127.0.0.1", 0, err)) << err;
  httplib::Client client("127.0.0.1", http.Port());
  struct TCase {
    const char* Method;
    const char* Path;
    std::string Body;
    int Status;
    const char* Err;
  };
  // Wrong methods get 405, paths other than the root and unknown routes get 404, bodies of 100000
  // and 2000000 bytes get 413, and cut-off JSON gets 400. Every answer must still be JSON with an
  // "err" code and "server_now".
  const TCase cases[] = {
      {"GET", "/?r=ladder", "", 405, "bad_method"},
      {"PUT", "/?r=ladder", "{}", 405, "bad_method"},
      {"POST", "/elsewhere?r=ladder", "{}", 404, "no_route"},
      {"POST", "/?r=player/nothing", "{}", 404, "no_route"},
      {"POST", "/?r=app/info", std::string(100000, '{'), 413, "too_large"},
      {"POST", "/?r=app/info", std::string(2000000, ' '), 413, "too_large"},
      {"POST", "/?r=app/info", "{\"app\":\"kel\",", 400, "bad_json"},
  };
  for (const TCase& c : cases) {
    httplib::Result res = std::string(c.Method) == "GET" ? client.Get(c.Path)
                          : std::string(c.Method) == "PUT"
                              ? client.Put(c.Path, c.Body, "application/json")
                              : client.Post(c.Path, c.Body, "application/json");
    ASSERT_TRUE(res) << c.Path;
    EXPECT_EQ(res->status, c.Status) << c.Path;
    const Json body = JsonParse(res->body);
    EXPECT_EQ(body.value("err", std::string()), c.Err) << c.Path;
    EXPECT_TRUE(body.contains("server_now")) << c.Path;
  }
}

// Kills the program at random moments while one game's actions stream in; after each
// restart every acknowledged action is there, with its data.
TEST_P(HttpService, KilledMidStreamLosesNothingAcknowledged) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "the SQLite file is what a kill could damage";
  TChildServer server;
  ASSERT_TRUE(server.Start(Db->Url));
  TSend send = HttpSend(server.Port);
  const std::int64_t t0 = WallClockMs();
  TScripted host, guest;
  host.Token = Register(send, "Trvaly", t0);
  guest.Token = Register(send, "Pevny", t0);
  Json body = GameBody(2);
  body["turn_seconds"] = 600;
  const TReply created = Call(send, "game/create", host.Token, body, t0);
  body["code"] = created.Body["game"]["code"];
  ASSERT_TRUE(Call(send, "game/join", guest.Token, body, t0).Ok());
  host.GameId = guest.GameId = created.Body["game"]["game_id"];
  host.StartBattle(2, 1);
  host.Rng.State = 99;

  // Maps each sequence number the server acknowledged to the dump of the action data sent with it.
  std::map<std::int64_t, std::string> acked;
  int turn = 1;
  std::mt19937 rng(12345);
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> stop{false};
    // The killer sleeps 100 to 399 ms, kills the server and raises stop. The loop below ends on
    // that flag or on the first failed call.
    std::thread killer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 300));
      server.Stop(SIGKILL);
      stop = true;
    });
    // The host plays its half-turns, the guest ends its own at once; the state is one.
    while (!stop) {
      TGameAction act;
      std::vector<TGameAction> scratch;
      const TSend current = send;
      const bool hostMoves = host.State.ActivePlayer == 1;
      // The host acts only when side 1 is active and an action can be picked. Otherwise the active
      // side ends its half-turn with the host's state hash, since both sides share one state here.
      if (hostMoves && PickRandomAction(host.State, host.Rng, act, scratch)) {
        Json a = IdBody(host.GameId);
        a["seq"] = host.LastSeq + 1;
        a["turn"] = turn;
        a["data"] = ActionToJson(act);
        const TReply r = Call(current, "game/act", host.Token, a, t0);
        // A failed call, usually caused by the kill, is not recorded as acknowledged.
        if (!r.Ok()) break;
        host.LastSeq = r.Body["seq"];
        acked[host.LastSeq] = JsonDump(a["data"]);
        // The local state advances only after the server has acknowledged the action.
        host.State = ApplyAction(host.State, act);
        continue;
      }
      Json e = IdBody(host.GameId);
      e["turn"] = turn;
      e["hash"] = StateHash(host.State);
      const TReply r = Call(current, "game/end", hostMoves ? host.Token : guest.Token, e, t0);
      if (!r.Ok()) break;
      if (r.Body["game"]["status"] != "running") break;
      host.State.EndTurn();
      ++turn;
    }
    // Joining first ensures Stop has reaped the old process before a new one opens the same
    // database.
    killer.join();
    ASSERT_TRUE(server.Start(Db->Url));
    send = HttpSend(server.Port);
    const TReply polled = Call(send, "game/poll", guest.Token, IdBody(guest.GameId), t0);
    ASSERT_TRUE(polled.Ok()) << JsonDump(polled.Body);
    std::map<std::int64_t, std::string> stored;
    for (const Json& a : polled.Body["game"]["actions"]) stored[a["seq"]] = JsonDump(a["data"]);
    // A missing sequence number reads as an empty string here, so a lost acknowledged action fails
    // the comparison.
    for (const auto& [seq, data] : acked) EXPECT_EQ(stored[seq], data) << "seq " << seq;
    // An action whose answer the kill swallowed may have landed: the stored game goes on.
    if (!stored.empty() && stored.rbegin()->first > host.LastSeq) {
      TGameAction late;
      ASSERT_TRUE(ActionFromJson(polled.Body["game"]["actions"].back()["data"], late));
      host.State = ApplyAction(host.State, late);
      host.LastSeq = stored.rbegin()->first;
    }
    if (polled.Body["game"]["status"] != "running") break;
    // An end whose answer was lost also counts: the stored half-turn decides.
    for (const int storedTurn = polled.Body["game"]["turn"]; turn < storedTurn; ++turn)
      host.State.EndTurn();
  }
  // With no acknowledged action the kills would prove nothing.
  EXPECT_GT(acked.size(), 0u);
  // After the kills, the restarted server must still shut down cleanly on SIGTERM.
  EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST_P(HttpService, TwoProcessesOnOneDatabasePairEachGameOnce) {
  if (GetParam() != "postgresql") GTEST_SKIP() << "several processes share only PostgreSQL";
  TChildServer a, b;
  ASSERT_TRUE(a.Start(Db->Url));
  ASSERT_TRUE(b.Start(Db->Url));
  const TSend sends[2] = {HttpSend(a.Port), HttpSend(b.Port)};
  // Sixteen players are registered alternately on the two processes. Each one then calls match
  // from its own thread on its own process.
  constexpr int kPlayers = 16;
  const std::int64_t now = WallClockMs();
  std::vector<std::string> tokens;
  for (int i = 0; i < kPlayers; ++i)
    tokens.push_back(Register(sends[i % 2], "Dva" + std::to_string(i), now));
  std::vector<std::int64_t> games(kPlayers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i)
    threads.emplace_back([&, i] {
      const TSend send = HttpSend(i % 2 ? b.Port : a.Port);
      games[static_cast<size_t>(i)] =
          Call(send, "match", tokens[static_cast<size_t>(i)], GameBody(), now)
              .Body["game"]["game_id"];
    });
  for (std::thread& t : threads) t.join();
  std::map<std::int64_t, int> seats;
  for (std::int64_t g : games) ++seats[g];
  // Eight distinct game ids, each seen exactly twice, mean every player was paired once and no
  // game took three players.
  EXPECT_EQ(seats.size(), size_t(kPlayers / 2));
  for (const auto& [game, n] : seats) EXPECT_EQ(n, 2) << game;
}

// The operator's commands run on the database "--db" names, wherever it stands on the line,
// and never fall back to the default file in the working folder.
TEST(ServerAdmin, DbOptionCountsWhereverItStands) {
  TScratchDb db("sqlite");
  // The working folder is the folder holding the scratch database file, so a fallback to a default
  // file there would be seen at the end.
  const std::filesystem::path cwd = std::filesystem::path(db.Url.substr(7)).parent_path();
  // Runs the server binary through the shell in that folder, with stderr merged into the captured
  // output. The exit code goes into AStatus. If popen fails, the output is empty and AStatus is
  // left as it was.
  const auto run = [&](const std::string& AArgs, int& AStatus) {
    const std::string cmd =
        "cd '" + cwd.string() + "' && '" + std::string(KEL_SERVER_EXE) + "' " + AArgs + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    AStatus = WEXITSTATUS(pclose(p));
    return out;
  };
  const std::string dbArg = "--db '" + db.Url + "'";
  int status = -1;
  // A bot is allowed first, so that each argument order below can be checked by finding it in the
  // bot list.
  const std::string allowed = run(dbArg + " admin bot-allow AIBotPlavcik 1000", status);
  ASSERT_EQ(status, 0) << allowed;
  struct TCase {
    std::string Args;
  };
  // The same command is run with "--db" before "admin", between "admin" and "bots", and at the end
  // of the line.
  for (const TCase& c : {TCase{dbArg + " admin bots"}, TCase{"admin " + dbArg + " bots"},
                         TCase{"admin bots " + dbArg}}) {
    const std::string out = run(c.Args, status);
    EXPECT_EQ(status, 0) << c.Args << ": " << out;
    EXPECT_NE(out.find("povoleno: aibotplavcik"), std::string::npos) << c.Args << ": " << out;
  }
  EXPECT_FALSE(std::filesystem::exists(cwd / "keelwright-server.db"));
}

}  // namespace
}  // namespace kel::test
