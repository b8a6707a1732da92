// Load generator for the online service: an in-process keelwright-server on 127.0.0.1 with
// GAMES running games, then CONNECTIONS keep-alive clients polling them for SECONDS, then the
// same clients playing legal actions. Prints requests per second, the median and the 99th
// percentile of the answer times.
//   kel_server_load [--db URL] [--games N] [--connections N] [--seconds S]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/action_wire.h"
#include "records/json_writer.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/playout.h"
#include "server/http_service.h"
#include "server/service_core.h"

namespace {

using Clock = std::chrono::steady_clock;

// One game as a client sees it: both players' tokens, and a local state that is advanced only by
// actions the server accepted. Seq is the last accepted sequence number, Turn counts the
// half-turns this client ended, and Over stops the client playing the game.
struct TGameSeats {
  std::int64_t Id = 0;
  std::string Host, Guest;
  kel::TSimState State;
  int Turn = 1;
  std::int64_t Seq = 0;
  bool Over = false;
  kel::TPlayoutRng Rng;
};

// Each connection has its own TStats, so threads never share one. Fail files an error under the
// answer's "err" text, "?" when the answer has no "err", or "no answer" when the answer is not an
// object.
struct TStats {
  std::vector<double> Ms;
  std::int64_t Errors = 0;
  std::map<std::string, int> Codes;
  void Fail(const kel::Json& AAnswer) {
    ++Errors;
    ++Codes[AAnswer.is_object() ? AAnswer.value("err", std::string("?")) : "no answer"];
  }
};

// Merges the connections' figures. Requests per second divides by the phase's set length, not by
// measured time. at(q) takes index q times the count, clamped to the last: with 200 answers the
// p99 is element 198.
void Report(const char* AName, std::vector<TStats>& AParts, double ASeconds) {
  std::vector<double> all;
  std::int64_t errors = 0;
  std::map<std::string, int> codes;
  for (TStats& p : AParts) {
    all.insert(all.end(), p.Ms.begin(), p.Ms.end());
    errors += p.Errors;
    for (const auto& [code, n] : p.Codes) codes[code] += n;
  }
  std::sort(all.begin(), all.end());
  auto at = [&](double q) {
    return all.empty() ? 0.0
                       : all[std::min(all.size() - 1,
                                      static_cast<size_t>(q * static_cast<double>(all.size())))];
  };
  std::printf("%-10s %8zu requests  %9.0f /s  median %6.2f ms  p99 %6.2f ms  errors %lld\n", AName,
              all.size(), static_cast<double>(all.size()) / ASeconds, at(0.5), at(0.99),
              static_cast<long long>(errors));
  for (const auto& [code, n] : codes) std::printf("           %d × %s\n", n, code.c_str());
}

// The route goes in the query string and the token in the X-Token header; the time covers only the
// request. A transport failure returns an object with "err" set to "http ..." and the error's
// name, so Fail counts it like a server error.
kel::Json Post(httplib::Client& AClient, const std::string& ARoute, const std::string& AToken,
               const std::string& ABody, double& AMs) {
  httplib::Headers h{{"X-Token", AToken}};
  const auto t = Clock::now();
  auto res = AClient.Post(("/?r=" + ARoute).c_str(), h, ABody, "application/json");
  AMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  if (!res) {
    kel::Json j = kel::Json::object();
    j["err"] = "http " + httplib::to_string(res.error());
    return j;
  }
  return kel::JsonParse(res->body);
}

}  // namespace

int main(int argc, char** argv) {
  std::string db;
  int games = 1000, connections = 64;
  double seconds = 10;
  // Arguments are read in flag and value pairs: unknown flags are skipped, a last flag with no
  // value is ignored, and atoi or atof give 0 for text that is not a number.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--db")) db = argv[i + 1];
    if (!std::strcmp(argv[i], "--games")) games = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--connections")) connections = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
  }
  // Without --db a fresh SQLite file goes in this temporary folder, which is cleared at the start;
  // the folder is removed at the end only if it exists.
  const auto scratch = std::filesystem::temp_directory_path() / "kel_server_load";
  if (db.empty()) {
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    db = "sqlite:" + (scratch / "load.db").string();
  }
  kel::TServiceConfig cfg;
  // Bursts this large keep the rate limits from refusing the load's own requests.
  cfg.RateBurst = cfg.SignupBurst = 1e12;
  kel::TServiceCore core(db, cfg);
  std::string err;
  if (!core.Open(err)) {
    std::fprintf(stderr, "kel_server_load: %s\n", err.c_str());
    return 1;
  }
  // The games are set up through the core directly: only the load goes over HTTP.
  auto call = [&](const std::string& ARoute, const std::string& AToken, const std::string& ABody) {
    kel::TRequest r;
    r.Route = ARoute;
    r.Token = AToken;
    r.Body = ABody;
    r.NowMs = kel::WallClockMs();
    return kel::JsonParse(core.Handle(r).Body);
  };
  // The game's JSON has no closing brace: create appends "}", and join appends the code and then
  // the brace.
  const std::string game =
      R"({"proto":1,"rules":1,"map_hash":"load","setup_json":{"mission":0},"turn_seconds":3600)";
  std::vector<TGameSeats> seats(static_cast<size_t>(games));
  for (int i = 0; i < games; ++i) {
    TGameSeats& s = seats[static_cast<size_t>(i)];
    // Names wrap at 9999: game 10,000 registers "Host1" again, like game 1.
    s.Host = call("player/register", "", R"({"name":"Host)" + std::to_string(i % 9999) + "\"}")
                 .value("token", std::string());
    s.Guest = call("player/register", "", R"({"name":"Guest)" + std::to_string(i % 9999) + "\"}")
                  .value("token", std::string());
    const kel::Json created = call("game/create", s.Host, game + "}");
    const std::string code = created["game"].value("code", std::string());
    call("game/join", s.Guest, game + R"(,"code":")" + code + "\"}");
    s.Id = created["game"].value("game_id", std::int64_t(0));
    // The local state starts from mission 0, matching the "mission":0 in setup_json, and each game
    // gets its own nonzero seed, i + 1.
    s.State = kel::CreateBattleState(kel::GetMission(0));
    s.Rng.State = static_cast<std::uint64_t>(i + 1);
  }
  kel::THttpService http(core, kel::WallClockMs, connections + 8);
  // Port 0 lets the system pick a free port; the clients read it back through http.Port().
  if (!http.Start("127.0.0.1", 0, err)) {
    std::fprintf(stderr, "kel_server_load: %s\n", err.c_str());
    return 1;
  }
  // The program's sweeper: expired half-turns and the presence of the players polling.
  std::atomic<bool> done{false};
  // Calls Sweep about once a second until done is set after the HTTP service stops.
  std::thread sweeper([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      core.Sweep(kel::WallClockMs());
    }
  });
  std::printf("kel_server_load: %s, %d running games, %d connections, %.0f s per phase\n",
              db.substr(0, db.find(':')).c_str(), games, connections, seconds);

  // Phase 1: every connection polls its share of the games, both sides in turn.
  std::vector<TStats> polls(static_cast<size_t>(connections));
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", http.Port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(60);
      TStats& st = polls[static_cast<size_t>(c)];
      // Connection c polls games c, c + connections, and so on, wrapping around; with 64
      // connections, connection 3 polls 3, 67, 131. Odd steps poll as the guest and even steps as
      // the host.
      for (size_t n = static_cast<size_t>(c); !stop; n += static_cast<size_t>(connections)) {
        const TGameSeats& s = seats[n % seats.size()];
        const std::string body =
            R"({"game_id":)" + std::to_string(s.Id) + R"(,"since_seq":0,"since_emote":0})";
        double ms = 0;
        const kel::Json a = Post(client, "game/poll", n % 2 ? s.Guest : s.Host, body, ms);
        st.Ms.push_back(ms);
        // An answer counts as a failure when it is not an object or lacks "ok": true.
        if (!a.is_object() || !a.value("ok", false)) st.Fail(a);
      }
    });
  // The clients run until the main thread sets stop; each finishes its current request before its
  // join returns.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  threads.clear();
  Report("game/poll", polls, seconds);

  // Phase 2: each connection plays its own games: legal actions, and ends of half-turns.
  std::vector<TStats> acts(static_cast<size_t>(connections)),
      ends(static_cast<size_t>(connections));
  stop = false;
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", http.Port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(60);
      std::vector<kel::TGameAction> buffer;
      // Each connection plays only its own games, so their sequence numbers stay its own.
      std::vector<size_t> mine;
      // The same split of the games as in phase 1, so no two connections ever touch the same
      // game's Seq or State.
      for (size_t k = static_cast<size_t>(c); k < seats.size();
           k += static_cast<size_t>(connections))
        mine.push_back(k);
      for (size_t i = 0; !stop && !mine.empty(); i = (i + 1) % mine.size()) {
        TGameSeats& s = seats[mine[i]];
        if (s.Over) {
          mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
          i = mine.size() - 1;  // the next round starts at the front
          continue;
        }
        // Player 1 is the host and player 2 the guest, so the request goes with the token of the
        // side to act.
        const std::string& token = s.State.ActivePlayer == 1 ? s.Host : s.Guest;
        kel::TGameAction act;
        double ms = 0;
        if (kel::PickRandomAction(s.State, s.Rng, act, buffer)) {
          kel::Json b = kel::Json::object();
          b["game_id"] = s.Id;
          // The sequence number is the last accepted one plus one, and the turn is the local
          // half-turn count.
          b["seq"] = s.Seq + 1;
          b["turn"] = s.Turn;
          b["data"] = kel::ActionToJson(act);
          const kel::Json a = Post(client, "game/act", token, kel::JsonDump(b), ms);
          acts[static_cast<size_t>(c)].Ms.push_back(ms);
          if (!a.is_object() || !a.value("ok", false)) {
            acts[static_cast<size_t>(c)].Fail(a);
            // After a refused action the local state no longer follows the server's, so the game
            // is dropped.
            s.Over = true;
            continue;
          }
          ++s.Seq;
          // The action is applied locally only after the server accepts it, which keeps the next
          // random pick legal on both sides.
          s.State = kel::ApplyAction(s.State, act);
          if (s.State.CheckVictory(kel::vtImmediate)) s.Over = true;
          continue;
        }
        kel::Json e = kel::Json::object();
        e["game_id"] = s.Id;
        e["turn"] = s.Turn;
        // The hash of the local state goes with the end of the half-turn.
        e["hash"] = kel::StateHash(s.State);
        const kel::Json a = Post(client, "game/end", token, kel::JsonDump(e), ms);
        ends[static_cast<size_t>(c)].Ms.push_back(ms);
        if (!a.is_object() || !a.value("ok", false)) ends[static_cast<size_t>(c)].Fail(a);
        // End-of-turn victory is checked before the turn passes. Turn is raised even when the end
        // was refused.
        if (s.State.CheckVictory(kel::vtEndOfTurn)) s.Over = true;
        s.State.EndTurn();
        ++s.Turn;
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  Report("game/act", acts, seconds);
  Report("game/end", ends, seconds);
  // The HTTP service stops before the sweeper, and the scratch folder is removed only after both
  // are finished with the core.
  http.Stop();
  done = true;
  sweeper.join();
  if (std::filesystem::exists(scratch)) std::filesystem::remove_all(scratch);
  return 0;
}
