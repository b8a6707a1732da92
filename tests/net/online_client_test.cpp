// The online client against a scripted answerer: what each request sends, how every kind
// of answer reads (the service's and ones it never gives), the endpoint guards, and the
// call-sign and code texts.
#include <gtest/gtest.h>

#include "net/net_settings.h"
#include "net/online_fixtures.h"
#include "net_fixtures.h"

namespace kel::test {
namespace {

// A full game answer with mixed value types. The second side's elo and last_hash arrive as
// strings, while turn seconds, first side and miss limit are absent, so AGameAnswerFillsItsRecords
// sees their defaults of 60, 1 and 2.
const char* const kGame =
    R"({"ok":true,"server_now":"2026-12-13T12:00:00Z","matched":true,"game":{"game_id":7,)"
    R"("code":"ABC123","status":"running","turn":3,"side_to_move":2,"my_side":1,)"
    R"("deadline":"2026-12-13T12:01:00Z","sides":[{"side":1,"call_sign":"Ada07","elo":1210},)"
    R"({"side":2,"call_sign":"Bob11","elo":"1190","last_hash":"-5","last_turn_hash":2}],)"
    R"("actions":[{"seq":1,"turn":1,"side":1,"data":{"k":1}}]}})";

// Each case scripts one HTTP answer, polls, and checks Ok, the error kind, the message and the
// HTTP status passed through. ok counts as true whether it is true, 1 or the string "1", and a
// missing ok fails. Success also needs game to be an object. A body that is not a JSON object, is
// nested too deeply or exceeds kOnlineMaxAnswerBytes fails with a message naming the status. A
// non-JSON 502 maps to oeServer, other statuses to oeUnknown, and an unrecognised err becomes
// oeUnknown but keeps its msg.
TEST(OnlineClient, AnswersReadIntoResults) {
  GuardLoopback();
  struct TCase {
    const char* Name;
    int Status;
    std::string Body;
    bool Ok;
    TOnlineErr Err;
    std::string Msg;
  };
  // The padding alone equals kOnlineMaxAnswerBytes, so the whole body is just over the limit.
  const std::string huge =
      "{\"ok\":true,\"pad\":\"" + std::string(kOnlineMaxAnswerBytes, 'x') + "\"}";
  const TCase cases[] = {
      {"a game", 200, kGame, true, oeNone, ""},
      {"ok as the string 1", 200, R"({"ok":"1","game":{"game_id":1}})", true, oeNone, ""},
      {"ok as 1", 200, R"({"ok":1,"game":{"game_id":1}})", true, oeNone, ""},
      {"ok missing", 200, R"({"game":{"game_id":1}})", false, oeUnknown, ""},
      {"no game", 200, R"({"ok":true})", false, oeUnknown, "chybí game"},
      {"game not an object", 200, R"({"ok":true,"game":[1]})", false, oeUnknown, "chybí game"},
      {"false without err", 400, R"({"ok":false})", false, oeUnknown, ""},
      {"unknown err", 409, R"({"ok":false,"err":"flux","msg":"m"})", false, oeUnknown, "m"},
      {"known err", 404, R"({"ok":false,"err":"no_game","msg":"pryč"})", false, oeNoGame, "pryč"},
      {"refused by the rules", 409, R"({"ok":false,"err":"illegal"})", false, oeIllegal, ""},
      {"502 HTML", 502, "<html>Bad Gateway</html>", false, oeServer, "HTTP 502 bez JSON"},
      {"404 text", 404, "nope", false, oeUnknown, "HTTP 404 bez JSON"},
      {"empty 200", 200, "", false, oeUnknown, "HTTP 200 bez JSON"},
      {"invalid JSON", 200, R"({"ok":true,"game":{"game_id":1})", false, oeUnknown,
       "HTTP 200 bez JSON"},
      {"a JSON array", 200, "[1,2]", false, oeUnknown, "HTTP 200 bez JSON"},
      {"too deep", 200, std::string(200, '[') + std::string(200, ']'), false, oeUnknown,
       "HTTP 200 bez JSON"},
      {"huge body", 200, huge, false, oeUnknown, "HTTP 200: odpověď je příliš velká"},
  };
  for (const TCase& c : cases) {
    auto http = std::make_shared<TScriptedHttp>();
    http->Answer(c.Status, c.Body);
    auto client = ScriptedClient(http);
    TOnlineGame g;
    const TOnlineResult r = client->Poll(7, 0, 0, g);
    EXPECT_EQ(r.Ok, c.Ok) << c.Name;
    EXPECT_EQ(r.Err, c.Err) << c.Name;
    EXPECT_EQ(r.Msg, c.Msg) << c.Name;
    EXPECT_EQ(r.Http, c.Status) << c.Name;
    // Whatever its message, every unknown-kind result shows the same generic text to the player.
    if (c.Err == oeUnknown) {
      EXPECT_EQ(OnlineResultText(r), "Server odmítl požadavek.") << c.Name;
    }
  }
}

// OnlineInt reads numbers, numeric strings and booleans, truncating 3.9 to 3 and clamping a value
// beyond 64 bits to INT64_MAX. Null, missing keys and non-numeric strings give the supplied
// default.
TEST(OnlineClient, ValuesAreReadLeniently) {
  const Json o = JsonParse(
      R"({"i":"42","j":true,"k":3.9,"s":"x1","n":null,"b1":"TRUE","b2":"1","b3":0,"b4":"yes",)"
      R"("obj":{"a":1},"big":18446744073709551615,"neg":"-7","d1":"2026-12-13T12:00:00Z",)"
      R"("d2":"2026-12-13 12:00","d3":"2026-12-13T12:00:00+01:00","d4":"2026-13-13T12:00:00Z"})");
  EXPECT_EQ(OnlineInt(o, "i"), 42);
  EXPECT_EQ(OnlineInt(o, "j"), 1);
  EXPECT_EQ(OnlineInt(o, "k"), 3);
  EXPECT_EQ(OnlineInt(o, "s", 9), 9);
  EXPECT_EQ(OnlineInt(o, "n", 9), 9);
  EXPECT_EQ(OnlineInt(o, "missing", 9), 9);
  EXPECT_EQ(OnlineInt(o, "big"), INT64_MAX);
  // The 32-bit reader clamps the same oversized value to INT32_MAX instead of wrapping.
  EXPECT_EQ(OnlineInt32(o, "big"), INT32_MAX);
  EXPECT_EQ(OnlineInt(o, "neg"), -7);
  // OnlineBool accepts "TRUE" and "1" as true and treats 0 and "yes" as false, while null keeps
  // the default.
  EXPECT_TRUE(OnlineBool(o, "b1"));
  EXPECT_TRUE(OnlineBool(o, "b2"));
  EXPECT_FALSE(OnlineBool(o, "b3", true));
  EXPECT_FALSE(OnlineBool(o, "b4", true));
  EXPECT_TRUE(OnlineBool(o, "n", true));
  // An object comes back as compact JSON text, a number as its digits, and null as an empty
  // string.
  EXPECT_EQ(OnlineStr(o, "obj"), R"({"a":1})");
  EXPECT_EQ(OnlineStr(o, "i"), "42");
  EXPECT_EQ(OnlineStr(o, "n"), "");
  // 2026-12-13 is day 46369 after 1899-12-30.
  EXPECT_DOUBLE_EQ(OnlineDate(OnlineStr(o, "d1")), 46369.5);
  EXPECT_EQ(OnlineDate(OnlineStr(o, "d2")), 0) << "18 characters: a date without seconds";
  // The +01:00 offset is taken off, giving a value one hour (1/24 of a day) earlier. An impossible
  // month yields 0, just like the date without seconds.
  EXPECT_DOUBLE_EQ(OnlineDate(OnlineStr(o, "d3")), 46369.5 - 1.0 / 24);
  EXPECT_EQ(OnlineDate(OnlineStr(o, "d4")), 0);
}

// Poll fills the game record. A side is looked up by its number, and a side missing from the
// answer gives a record whose Side is 0. Numeric strings are read as numbers, absent fields take
// defaults (no last hash, LastSeenS -1), and action data is kept as JSON text.
TEST(OnlineClient, AGameAnswerFillsItsRecords) {
  auto http = std::make_shared<TScriptedHttp>();
  http->Answer(200, kGame);
  auto client = ScriptedClient(http);
  TOnlineGame g;
  ASSERT_TRUE(client->Poll(7, 0, 0, g).Ok);
  EXPECT_EQ(g.GameId, 7);
  EXPECT_TRUE(g.Matched);
  EXPECT_EQ(g.SideRec(2).Elo, 1190);
  EXPECT_TRUE(g.SideRec(2).HasLastHash);
  EXPECT_EQ(g.SideRec(2).LastHash, -5);
  EXPECT_FALSE(g.SideRec(1).HasLastHash);
  EXPECT_EQ(g.SideRec(1).LastSeenS, -1);
  EXPECT_EQ(g.SideRec(3).Side, 0);
  EXPECT_EQ(g.FirstSide, 1);
  EXPECT_EQ(g.TurnSeconds, 60);
  EXPECT_EQ(g.MissLimit, 2);
  ASSERT_EQ(g.Actions.size(), 1u);
  EXPECT_EQ(g.Actions[0].Data, R"({"k":1})");
  // Dates are counted in days, so the difference times 86400 gives seconds: the deadline lies 60
  // seconds after the server's clock.
  EXPECT_NEAR((g.Deadline - client->LastServerNow) * 86400, 60, 1e-3);
}

// The three scripted answers are used in order by the three calls below.
TEST(OnlineClient, HostileFieldsStayInTheirBounds) {
  auto http = std::make_shared<TScriptedHttp>();
  http->Answer(429, R"({"ok":false,"err":"rate_limited","retry_after":86400,)"
                    R"("store_url_win":"http://evil.example/x","free":"x"})");
  http->Answer(200, R"({"ok":true,"game":{"game_id":"-3","sides":[{"side":9},{"side":"2"}],)"
                    R"("actions":"many","emotes":[1,2,{"id":"4"}]}})");
  http->Answer(200, R"({"ok":true,"min":"0.12","store_url_android":"https://s.example/a",)"
                    R"x("store_url_win":"javascript:alert(1)","bot":{"online":1,"wait_s":"12"}})x");
  auto client = ScriptedClient(http);
  TOnlineGame g;
  TOnlineResult r = client->Poll(1, 0, 0, g);
  // retry_after is capped at kOnlineMaxRetryAfterS, a plain-http store link is dropped, and a
  // non-numeric free reads as 0.
  EXPECT_EQ(r.Err, oeRateLimited);
  EXPECT_EQ(r.RetryAfter, kOnlineMaxRetryAfterS);
  EXPECT_EQ(r.StoreWin, "");
  EXPECT_EQ(r.FreeNum, 0);
  r = client->Poll(1, 0, 0, g);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(g.GameId, -3) << "kept as read; the transport ignores ids that are not positive";
  // Side "2" given as a string is stored as side 2. Actions that are not an array leave the list
  // empty, and all three emote entries are kept, the last taking its id from a string.
  EXPECT_EQ(g.SideRec(2).Side, 2);
  EXPECT_TRUE(g.Actions.empty());
  ASSERT_EQ(g.Emotes.size(), 3u);
  EXPECT_EQ(g.Emotes[2].Id, 4);
  r = client->AppInfo();
  EXPECT_EQ(r.MinVer, "0.12");
  EXPECT_EQ(r.StoreAndroid, "https://s.example/a");
  // Only the https link survives; the javascript: link is dropped, and the bot's wait_s is read
  // from a string.
  EXPECT_EQ(r.StoreWin, "");
  EXPECT_TRUE(client->LastBot.Known);
  EXPECT_EQ(client->LastBot.WaitS, 12);
}

TEST(OnlineClient, RequestsCarryTheirFieldsInOrder) {
  GuardLoopback();
  auto http = std::make_shared<TScriptedHttp>();
  http->Answer(200, kGame);
  // RepeatLast makes every request get kGame, so all seven calls below succeed and are recorded.
  http->RepeatLast = true;
  auto client = ScriptedClient(http);
  std::vector<std::string> log;
  client->OnLog = [&log](const std::string& l) { log.push_back(l); };
  TOnlineGame g;
  Json setup = Json::object();
  setup["mission"] = 2;
  Json side = Json::object();
  side["name"] = "Ada#07";
  // These two match calls show the optional fields: turn_seconds and first_side are sent only when
  // nonzero, and side_json only when the object is not empty. An empty setup is still sent as {}.
  client->Match(1, 4242, "M", setup, 0, 0, side, g);
  client->Match(1, 4242, "M", Json::object(), 90, 2, Json::object(), g);
  client->CreateGameEx(1, 4242, "M", setup, 60, 1, true, true, "Bob11", side, g);
  client->EndTurn(7, 3, -1, 0, 2, g);
  TOnlineReplay rep;
  // The replay code is trimmed and upper-cased before it is sent.
  client->ReplayGet("  k7qx2m ", rep);
  std::int64_t id = 0;
  std::string cs, token;
  std::int32_t elo = 0;
  // Register sends num only when it is nonzero, and neither registration carries a token.
  client->Register("Ada", 0, id, cs, token, elo);
  client->Register("Ada", 7, id, cs, token, elo);
  const struct {
    const char* Route;
    const char* Body;
    bool Token;
  } want[] = {
      {"match",
       R"({"app":"kel","proto":1,"rules":4242,"map_hash":"M","setup_json":{"mission":2},)"
       R"("side_json":{"name":"Ada#07"},"app_ver":"0.11.9g"})",
       true},
      {"match",
       R"({"app":"kel","proto":1,"rules":4242,"map_hash":"M","setup_json":{},)"
       R"("turn_seconds":90,"first_side":2,"app_ver":"0.11.9g"})",
       true},
      {"game/create",
       R"({"app":"kel","proto":1,"rules":4242,"map_hash":"M","setup_json":{"mission":2},)"
       R"("turn_seconds":60,"first_side":1,"is_public":true,"bot_ok":true,)"
       R"("invite_call_sign":"Bob11","side_json":{"name":"Ada#07"},"app_ver":"0.11.9g"})",
       true},
      {"game/end", R"({"game_id":7,"turn":3,"hash":-1,"flags":0,"result":2})", true},
      {"replay/get", R"({"app":"kel","code":"K7QX2M"})", true},
      {"player/register", R"({"app":"kel","name":"Ada"})", false},
      {"player/register", R"({"app":"kel","name":"Ada","num":7})", false},
  };
  // Each request must match its route, its body with fields in exactly this order, and its token.
  // Every request uses a 5000 ms connect timeout and a 10000 ms total timeout.
  ASSERT_EQ(http->Requests.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(http->Route(i), want[i].Route);
    EXPECT_EQ(http->Requests[i].Body, want[i].Body) << want[i].Route;
    EXPECT_EQ(http->Requests[i].Token, want[i].Token ? "T0KEN" : "") << want[i].Route;
    EXPECT_EQ(http->Requests[i].ConnectTimeoutMs, 5000);
    EXPECT_EQ(http->Requests[i].TimeoutMs, 10000);
  }
  // No log line may contain the token. The first line reports the route, the outcome and the
  // answer size in bytes.
  for (const std::string& l : log) EXPECT_EQ(l.find("T0KEN"), std::string::npos) << l;
  EXPECT_EQ(log[0], "match -> ok (" + std::to_string(std::string(kGame).size()) + " B)");
}

// The endpoint URL is checked before anything is sent. Loopback hosts may use plain http, while
// other hosts need https because a token would otherwise travel in the clear. The loopback guard
// refuses any non-loopback host, and the last three malformed or disguised URLs are refused
// outright. A refused request never reaches the scripted HTTP and reports oeNetwork with
// kOnlineRefusedLocally, with a text that omits the token.
TEST(OnlineClient, EndpointGuardsRefuseBeforeSending) {
  struct TCase {
    const char* Url;
    bool Guard;
    bool Sent;  // a token route
  };
  const TCase cases[] = {
      {"http://127.0.0.1:19850/?r=", true, true},
      {"http://[::1]:19850/?r=", true, true},
      {"http://localhost:19850/?r=", true, true},
      {"http://game.example.org/?r=", false, false},  // a token in the clear
      {"https://game.example.org/?r=", false, true},
      {"https://game.example.org/?r=", true, false},  // the loopback guard
      {"http://user@127.0.0.1.example.org/?r=", false, false},
      {"ftp://127.0.0.1/?r=", false, false},
      {"127.0.0.1:19850/?r=", false, false},
  };
  for (const TCase& c : cases) {
    if (c.Guard)
      GuardLoopback();
    else
      unsetenv("KEL_NET_LOOPBACK_ONLY");
    auto http = std::make_shared<TScriptedHttp>();
    http->Answer(200, R"({"ok":true})");
    TOnlineClient client("kel", c.Url, http);
    client.Token = "T0KEN";
    const TOnlineResult r = client.FriendAdd("Bob11");
    EXPECT_EQ(http->Requests.size(), c.Sent ? 1u : 0u) << c.Url;
    if (!c.Sent) {
      EXPECT_EQ(r.Err, oeNetwork) << c.Url;
      EXPECT_EQ(r.ErrCode, kOnlineRefusedLocally) << c.Url;
      EXPECT_FALSE(OnlineResultText(r).empty());
      EXPECT_EQ(OnlineResultText(r).find("T0KEN"), std::string::npos);
    }
  }
  // The guard is set again so later tests in this process stay on this machine.
  GuardLoopback();
}

// OnlineUrlFromEnv trims the variable and falls back to DefaultOnlineUrl when it is unset or
// blank. UrlHost returns the host in lowercase, without port or path.
TEST(OnlineClient, TheEndpointIsASetting) {
  unsetenv("KEL_ONLINE_URL");
  EXPECT_EQ(OnlineUrlFromEnv(), DefaultOnlineUrl());
  setenv("KEL_ONLINE_URL", " http://127.0.0.1:4000/?r= ", 1);
  EXPECT_EQ(OnlineUrlFromEnv(), "http://127.0.0.1:4000/?r=");
  setenv("KEL_ONLINE_URL", "  ", 1);
  EXPECT_EQ(OnlineUrlFromEnv(), DefaultOnlineUrl());
  unsetenv("KEL_ONLINE_URL");
  for (const char* url : {"http://[::1]:1/?r=", "https://A.example:8/x?r=", "http://u@h/?r="})
    EXPECT_FALSE(UrlHost(url).empty()) << url;
  EXPECT_EQ(UrlHost("https://A.example:8/x?r="), "a.example");
}

TEST(OnlineClient, NoAnswerIsANetworkFailure) {
  GuardLoopback();
  // A real refused connection: nothing listens on the discard port of 127.0.0.1.
  TOnlineClient real("kel", "http://127.0.0.1:9/?r=");
  TOnlineResult r = real.AppInfo();
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Err, oeNetwork);
  EXPECT_EQ(r.Http, 0);
  // A refused connection leaves Http at 0, which gets the connection-check text rather than the
  // generic refusal.
  EXPECT_EQ(OnlineResultText(r), "Server neodpovídá — zkontroluj připojení k internetu.");
}

// Each input goes through four functions. FormatCallSign puts '#' before two trailing digits only
// when letters directly precede them. NormalizeCallSign removes '#' and whitespace.
// CleanOnlineName also drops punctuation and emoji and cuts the result to 16 characters.
// ExtractGameCode picks out a six-character alphanumeric word in upper case, so "Honza07" and
// seven letters give nothing.
TEST(OnlineTexts, CallSignsAndCodes) {
  struct TCase {
    const char* In;
    const char* Formatted;
    const char* Normalized;
    const char* Cleaned;
    const char* Code;
  };
  const TCase cases[] = {
      {"Honza07", "Honza#07", "Honza07", "Honza07", ""},
      {"Honza#07", "Honza#07", "Honza07", "Honza07", ""},
      {"07", "07", "07", "07", ""},
      {"Ab7", "Ab7", "Ab7", "Ab7", ""},
      {" Jiří 12 ", " Jiří 12 ", "Jiří12", "Jiří12", ""},
      {"Kód je K7QX2M, hraj!", "Kód je K7QX2M, hraj!", "KódjeK7QX2M,hraj!", "KódjeK7QX2Mhraj",
       "K7QX2M"},
      {"k7qx2m", "k7qx2m", "k7qx2m", "k7qx2m", "K7QX2M"},
      {" abc123 ", " abc123 ", "abc123", "abc123", "ABC123"},
      {"ABCDEFG", "ABCDEFG", "ABCDEFG", "ABCDEFG", ""},
      {"Navždy🙂Přítel12345678", "Navždy🙂Přítel123456#78", "Navždy🙂Přítel12345678",
       "NavždyPřítel1234", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FormatCallSign(c.In), c.Formatted) << c.In;
    EXPECT_EQ(NormalizeCallSign(c.In), c.Normalized) << c.In;
    EXPECT_EQ(CleanOnlineName(c.In), c.Cleaned) << c.In;
    EXPECT_EQ(ExtractGameCode(c.In), c.Code) << c.In;
  }
  // SafeReplayCode needs exactly six upper-case letters or digits. OpenableStoreLink needs https,
  // a host and no spaces.
  for (const char* ok : {"K7QX2M", "000000"}) EXPECT_TRUE(SafeReplayCode(ok)) << ok;
  for (const char* bad : {"k7qx2m", "K7QX2", "K7QX2MM", "../../", "K7 X2M", "ŽŽŽ"})
    EXPECT_FALSE(SafeReplayCode(bad)) << bad;
  EXPECT_TRUE(OpenableStoreLink("https://store.example/kel"));
  for (const char* bad : {"http://store.example/kel", "javascript:x", "https://", "https://a b"})
    EXPECT_FALSE(OpenableStoreLink(bad)) << bad;
}

TEST(OnlineTexts, EveryErrorHasItsText) {
  EXPECT_EQ(OnlineErrText(oeNone), "");
  EXPECT_EQ(OnlineErrText(oeBadToken), OnlineErrText(oeNoToken));
  EXPECT_EQ(OnlineErrText(oeBadSeq), "Pořadí tahů nesedí — stav se obnoví ze serveru.");
  EXPECT_EQ(OnlineErrText(oeNotPaired), "Hra už nečeká na Start.");
  // The loop relies on the error kinds from oeNetwork to oeIllegal being contiguous enum values.
  for (int e = oeNetwork; e <= oeIllegal; ++e)
    EXPECT_FALSE(OnlineErrText(static_cast<TOnlineErr>(e)).empty()) << e;
  // OnlineErrFromCode maps the service's err strings to kinds, and an empty code gives oeUnknown.
  EXPECT_EQ(OnlineErrFromCode("num_busy"), oeNumBusy);
  EXPECT_EQ(OnlineErrFromCode(""), oeUnknown);
  EXPECT_EQ(OnlineErrFromCode("server"), oeServer);
}

}  // namespace
}  // namespace kel::test
