// The service's routes over its core, on SQLite and (when KEL_TEST_PG_URL is set) on
// PostgreSQL: each route's success and the errors it can give, the referee, the clock.
#include <set>
#include <thread>

#include "server_fixture.h"

namespace kel::test {
namespace {

// Fixture for every test in this file. Each run gets its own scratch database and core, so tests
// share no rows. Now starts at kT0 and moves only when a test adds to it or passes its own time.
// That is how deadlines, sweeps, expiry and rate limits are driven without waiting on a real
// clock.
class ServiceCore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The database comes first because its Url decides whether the case can run. When
    // KEL_TEST_PG_URL is absent, the PostgreSQL instance gets an empty Url and the whole test is
    // skipped instead of failing.
    Db = std::make_unique<TScratchDb>(GetParam());
    if (Db->Url.empty()) GTEST_SKIP() << "KEL_TEST_PG_URL is not set: PostgreSQL cases skipped";
    TServiceConfig cfg;
    // Three friends is the cap that LadderFindFriends runs into when it adds a fourth friend and
    // gets friends_full.
    cfg.MaxFriends = 3;
    Core = std::make_unique<TServiceCore>(Db->Url, cfg);
    std::string err;
    // Open must succeed before any request is handled; a failure stops the test with the core's
    // own message.
    ASSERT_TRUE(Core->Open(err)) << err;
    // Requests go straight into the core, in process, so the helpers from the fixture header run
    // unchanged. The lambda captures this, so Send is valid only while the fixture lives.
    Send = [this](const TRequest& r) { return Core->Handle(r); };
  }

  // Every call made through Do shares the current Now and the default peer address. Limits kept
  // per address therefore add up across a whole test.
  TReply Do(const std::string& ARoute, const std::string& AToken, const Json& ABody) {
    return Call(Send, ARoute, AToken, ABody, Now);
  }
  Json Game(const TReply& r) { return r.Body["game"]; }

  // A running game between two new players; the host commands AHostOwner.
  void Pair(TScripted& AHost, TScripted& AGuest, int AMission = 0, int AHostOwner = 1) {
    AHost.Token = Register(Send, "Host" + std::to_string(++FPlayers), Now);
    AGuest.Token = Register(Send, "Guest" + std::to_string(FPlayers), Now);
    // The guest joins with the code from the host's create answer. The join body repeats the same
    // game body, so the version fields match and the join starts the game.
    const TReply created = Do("game/create", AHost.Token, GameBody(AMission, AHostOwner));
    ASSERT_TRUE(created.Ok()) << JsonDump(created.Body);
    Json join = GameBody(AMission, AHostOwner);
    join["code"] = Game(created)["code"];
    const TReply joined = Do("game/join", AGuest.Token, join);
    ASSERT_TRUE(joined.Ok()) << JsonDump(joined.Body);
    ASSERT_EQ(Game(joined)["status"], "running");
    // Both players share one game id; seat 1 is always the host and seat 2 the guest, whichever
    // fleet each commands.
    AHost.GameId = AGuest.GameId = Game(joined)["game_id"].get<std::int64_t>();
    AHost.Side = 1;
    AGuest.Side = 2;
    AHost.StartBattle(AMission, static_cast<Byte>(AHostOwner));
    // The guest commands the other fleet. For example, AHostOwner 2 gives the host owner 2 and the
    // guest owner 1.
    AGuest.StartBattle(AMission, static_cast<Byte>(3 - AHostOwner));
    // Fixed, different seeds make each player's random picks repeat from run to run for the same
    // battle state.
    AHost.Rng.State = 7;
    AGuest.Rng.State = 11;
  }

  // Builds a game/act body without sending it, so a case can change seq, turn or game_id before it
  // goes out.
  Json Act(const TScripted& AP, std::int64_t ASeq, int ATurn, const TGameAction& AAct) {
    Json b = IdBody(AP.GameId);
    b["seq"] = ASeq;
    b["turn"] = ATurn;
    b["data"] = ActionToJson(AAct);
    return b;
  }

  std::unique_ptr<TScratchDb> Db;
  std::unique_ptr<TServiceCore> Core;
  TSend Send;
  std::int64_t Now = kT0;

 private:
  int FPlayers = 0;
};

// Every test runs once per storage kind; the postgresql runs skip themselves in SetUp when no
// cluster is configured.
INSTANTIATE_TEST_SUITE_P(Storage, ServiceCore, ::testing::Values("sqlite", "postgresql"));

TEST_P(ServiceCore, EnvelopeErrors) {
  // A valid token is registered first, so only the part a case breaks can cause its error.
  const std::string token = Register(Send, "Envelope", Now);
  struct TCase {
    const char* Method;
    const char* Route;
    std::string Token;
    std::string Body;
    int Status;
    const char* Err;
  };
  // An array nested 100 deep inside the object; the core must refuse it as bad_json even though it
  // is well-formed JSON.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const TCase cases[] = {
      {"GET", "ladder", token, "{}", 405, "bad_method"},
      {"POST", "nope", token, "{}", 404, "no_route"},
      {"POST", "", token, "{}", 404, "no_route"},
      {"POST", "ladder", token, std::string(70000, ' '), 413, "too_large"},
      {"POST", "ladder", token, "{", 400, "bad_json"},
      {"POST", "ladder", token, "[1,2]", 400, "bad_json"},
      {"POST", "ladder", token, "", 400, "bad_json"},
      {"POST", "ladder", token, "{\"a\":" + deep + "}", 400, "bad_json"},
      {"POST", "ladder", token, "{\"name\":\"\xff\xfe\"}", 400, "bad_json"},
      {"POST", "ladder", token, "{\"app\":\"other\"}", 400, "bad_app"},
      {"POST", "ladder", "", "{}", 401, "no_token"},
      {"POST", "ladder", "x' OR '1'='1", "{}", 401, "bad_token"},
      {"POST", "ladder", std::string(32, 'A'), "{}", 401, "bad_token"},
  };
  // Handle is called directly instead of Call, because Call cannot set Method, and the GET case
  // needs it.
  for (const TCase& c : cases) {
    TRequest r;
    r.Method = c.Method;
    r.Route = c.Route;
    r.Token = c.Token;
    r.Body = c.Body;
    r.NowMs = Now;
    const TAnswer a = Core->Handle(r);
    const Json body = JsonParse(a.Body);
    EXPECT_EQ(a.Status, c.Status) << c.Route << " " << c.Body.substr(0, 40);
    EXPECT_EQ(body.value("err", std::string()), c.Err) << c.Route << " " << c.Body.substr(0, 40);
    // The default is true, so an answer that lacks the ok field fails this check instead of
    // passing it.
    EXPECT_EQ(body.value("ok", true), false);
    // Every error answer carries the server time, rendered from the request's NowMs, here kT0.
    EXPECT_EQ(body.value("server_now", std::string()), "2026-12-13T12:00:00Z");
  }
}

TEST_P(ServiceCore, RegisterAndRename) {
  Json b = Json::object();
  b["app"] = "kel";
  b["name"] = "Honza";
  b["num"] = 7;
  // The body has a name and a number; the call sign joins them with the number padded to two
  // digits, so 7 becomes 07. New players start at 1200.
  const TReply first = Do("player/register", "", b);
  ASSERT_TRUE(first.Ok());
  EXPECT_EQ(first.Body["call_sign"], "Honza07");
  EXPECT_EQ(first.Body["elo"], 1200);
  const std::string token = first.Body["token"];
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(
      token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
      std::string::npos);
  // The same number again, in another letter case: busy, with the lowest free one offered.
  b["name"] = "HONZA";
  // The name compares without regard to letter case. The answer's free field offers 1, the lowest
  // number not yet taken.
  const TReply busy = Do("player/register", "", b);
  EXPECT_EQ(busy.Err(), "num_busy");
  EXPECT_EQ(busy.Body["free"], 1);
  struct TNameCase {
    std::string Name;
    const char* Err;
  };
  // The refused names are, in order: too short, containing spaces, containing an emoji, 17
  // characters long, full of SQL punctuation, and carrying the reserved AIBot prefix. The accented
  // name is accepted, which the empty error marks.
  const TNameCase names[] = {
      {"ab", "bad_name"},
      {"a b c", "bad_name"},
      {"Jméno😀", "bad_name"},
      {std::string(17, 'x'), "bad_name"},
      {"Robert'); DROP TABLE players;--", "bad_name"},
      {"AIBotPlavcik", "bad_name"},
      {"Žofie", ""},
  };
  for (const TNameCase& c : names) {
    Json r = Json::object();
    r["name"] = c.Name;
    // These bodies carry no app field and no number, yet a valid name registers; a success here
    // creates a real player.
    EXPECT_EQ(Do("player/register", "", r).Err(), c.Err) << c.Name;
  }
  // The operator allows a bot's name: it registers as a bot with its fixed rating.
  std::string out;
  // Allowing a name by hand lifts the AIBot refusal for that exact name and fixes the rating it
  // registers with: 1000 here, not the usual 1200.
  ASSERT_TRUE(Core->AdminBotAllow("AIBotPlavcik", 1000, out)) << out;
  Json bot = Json::object();
  bot["name"] = "AIBotPlavcik";
  const TReply botReply = Do("player/register", "", bot);
  ASSERT_TRUE(botReply.Ok());
  EXPECT_EQ(botReply.Body["elo"], 1000);

  Json rn = Json::object();
  rn["name"] = "Honza";
  rn["num"] = 7;
  // Renaming to the call sign the player already has succeeds but reports changed false.
  const TReply same = Do("player/rename", token, rn);
  EXPECT_TRUE(same.Ok());
  EXPECT_EQ(same.Body["changed"], false);
  rn["name"] = "Karel";
  rn["num"] = 12;
  const TReply renamed = Do("player/rename", token, rn);
  EXPECT_EQ(renamed.Body["call_sign"], "Karel12");
  EXPECT_EQ(renamed.Body["changed"], true);
  rn["name"] = "AIBotKarel";
  // Rename applies the same reserved-prefix rule as register.
  EXPECT_EQ(Do("player/rename", token, rn).Err(), "bad_name");
  rn["name"] = "Karel";
  rn["num"] = 120;
  // A number of 120 lies outside the two-digit range and is refused as bad_param, not as bad_name.
  EXPECT_EQ(Do("player/rename", token, rn).Err(), "bad_param");
}

TEST_P(ServiceCore, AllNumbersOfANameTaken) {
  Json b = Json::object();
  b["name"] = "Pepa";
  // Takes every number from 01 to 99 under one name, all from the same peer address.
  for (int n = 1; n <= 99; ++n) {
    b["num"] = n;
    ASSERT_TRUE(Do("player/register", "", b).Ok()) << n;
    Now += 5000;  // registrations per address are limited
  }
  b.erase("num");
  // Once all 99 are taken, a request without a number and a request for a specific number both get
  // name_full rather than num_busy.
  EXPECT_EQ(Do("player/register", "", b).Err(), "name_full");
  b["num"] = 5;
  EXPECT_EQ(Do("player/register", "", b).Err(), "name_full");
}

TEST_P(ServiceCore, LadderFindFriends) {
  const std::string me = Register(Send, "Ladder", Now);
  // A player with no games is unranked: rank 0, the starting rating, and an empty top list.
  const TReply ladder = Do("ladder", me, Json::object());
  ASSERT_TRUE(ladder.Ok());
  EXPECT_TRUE(ladder.Body["top"].empty());
  EXPECT_EQ(ladder.Body["me"]["call_sign"].get<std::string>().substr(0, 6), "Ladder");
  EXPECT_EQ(ladder.Body["me"]["rank"], 0);
  EXPECT_EQ(ladder.Body["me"]["elo"], 1200);

  Json f = Json::object();
  std::vector<std::string> others;
  for (int i = 0; i < 4; ++i) {
    const std::string t = Register(Send, "Friend" + std::to_string(i), Now);
    // Each friend's call sign is read from its own ladder answer. That request also marks the
    // friend as recently seen.
    others.push_back(Do("ladder", t, Json::object()).Body["me"]["call_sign"]);
  }
  struct TCase {
    std::string CallSign;
    const char* Route;
    const char* Err;
  };
  const std::string mine = ladder.Body["me"]["call_sign"];
  // Typed call signs are normalised: "#", spaces and letter case do not matter.
  std::string typed = others[0];
  // Inserts " # " before the last two characters. For example, Friend001 becomes Friend0 # 01,
  // which must still find the same player.
  typed.insert(typed.size() - 2, " # ");
  // The order matters. Three adds fill the cap of three, so the fourth fails with friends_full.
  // Removing one friend frees a slot for that fourth add. Find and h2h work on any player, not
  // only on friends.
  const TCase cases[] = {
      {"Nikdo#01", "friends/add", "no_player"},
      {"' OR 1=1 --", "player/find", "no_player"},
      {mine, "friends/add", "self"},
      {typed, "friends/add", ""},
      {others[1], "friends/add", ""},
      {others[2], "friends/add", ""},
      {others[3], "friends/add", "friends_full"},
      {others[2], "friends/remove", ""},
      {others[3], "friends/add", ""},
      {others[0], "player/find", ""},
      {others[0], "player/h2h", ""},
      {"Nikdo#01", "player/h2h", "no_player"},
  };
  for (const TCase& c : cases) {
    f["call_sign"] = c.CallSign;
    EXPECT_EQ(Do(c.Route, me, f).Err(), c.Err) << c.Route << " " << c.CallSign;
  }
  const TReply list = Do("friends/list", me, Json::object());
  // Three friends remain after the removal and re-add. The first listed one counts as online
  // thanks to its recent request, and no games between the two means no head-to-head wins.
  ASSERT_EQ(list.Body["friends"].size(), 3u);
  EXPECT_EQ(list.Body["friends"][0]["online"], true);
  EXPECT_EQ(list.Body["friends"][0]["h2h"]["my_wins"], 0);
  f["call_sign"] = others[0];
  const TReply found = Do("player/find", me, f);
  EXPECT_EQ(found.Body["player"]["call_sign"], others[0]);
  EXPECT_EQ(found.Body["h2h"]["their_wins"], 0);
}

TEST_P(ServiceCore, CreateAndJoinRefusals) {
  const std::string host = Register(Send, "Hostitel", Now);
  const std::string guest = Register(Send, "Host2", Now);
  const std::string third = Register(Send, "Tretí", Now);
  std::string out;
  ASSERT_TRUE(Core->AdminBotAllow("AIBotLodnik", 1150, out));
  const std::string bot = Register(Send, "AIBotLodnik", Now);
  const std::string guestSign = Do("ladder", guest, Json::object()).Body["me"]["call_sign"];
  const std::string hostSign = Do("ladder", host, Json::object()).Body["me"]["call_sign"];

  Json invite = GameBody();
  invite["invite_call_sign"] = guestSign;
  // One game invites the guest by call sign; the other is open to anyone. Both are made by the
  // same host.
  const std::string invited = Game(Do("game/create", host, invite))["code"];
  const std::string humans = Game(Do("game/create", host, GameBody()))["code"];
  Json bad = GameBody();
  bad["invite_call_sign"] = "Nikdo#99";
  EXPECT_EQ(Do("game/create", host, bad).Err(), "no_player");
  bad["invite_call_sign"] = hostSign;
  EXPECT_EQ(Do("game/create", host, bad).Err(), "self");
  bad = GameBody();
  // Mission 9 is refused, and the answer's param field names setup_json as the field at fault.
  bad["setup_json"]["mission"] = 9;
  EXPECT_EQ(Do("game/create", host, bad).Err(), "bad_param");
  EXPECT_EQ(Do("game/create", host, bad).Body["param"], "setup_json");

  struct TCase {
    std::string Token;
    std::string Code;
    const char* Field;  // changed in the join body
    const char* Err;
  };
  // The order matters. The guest's successful join starts the invited game, and that is why the
  // third player's later join to it gets not_open. An empty Field sends the join body unchanged.
  const TCase cases[] = {
      {guest, "ZZZZZZ", "", "no_game"},
      {host, humans, "", "own_game"},
      {third, invited, "", "invite_other"},
      {bot, humans, "", "bot_not_allowed"},
      {third, humans, "map_hash", "version_mismatch"},
      {third, humans, "rules", "version_mismatch"},
      {guest, invited, "", ""},
      {third, invited, "", "not_open"},
  };
  for (const TCase& c : cases) {
    Json j = GameBody();
    // A join needs no setup, so the body drops setup_json and keeps only the version fields and
    // the code.
    j.erase("setup_json");
    j["code"] = c.Code;
    if (std::string(c.Field) == "map_hash") j["map_hash"] = "missions:6:00000000:v0:11:9g";
    if (std::string(c.Field) == "rules") j["rules"] = 4243;
    EXPECT_EQ(Do("game/join", c.Token, j).Err(), c.Err) << c.Code << " " << c.Field;
  }
  // A code typed in lower case with spaces finds the game.
  Json lower = GameBody();
  // The code is matched with no regard to letter case or surrounding spaces; the third player
  // starts the open game this way.
  lower["code"] = "  " + AsciiLower(humans) + " ";
  EXPECT_TRUE(Do("game/join", third, lower).Ok());

  // At most five open games per host.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Do("game/create", guest, GameBody()).Ok());
  EXPECT_EQ(Do("game/create", guest, GameBody()).Err(), "too_many_open");
  EXPECT_EQ(Do("match", guest, GameBody()).Err(), "too_many_open");
}

TEST_P(ServiceCore, UpdateRequiredOnlyWhereAGameStarts) {
  std::string out;
  // The minimum version is set above the app_ver of 0.11.9g that GameBody sends.
  ASSERT_TRUE(Core->AdminSet("min_ver", "0.12.0", out));
  ASSERT_TRUE(Core->AdminSet("store_url_win", "https://example.invalid/win", out));
  const std::string token = Register(Send, "Stary", Now);
  // Only the three routes that can start a game refuse, and each refusal carries the minimum and
  // the store link. Join refuses with update_required before the code ABCDEF is even looked up.
  for (const char* route : {"match", "game/create", "game/join"}) {
    Json b = GameBody();
    b["code"] = "ABCDEF";
    const TReply r = Do(route, token, b);
    EXPECT_EQ(r.Err(), "update_required") << route;
    EXPECT_EQ(r.Body["min"], "0.12.0");
    EXPECT_EQ(r.Body["store_url_win"], "https://example.invalid/win");
  }
  EXPECT_TRUE(Do("ladder", token, Json::object()).Ok());
  // app/info needs no token. It reports the minimum, and it shows the bot as offline because no
  // heartbeat has been sent.
  const TReply info = Call(Send, "app/info", "", Json::object(), Now);
  EXPECT_EQ(info.Body["min"], "0.12.0");
  EXPECT_EQ(info.Body["bot"]["online"], false);
  Json newer = GameBody();
  newer["app_ver"] = "0.12.1";
  EXPECT_TRUE(Do("game/create", token, newer).Ok());
}

TEST_P(ServiceCore, PlayRefusals) {
  TScripted host, guest;
  Pair(host, guest);
  const std::string stranger = Register(Send, "Cizinec", Now);
  TGameAction act;
  std::vector<TGameAction> scratch;
  // Picks one action that is legal for the host, which moves first in a default pair.
  ASSERT_TRUE(PickRandomAction(host.State, host.Rng, act, scratch));
  struct TCase {
    std::string Token;
    Json Body;
    const char* Err;
  };
  Json noGame = Act(host, 1, 1, act);
  noGame["game_id"] = 999999;
  // The checks come in order. Only the correct act with seq 1 and turn 1 changes the game, so
  // every case before it must be refused without storing anything. Repeating the same act
  // afterwards gets bad_seq.
  const TCase cases[] = {
      {stranger, Act(host, 1, 1, act), "not_player"},
      {host.Token, noGame, "no_game"},
      {host.Token, Act(host, 2, 1, act), "bad_seq"},
      {guest.Token, Act(guest, 1, 1, act), "not_your_turn"},
      {host.Token, Act(host, 1, 2, act), "bad_turn"},
      {host.Token, Act(host, 1, 1, act), ""},
      {host.Token, Act(host, 1, 1, act), "bad_seq"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Do("game/act", c.Token, c.Body).Err(), c.Err);
  // A lost answer's retry says which number comes next.
  EXPECT_EQ(Do("game/act", host.Token, Act(host, 1, 1, act)).Body["expected"], 2);

  Json end = IdBody(host.GameId);
  end["turn"] = 1;
  // Ending the half-turn is checked like an act: the wrong side gets not_your_turn, and a turn
  // other than the current one gets bad_turn.
  EXPECT_EQ(Do("game/end", guest.Token, end).Err(), "not_your_turn");
  end["turn"] = 3;
  EXPECT_EQ(Do("game/end", host.Token, end).Err(), "bad_turn");
  Json emote = IdBody(host.GameId);
  // Emote code 10 is refused as bad_param, while 3 is accepted, and the answer returns the emote's
  // id for later polls.
  emote["code"] = 10;
  EXPECT_EQ(Do("game/emote", host.Token, emote).Err(), "bad_param");
  emote["code"] = 3;
  const TReply sent = Do("game/emote", host.Token, emote);
  ASSERT_TRUE(sent.Ok());
  // In this running, already-paired game, ready is refused with not_paired.
  EXPECT_EQ(Do("game/ready", host.Token, IdBody(host.GameId)).Err(), "not_paired");
  // The opponent's poll brings the action and the emote.
  const Json polled = Game(Do("game/poll", guest.Token, IdBody(guest.GameId)));
  ASSERT_EQ(polled["actions"].size(), 1u);
  EXPECT_EQ(polled["actions"][0]["seq"], 1);
  ASSERT_EQ(polled["emotes"].size(), 1u);
  EXPECT_EQ(polled["emotes"][0]["code"], 3);
  EXPECT_EQ(polled["my_side"], 2);
  Json since = IdBody(guest.GameId);
  since["since_seq"] = 1;
  // Passing the last seen seq and emote id returns only newer items; nothing newer exists here, so
  // both lists are empty.
  since["since_emote"] = sent.Body["id"];
  const Json later = Game(Do("game/poll", guest.Token, since));
  EXPECT_TRUE(later["actions"].empty());
  EXPECT_TRUE(later["emotes"].empty());
  EXPECT_EQ(Do("game/poll", stranger, IdBody(host.GameId)).Err(), "not_player");
}

TEST_P(ServiceCore, WholeGameMovesRatings) {
  TScripted host, guest;
  // AHostOwner 2 gives the guest owner 1, and owner 1 moves first.
  Pair(host, guest, 0, 2);  // the host commands the Pirates: the guest moves first
  const Json game = PlayWholeGame(Send, Now, host, guest);
  ASSERT_EQ(game["status"], "finished") << JsonDump(game);
  EXPECT_EQ(game["end_reason"], "win");
  const int winner = game["winner_side"];
  ASSERT_TRUE(winner == 1 || winner == 2);
  int deltas = 0;
  // Ratings are zero-sum. Only the winner's delta is positive, each new rating is 1200 plus its
  // delta, and the deltas add up to 0.
  for (const Json& s : game["sides"]) {
    ASSERT_TRUE(s.contains("elo_delta"));
    const int d = s["elo_delta"];
    EXPECT_EQ(d > 0, s["side"] == winner);
    EXPECT_EQ(s["elo"], 1200 + d);
    deltas += d;
  }
  EXPECT_EQ(deltas, 0);
  const TScripted& champ = winner == 1 ? host : guest;
  const TReply ladder = Do("ladder", champ.Token, Json::object());
  // After one game, both players appear on the top list, and the winner ranks first with one win.
  EXPECT_EQ(ladder.Body["me"]["rank"], 1);
  EXPECT_EQ(ladder.Body["me"]["wins"], 1);
  EXPECT_EQ(ladder.Body["top"].size(), 2u);
}

TEST_P(ServiceCore, RefereeVoidsIllegalActionAndWrongHash) {
  TScripted host, guest;
  Pair(host, guest);
  // A ship of the side that is not to move.
  TGameAction cheat;
  // Keeps the last unit owned by owner 2. The host commands owner 1 and is to move, so moving that
  // unit is illegal.
  for (size_t i = 0; i < host.State.Units.size(); ++i)
    if (host.State.Units[i].Owner == 2) cheat.UnitIndex = static_cast<int>(i);
  cheat.Kind = akMove;
  // The referee refuses the act with illegal and also voids the game. The poll shows no stored
  // action, and later acts get not_running.
  const TReply refused = Do("game/act", host.Token, Act(host, 1, 1, cheat));
  EXPECT_EQ(refused.Err(), "illegal");
  Json game = Game(Do("game/poll", guest.Token, IdBody(guest.GameId)));
  EXPECT_EQ(game["status"], "void");
  EXPECT_EQ(game["end_reason"], "illegal");
  EXPECT_TRUE(game["actions"].empty());
  EXPECT_EQ(Do("game/act", host.Token, Act(host, 1, 1, cheat)).Err(), "not_running");

  TScripted h2, g2;
  Pair(h2, g2);
  TGameAction act;
  std::vector<TGameAction> scratch;
  ASSERT_TRUE(PickRandomAction(h2.State, h2.Rng, act, scratch));
  ASSERT_TRUE(Do("game/act", h2.Token, Act(h2, 1, 1, act)).Ok());
  Json end = IdBody(h2.GameId);
  end["turn"] = 1;
  // h2.State was not advanced by the accepted action, so this hash differs from the referee's
  // state. The game is voided as a desync.
  end["hash"] = StateHash(h2.State);  // the state before the action: not the referee's
  game = Game(Do("game/end", h2.Token, end));
  EXPECT_EQ(game["status"], "void");
  EXPECT_EQ(game["end_reason"], "desync");
}

TEST_P(ServiceCore, ReportsFinishOrVoid) {
  struct TCase {
    int Flags1, Result1, Flags2, Result2;
    const char* Status;
    const char* Reason;
  };
  // Nobody has won on the board yet, so the referee has no verdict of its own.
  const TCase cases[] = {
      {1, 0, 0, 0, "void", "illegal"},
      {2, 0, 0, 0, "void", "desync"},
      {0, 2, 0, 2, "finished", "win"},
      {0, 1, 0, 2, "void", "dispute"},
  };
  for (const TCase& c : cases) {
    TScripted host, guest;
    Pair(host, guest);
    Json r = IdBody(host.GameId);
    r["flags"] = c.Flags1;
    r["result"] = c.Result1;
    Json game = Game(Do("game/report", host.Token, r));
    // A claim with no flags keeps the game running and records it, until the other side's report
    // decides.
    if (c.Flags1 == 0) {
      EXPECT_EQ(game["status"], "running");  // a claim waits for the other side
      EXPECT_EQ(game["claim"], c.Result1);
      r["flags"] = c.Flags2;
      r["result"] = c.Result2;
      game = Game(Do("game/report", guest.Token, r));
    }
    EXPECT_EQ(game["status"], c.Status) << c.Reason;
    EXPECT_EQ(game["end_reason"], c.Reason);
    // Whatever the outcome, the game has ended, so any further report is refused.
    EXPECT_EQ(Do("game/report", guest.Token, r).Err(), "not_running");
  }
}

TEST_P(ServiceCore, LeaveCancelsOrResigns) {
  const std::string host = Register(Send, "Odchod", Now);
  const Json open = Game(Do("game/create", host, GameBody()));
  // Leaving an open game that nobody has joined cancels it.
  const TReply left = Do("game/leave", host, IdBody(open["game_id"]));
  EXPECT_EQ(left.Body["cancelled"], true);
  EXPECT_EQ(Game(left)["status"], "void");
  EXPECT_EQ(Game(left)["end_reason"], "cancelled");

  TScripted h, g;
  Pair(h, g);
  // Leaving a running game is a resignation, so the other seat wins; here the guest leaves and
  // seat 1 wins.
  const Json resigned = Game(Do("game/leave", g.Token, IdBody(g.GameId)));
  EXPECT_EQ(resigned["status"], "finished");
  EXPECT_EQ(resigned["end_reason"], "resign");
  EXPECT_EQ(resigned["winner_side"], 1);
}

TEST_P(ServiceCore, MissedHalfTurnsPassAndTimeOut) {
  TScripted host, guest;
  Pair(host, guest);
  // Within the grace the half-turn still belongs to the host.
  Now += 64000;
  Json game = Game(Do("game/poll", guest.Token, IdBody(guest.GameId)));
  EXPECT_EQ(game["turn"], 1);
  Now += 2000;
  game = Game(Do("game/poll", guest.Token, IdBody(guest.GameId)));
  EXPECT_EQ(game["turn"], 2);
  EXPECT_EQ(game["side_to_move"], 2);
  EXPECT_EQ(game["sides"][0]["missed"], 1);
  TGameAction act;
  std::vector<TGameAction> scratch;
  ASSERT_TRUE(PickRandomAction(host.State, host.Rng, act, scratch));
  // The missed half-turn's own acts and end now get deadline.
  EXPECT_EQ(Do("game/act", host.Token, Act(host, 1, 1, act)).Err(), "deadline");
  Json end = IdBody(host.GameId);
  end["turn"] = 1;
  EXPECT_EQ(Do("game/end", host.Token, end).Err(), "deadline");
  // The guest ends its half-turn; then the host misses again: two in a row lose on time,
  // and the sweeper finds it without any request.
  host.State.EndTurn();
  end = IdBody(guest.GameId);
  end["turn"] = 2;
  end["hash"] = StateHash(host.State);
  ASSERT_TRUE(Do("game/end", guest.Token, end).Ok());
  Now += 66000;
  // A second miss in a row loses on time. Sweep applies this without any request, and the guest's
  // poll only reads the result.
  Core->Sweep(Now);
  game = Game(Do("game/poll", guest.Token, IdBody(guest.GameId)));
  EXPECT_EQ(game["status"], "finished");
  EXPECT_EQ(game["end_reason"], "timeout");
  EXPECT_EQ(game["winner_side"], 2);
  EXPECT_EQ(game["sides"][0]["missed"], 2);
  EXPECT_EQ(game["miss_limit"], 2);
}

TEST_P(ServiceCore, OpenGamesOfAGoneHostAreCancelled) {
  const std::string host = Register(Send, "Zmizely", Now);
  const Json open = Game(Do("game/create", host, GameBody()));
  // A sweep 30 s after creation leaves the open game alone. The poll that follows counts as the
  // host being seen again.
  Now += 30000;
  Core->Sweep(Now);
  EXPECT_EQ(Game(Do("game/poll", host, IdBody(open["game_id"])))["status"], "open");
  // This sweep comes 61 s after that poll, with no request in between, so the gone host's open
  // game is cancelled.
  Now += 61000;
  Core->Sweep(Now);
  // The sweep came before this poll refreshed the host's presence.
  EXPECT_EQ(Game(Do("game/poll", host, IdBody(open["game_id"])))["status"], "void");
}

TEST_P(ServiceCore, MatchJoinsTheOldestCompatibleGame) {
  const std::string a = Register(Send, "Prvni", Now);
  const std::string b = Register(Send, "Druhy", Now);
  const std::string c = Register(Send, "Treti", Now);
  // With nothing to join, match opens a game of its own, marked as one a bot may take.
  const TReply first = Do("match", a, GameBody());
  EXPECT_EQ(first.Body["matched"], false);
  EXPECT_EQ(Game(first)["status"], "open");
  EXPECT_EQ(Game(first)["bot_ok"], true);
  // A repeated call gives the same game back.
  EXPECT_EQ(Game(Do("match", a, GameBody()))["game_id"], Game(first)["game_id"]);
  // Another version does not pair with it.
  Json other = GameBody();
  other["map_hash"] = "missions:6:ABCDEF01:v0:12:0";
  // A different map_hash never pairs, so the second player gets a game of its own.
  EXPECT_NE(Game(Do("match", b, other))["game_id"], Game(first)["game_id"]);
  // The third player joins the first player's game, the oldest compatible one, and takes seat 2.
  const TReply paired = Do("match", c, GameBody());
  EXPECT_EQ(paired.Body["matched"], true);
  EXPECT_EQ(Game(paired)["game_id"], Game(first)["game_id"]);
  EXPECT_EQ(Game(paired)["status"], "running");
  EXPECT_EQ(Game(paired)["my_side"], 2);
}

TEST_P(ServiceCore, MatchPairsEachGameOnceUnderThreads) {
  constexpr int kPlayers = 16;
  std::vector<std::string> tokens;
  for (int i = 0; i < kPlayers; ++i)
    tokens.push_back(
        Register(Send, "Vlakno" + std::to_string(i), Now, "10.0.0." + std::to_string(i)));
  std::vector<std::int64_t> games(kPlayers);
  std::vector<std::thread> threads;
  // All 16 match calls run at once with the same Now, and each thread writes only its own slot of
  // games.
  for (int i = 0; i < kPlayers; ++i)
    threads.emplace_back([&, i] {
      games[static_cast<size_t>(i)] =
          Game(Call(Send, "match", tokens[static_cast<size_t>(i)], GameBody(), Now))["game_id"];
    });
  for (std::thread& t : threads) t.join();
  std::map<std::int64_t, int> seats;
  for (std::int64_t g : games) ++seats[g];
  // Exactly 8 games with two players each. A game handed to three players, or a player left alone,
  // fails this check.
  EXPECT_EQ(seats.size(), size_t(kPlayers / 2));
  for (const auto& [game, n] : seats) EXPECT_EQ(n, 2) << game;
}

TEST_P(ServiceCore, LobbyInboxAndMyGames) {
  const std::string host = Register(Send, "Lobby", Now);
  const std::string viewer = Register(Send, "Divak", Now);
  const std::string viewerSign = Do("ladder", viewer, Json::object()).Body["me"]["call_sign"];
  Json pub = GameBody();
  // The public game allows bots. The invited game, and the Pair game between two other players,
  // must not appear in the viewer's lobby.
  pub["is_public"] = true;
  pub["bot_ok"] = true;
  ASSERT_TRUE(Do("game/create", host, pub).Ok());
  Json inv = GameBody();
  inv["invite_call_sign"] = viewerSign;
  const Json invited = Game(Do("game/create", host, inv));
  TScripted h, g;
  Pair(h, g);

  Json lb = Json::object();
  lb["rules"] = 4242;
  // The lobby is filtered by rules: 4242 shows the public game, and rules 1 shows nothing. It also
  // counts the running private game, and it never lists the caller's own games.
  const TReply lobby = Do("lobby", viewer, lb);
  ASSERT_EQ(lobby.Body["games"].size(), 1u);  // the public one; not invitations
  EXPECT_EQ(lobby.Body["games"][0]["bot_ok"], true);
  EXPECT_EQ(lobby.Body["games"][0]["setup_json"]["mission"], 0);
  EXPECT_EQ(lobby.Body["private_running"], 1);
  EXPECT_EQ(lobby.Body["bot"]["count"], 0);
  EXPECT_TRUE(Do("lobby", host, lb).Body["games"].empty());  // not the caller's own
  lb["rules"] = 1;
  EXPECT_TRUE(Do("lobby", viewer, lb).Body["games"].empty());

  // Invitations appear only in the invitee's inbox, with the inviter's rating attached.
  const TReply inbox = Do("inbox", viewer, Json::object());
  ASSERT_EQ(inbox.Body["invites"].size(), 1u);
  EXPECT_EQ(inbox.Body["invites"][0]["code"], invited["code"]);
  EXPECT_EQ(inbox.Body["invites"][0]["from"]["elo"], 1200);
  // The guest's inbox lists its running game, and my_turn is false because the host moves first.
  const TReply hostInbox = Do("inbox", g.Token, Json::object());
  ASSERT_EQ(hostInbox.Body["games"].size(), 1u);
  EXPECT_EQ(hostInbox.Body["games"][0]["my_turn"], false);
  const TReply mine = Do("game/mygames", host, Json::object());
  // The host's games are the public one and the invited one; the Pair game belongs to two other
  // players.
  EXPECT_EQ(mine.Body["games"].size(), 2u);
}

TEST_P(ServiceCore, BotsReportForDuty) {
  const std::string human = Register(Send, "Clovek", Now);
  Json hb = Json::object();
  hb["app"] = "kel";
  hb["instance"] = 1;
  hb["wait_s"] = 20;
  hb["levels"] = "1";
  // A heartbeat from a player who has not been marked as a bot is refused with not_bot.
  EXPECT_EQ(Do("bot/heartbeat", human, hb).Err(), "not_bot");
  std::string out;
  const std::string bot = Register(Send, "Robot", Now);
  const std::string botSign = Do("ladder", bot, Json::object()).Body["me"]["call_sign"];
  // Marking a player as a bot by call sign fixes its rating at 1600.
  ASSERT_TRUE(Core->AdminBotMark(botSign, 1600, out)) << out;
  // The heartbeat puts the bot online, echoes its wait, and counts one bot instance.
  const TReply beat = Do("bot/heartbeat", bot, hb);
  ASSERT_TRUE(beat.Ok());
  EXPECT_EQ(beat.Body["bot"]["online"], true);
  EXPECT_EQ(beat.Body["bot"]["wait_s"], 20);
  EXPECT_EQ(beat.Body["bot"]["count"], 1);
  // After 91 s with no heartbeat, the bot shows as offline, yet its fixed rating stays.
  Now += 91000;
  EXPECT_EQ(Do("lobby", human, Json::object()).Body["bot"]["online"], false);
  EXPECT_EQ(Do("ladder", bot, Json::object()).Body["me"]["elo"], 1600);
}

TEST_P(ServiceCore, Replays) {
  const std::string me = Register(Send, "Zaznam", Now);
  const std::string other = Register(Send, "Jiny", Now);
  Json up = Json::object();
  up["app"] = "kel";
  up["title"] = "Mise 1\n · výhra";
  up["data"] = std::string(24001, 'A');
  // The data limit is 24000 characters: one more is refused with too_large, and exactly 24000 is
  // stored.
  EXPECT_EQ(Do("replay/upload", me, up).Err(), "too_large");
  up["data"] = std::string(24000, 'A');
  const TReply stored = Do("replay/upload", me, up);
  ASSERT_TRUE(stored.Ok());
  const std::string code = stored.Body["code"];
  ASSERT_EQ(code.size(), 6u);
  // Replay codes are six characters of capitals and digits.
  EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
  Json get = Json::object();
  get["code"] = " " + AsciiLower(code) + " ";
  // Any player can fetch a replay by its code, typed in any letter case and with spaces around it.
  const TReply got = Do("replay/get", other, get);
  ASSERT_TRUE(got.Ok());
  EXPECT_EQ(got.Body["replay"]["data"].get<std::string>().size(), 24000u);
  // The newline in the title becomes a space, so the space already in front of it leaves two
  // spaces.
  EXPECT_EQ(got.Body["replay"]["title"], "Mise 1  · výhra");
  get["code"] = "QQQQQQ";
  EXPECT_EQ(Do("replay/get", other, get).Err(), "no_replay");
  EXPECT_EQ(Do("replay/mine", me, Json::object()).Body["replays"].size(), 1u);
  EXPECT_TRUE(Do("replay/mine", other, Json::object()).Body["replays"].empty());
  // After 31 days, the replay can no longer be fetched.
  Now += 31LL * 86400000;
  get["code"] = code;
  EXPECT_EQ(Do("replay/get", other, get).Err(), "no_replay");
}

TEST_P(ServiceCore, HostileBodiesChangeNothing) {
  const std::string token = Register(Send, "Odolny", Now);
  TScripted host, guest;
  Pair(host, guest);
  struct TCase {
    const char* Route;
    std::string Body;
    const char* Err;
  };
  // Each body fails on type or size and must give a 4xx answer. The game_id cases cover a string,
  // an array, a number too large to be an integer and 2^64-1. The join with a quote-filled code
  // reaches the lookup and gets no_game.
  const TCase cases[] = {
      {"game/act", "{\"game_id\":\"x\",\"seq\":1,\"turn\":1}", "bad_param"},
      {"game/act", "{\"game_id\":[1],\"seq\":1,\"turn\":1}", "bad_param"},
      {"game/act", "{\"game_id\":1e300,\"seq\":1,\"turn\":1}", "bad_param"},
      {"game/act", "{\"game_id\":18446744073709551615,\"seq\":1,\"turn\":1}", "bad_param"},
      {"game/poll", "{\"game_id\":\"1; DELETE FROM games\"}", "bad_param"},
      {"game/join", "{\"proto\":1,\"rules\":4242,\"map_hash\":\"x\",\"code\":\"' OR ''='\"}",
       "no_game"},
      {"player/find", "{\"call_sign\":{\"$ne\":1}}", "bad_param"},
      {"friends/add", "{\"call_sign\":\"" + std::string(5000, 'x') + "\"}", "bad_param"},
      {"game/create", "{\"proto\":1,\"rules\":1,\"map_hash\":\"m\",\"setup_json\":\"{}\"}",
       "bad_param"},
      {"replay/upload", "{\"title\":1,\"data\":\"x\"}", "bad_param"},
      {"game/emote", "{\"game_id\":1,\"code\":true}", "bad_param"},
  };
  for (const TCase& c : cases) {
    TRequest r;
    r.Route = c.Route;
    // The act cases use a real player's token, so the refusal comes from the body rather than from
    // not_player.
    r.Token = c.Route == std::string("game/act") ? host.Token : token;
    r.Body = c.Body;
    r.NowMs = Now;
    const TAnswer a = Core->Handle(r);
    EXPECT_EQ(JsonParse(a.Body).value("err", std::string()), c.Err) << c.Body.substr(0, 60);
    EXPECT_GE(a.Status, 400);
    EXPECT_LT(a.Status, 500);
  }
  // None of these bodies may touch the paired game: it stays running and has no actions.
  const Json game = Game(Do("game/poll", host.Token, IdBody(host.GameId)));
  EXPECT_EQ(game["status"], "running");
  EXPECT_TRUE(game["actions"].empty());
}

TEST_P(ServiceCore, RateLimited) {
  const std::string token = Register(Send, "Spamer", Now);
  int limited = 0, retry = 0;
  // Up to 100 ladder calls go out at the same Now; the loop stops at the first rate_limited
  // answer.
  for (int i = 0; i < 100 && !limited; ++i) {
    const TReply r = Do("ladder", token, Json::object());
    if (r.Err() == "rate_limited") {
      limited = r.Status;
      retry = r.Body["retry_after"];
    }
  }
  // The limit answers with status 429 and a retry_after of 1 to 5 seconds. One second later the
  // same call succeeds again.
  EXPECT_EQ(limited, 429);
  EXPECT_GE(retry, 1);
  EXPECT_LE(retry, 5);
  Now += 1000;
  EXPECT_TRUE(Do("ladder", token, Json::object()).Ok());
}

}  // namespace
}  // namespace kel::test
