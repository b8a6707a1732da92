// A service core on a fresh database of either kind, a clock the test moves, and scripted
// players that play legal battles through any way of sending a request.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "records/action_wire.h"
#include "records/json_writer.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/playout.h"
#include "rules/text_util.h"
#include "server/service_core.h"

namespace kel::test {

// 2026-12-13 12:00:00 UTC: the tests' clock starts here.
constexpr std::int64_t kT0 = 1797163200000;

// A fresh database: a SQLite file in a scratch folder, or a new database on the cluster
// of KEL_TEST_PG_URL (dropped afterwards).
class TScratchDb {
 public:
  explicit TScratchDb(const std::string& AKind) {
    static std::atomic<int> counter{0};
    const std::string tag = std::to_string(getpid()) + "_" + std::to_string(counter++);
    if (AKind == "sqlite") {
      FDir = std::filesystem::temp_directory_path() / ("kel_server_" + tag);
      std::filesystem::create_directories(FDir);
      Url = "sqlite:" + (FDir / "service.db").string();
      return;
    }
    const char* base = std::getenv("KEL_TEST_PG_URL");
    if (!base || !*base) return;
    FAdminUrl = base;
    FName = "kel_t_" + tag;
    Admin("DROP DATABASE IF EXISTS " + FName);
    if (!Admin("CREATE DATABASE " + FName)) return;
    // The URL names the maintenance database last: swap it for the new one.
    std::string url = FAdminUrl;
    const size_t q = url.find('?');
    const std::string query = q == std::string::npos ? "" : url.substr(q);
    std::string head = q == std::string::npos ? url : url.substr(0, q);
    const size_t slash = head.rfind('/');
    Url = head.substr(0, slash + 1) + FName + query;
  }
  ~TScratchDb() {
    if (!FDir.empty()) std::filesystem::remove_all(FDir);
    if (!FName.empty()) Admin("DROP DATABASE IF EXISTS " + FName + " WITH (FORCE)");
  }
  std::string Url;  // empty when this kind is not available here

 private:
  std::filesystem::path FDir;
  std::string FAdminUrl, FName;
  bool Admin(const std::string& ASql) {
    PGconn* c = PQconnectdb(FAdminUrl.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, ASql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    PQfinish(c);
    return ok;
  }
};

using TSend = std::function<TAnswer(const TRequest&)>;

struct TReply {
  int Status = 0;
  Json Body;
  // A request that got no answer (the service was killed) has no body at all.
  std::string Err() const { return Body.is_object() ? Body.value("err", std::string()) : ""; }
  bool Ok() const { return Body.is_object() && Body.value("ok", false); }
};

inline TReply Call(const TSend& ASend, const std::string& ARoute, const std::string& AToken,
                   const Json& ABody, std::int64_t ANow, const std::string& APeer = "127.0.0.1") {
  TRequest r;
  r.Route = ARoute;
  r.Token = AToken;
  r.Body = JsonDump(ABody);
  r.NowMs = ANow;
  r.Peer = APeer;
  const TAnswer a = ASend(r);
  return {a.Status, JsonParse(a.Body)};
}

// A setup of a built-in mission as the game sends it.
inline Json Setup(int AMission, int AHostOwner = 1) {
  Json s = Json::object();
  s["mission"] = AMission;
  s["bonus"] = false;
  s["hl"] = 1;
  s["av"] = 0;
  s["hside"] = AHostOwner;
  s["rules"] = 4242;
  s["map"] = "mission:" + std::to_string(AMission);
  s["app"] = "0.11.9g";
  return s;
}

inline Json GameBody(int AMission = 0, int AHostOwner = 1) {
  Json b = Json::object();
  b["app"] = "kel";
  b["proto"] = 1;
  b["rules"] = 4242;
  b["map_hash"] = "missions:6:ABCDEF01:v0:11:9g";
  b["setup_json"] = Setup(AMission, AHostOwner);
  b["turn_seconds"] = 60;
  b["app_ver"] = "0.11.9g";
  return b;
}

// One player of a game, keeping its own copy of the battle as a peer does.
struct TScripted {
  std::string Token, CallSign;
  std::int64_t GameId = 0;
  int Side = 0;
  Byte Owner = 0;
  TSimState State;
  int Turn = 1;
  std::int64_t LastSeq = 0;
  TPlayoutRng Rng;

  void StartBattle(int AMission, Byte AOwner) {
    State = CreateBattleState(GetMission(AMission));
    Owner = AOwner;
  }
};

inline std::string Register(const TSend& ASend, const std::string& AName, std::int64_t ANow,
                            const std::string& APeer = "127.0.0.1") {
  Json b = Json::object();
  b["app"] = "kel";
  b["name"] = AName;
  const TReply r = Call(ASend, "player/register", "", b, ANow, APeer);
  EXPECT_TRUE(r.Ok()) << JsonDump(r.Body);
  return r.Body.value("token", std::string());
}

inline Json IdBody(std::int64_t AGameId) {
  Json b = Json::object();
  b["game_id"] = AGameId;
  return b;
}

}  // namespace kel::test

namespace kel::test {

inline int SideOfOwner(const TScripted& AMe, Byte AOwner) {
  return AOwner == AMe.Owner ? AMe.Side : 3 - AMe.Side;
}

// The side not to move takes the mover's actions from a poll, as a peer would.
inline void CatchUp(const TSend& ASend, TScripted& AMe, const Json& AGame) {
  for (const Json& a : AGame["actions"]) {
    const std::int64_t seq = a.value("seq", std::int64_t(0));
    if (seq <= AMe.LastSeq) continue;
    AMe.LastSeq = seq;
    if (a.value("side", 0) == AMe.Side) continue;
    TGameAction act;
    ASSERT_TRUE(ActionFromJson(a["data"], act));
    std::string why;
    ASSERT_TRUE(IsLegalAction(AMe.State, act, why)) << why;
    AMe.State = ApplyAction(AMe.State, act);
  }
  (void)ASend;
}

// Two scripted players play the paired game to its end with random legal actions; the
// last poll's game comes back.
inline Json PlayWholeGame(const TSend& ASend, std::int64_t& ANow, TScripted& AHost,
                          TScripted& AGuest, int AMaxHalfTurns = 400) {
  Json game;
  for (int half = 0; half < AMaxHalfTurns; ++half) {
    const TReply polled = Call(ASend, "game/poll", AHost.Token, IdBody(AHost.GameId), ANow);
    EXPECT_TRUE(polled.Ok()) << JsonDump(polled.Body);
    game = polled.Body["game"];
    if (game.value("status", std::string()) != "running") return game;
    const int toMove = game.value("side_to_move", 0);
    TScripted& me = toMove == AHost.Side ? AHost : AGuest;
    TScripted& other = toMove == AHost.Side ? AGuest : AHost;
    const int turn = game.value("turn", 0);
    EXPECT_EQ(me.Turn, turn);
    // The mover first catches up with everything before its half-turn.
    Json pb = IdBody(me.GameId);
    pb["since_seq"] = me.LastSeq;
    CatchUp(ASend, me, Call(ASend, "game/poll", me.Token, pb, ANow).Body["game"]);
    int winner = 0;
    TGameAction act;
    std::vector<TGameAction> scratch;
    while (!winner && PickRandomAction(me.State, me.Rng, act, scratch)) {
      Json b = IdBody(me.GameId);
      b["seq"] = me.LastSeq + 1;
      b["turn"] = turn;
      b["data"] = ActionToJson(act);
      const TReply r = Call(ASend, "game/act", me.Token, b, ANow);
      EXPECT_TRUE(r.Ok()) << JsonDump(r.Body);
      if (!r.Ok()) return game;
      me.LastSeq = r.Body.value("seq", std::int64_t(0));
      me.State = ApplyAction(me.State, act);
      winner = me.State.CheckVictory(vtImmediate);
      ANow += 50;
    }
    if (!winner) winner = me.State.CheckVictory(vtEndOfTurn);
    Json e = IdBody(me.GameId);
    e["turn"] = turn;
    e["hash"] = StateHash(me.State);
    e["flags"] = 0;
    e["result"] = winner ? SideOfOwner(me, static_cast<Byte>(winner)) : 0;
    const TReply ended = Call(ASend, "game/end", me.Token, e, ANow);
    EXPECT_TRUE(ended.Ok()) << JsonDump(ended.Body);
    if (winner) continue;
    const std::int64_t sent = StateHash(me.State);
    me.State.EndTurn();
    ++me.Turn;
    // The other side sees the end and ends the half-turn on its copy too.
    Json ob = IdBody(other.GameId);
    ob["since_seq"] = other.LastSeq;
    CatchUp(ASend, other, Call(ASend, "game/poll", other.Token, ob, ANow).Body["game"]);
    EXPECT_EQ(StateHash(other.State), sent);
    other.State.EndTurn();
    other.Turn = me.Turn;
    ANow += 1000;
  }
  return game;
}

}  // namespace kel::test
