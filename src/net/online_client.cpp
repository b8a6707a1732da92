/*
 * Wraps each route of the online service as a method of TOnlineClient. Each method builds a JSON
 * body, usually starting from AppBody, sends it through Request, and reads the answer into
 * out-parameters with the readers from online_answer.cpp. Request is the single path to the
 * network: it checks the target with OnlineTargetAllowed, attaches Token only for routes that ask
 * for it, posts through the IHttpPoster, parses the answer, logs one line per call and remembers
 * LastServerNow. Out-parameters are reset before each request, so a failed call leaves them empty.
 * Some routes also update fields kept on the client: LastName, LastNum, LastChanged, LastBot,
 * LastRunning and LastPrivateRunning.
 */
#include "net/online_client.h"

#include "rules/format.h"
#include "rules/text_util.h"

namespace kel {

namespace {

// The routes whose answer must carry the game.
TOnlineResult NeedGame(TOnlineResult r, const Json& AAnswer, TOnlineGame& AGame) {
  // A failed result passes through unchanged, and AGame keeps the empty record the caller set.
  if (!r.Ok) return r;
  const auto it = AAnswer.find("game");
  // An ok answer without a "game" object becomes a failure with oeUnknown, so a result with Ok
  // true always had a game object to read.
  if (it == AAnswer.end() || !it->is_object()) {
    r.Ok = false;
    r.Err = oeUnknown;
    r.Msg = "chybí game";
    return r;
  }
  ReadOnlineGame(*it, AGame);
  // "matched" sits at the top level of the answer, beside "game", not inside it.
  AGame.Matched = OnlineBool(AAnswer, "matched");
  return r;
}

// Games "when present".
void MaybeGame(const TOnlineResult& r, const Json& AAnswer, TOnlineGame& AGame) {
  // Reads the game as NeedGame does, but a missing game is not an error: AGame stays as the caller
  // reset it.
  if (!r.Ok) return;
  const auto it = AAnswer.find("game");
  if (it == AAnswer.end() || !it->is_object()) return;
  ReadOnlineGame(*it, AGame);
  AGame.Matched = OnlineBool(AAnswer, "matched");
}

// A missing key or a non-array value, null included, gives a static empty array, so loops over it
// run zero times.
const Json& ArrayOf(const Json& AAnswer, const char* AKey) {
  static const Json empty = Json::array();
  if (!AAnswer.is_object()) return empty;
  const auto it = AAnswer.find(AKey);
  return it != AAnswer.end() && it->is_array() ? *it : empty;
}

const Json& ObjectOf(const Json& AAnswer, const char* AKey) {
  static const Json empty = Json::object();
  if (!AAnswer.is_object()) return empty;
  const auto it = AAnswer.find(AKey);
  return it != AAnswer.end() && it->is_object() ? *it : empty;
}

// Only a non-empty object counts as a side, so an empty object or any other JSON leaves side_json
// out of the body.
bool Given(const Json& ASide) {
  return ASide.is_object() && !ASide.empty();
}

}  // namespace

TOnlineClient::TOnlineClient(std::string AApp, std::string ABaseUrl,
                             std::shared_ptr<IHttpPoster> AHttp)
    : BaseUrl(std::move(ABaseUrl)), App(std::move(AApp)), FHttp(std::move(AHttp)) {
  // Without a poster, the client uses the curl-based one.
  if (!FHttp) FHttp = MakeCurlPoster();
}

// The starting point of most request bodies: {"app": App}.
Json TOnlineClient::AppBody() const {
  Json b = Json::object();
  b["app"] = App;
  return b;
}

// AAnswer is cleared first, so it holds data only when a JSON object came back.
TOnlineResult TOnlineClient::Request(const char* ARoute, bool AWithToken, const Json& ABody,
                                     Json& AAnswer) {
  AAnswer = Json();
  auto log = [&](const std::string& ALine) {
    if (OnLog) OnLog(ALine);
  };
  THttpRequest q;
  q.Url = BaseUrl + ARoute;
  q.Body = JsonDump(ABody);
  // The token is sent only for routes that ask for it; player/register and app/info send none.
  if (AWithToken) q.Token = Token;
  TOnlineResult r;
  std::string why;
  // The check is told whether a token would be sent. When it refuses, nothing is posted, and
  // ErrCode kOnlineRefusedLocally makes OnlineResultText show the reason in Msg.
  if (!OnlineTargetAllowed(q.Url, !q.Token.empty(), why)) {
    r.Err = oeNetwork;
    r.ErrCode = kOnlineRefusedLocally;
    r.Msg = why;
    log(Fmt("%s -> síť: %s", ARoute, why));
    return r;
  }
  THttpAnswer a = FHttp->Post(q);
  // With no answer at all, the result is an oeNetwork error carrying the poster's message or a
  // generic one.
  if (!a.Answered) {
    r.Err = oeNetwork;
    r.Msg = a.Error.empty() ? "bez odpovědi" : a.Error;
    log(Fmt("%s -> síť: %s", ARoute, r.Msg));
    return r;
  }
  // An answer the poster flagged as too large is not parsed, and Body and AAnswer stay empty. The
  // status picks oeUnknown below 500 and oeServer otherwise.
  if (a.TooLarge) {
    r.Http = a.Status;
    r.Err = a.Status < 500 ? oeUnknown : oeServer;
    r.Msg = Fmt("HTTP %d: odpověď je příliš velká", a.Status);
  } else {
    r = ParseOnlineAnswer(a.Status, a.Body, AAnswer);
  }
  // The service time is remembered from any answer that carried one, failed answers included.
  if (r.ServerNow > 0) LastServerNow = r.ServerNow;
  // Log lines hold the route, HTTP status, error code, message and answer size, never the request
  // body or the token.
  if (r.Ok)
    log(Fmt("%s -> ok (%d B)", ARoute, r.Body.size()));
  else
    log(Fmt("%s -> HTTP %d %s %s", ARoute, r.Http, r.ErrCode, r.Msg));
  return r;
}

TOnlineResult TOnlineClient::Register(const std::string& AName, std::int32_t ANum,
                                      std::int64_t& AId, std::string& ACallSign,
                                      std::string& AToken, std::int32_t& AElo) {
  AId = 0;
  ACallSign.clear();
  AToken.clear();
  AElo = 0;
  Json b = AppBody();
  b["name"] = AName;
  // A number is sent only within 1..9999; otherwise the request leaves the choice to the service.
  if (ANum >= 1 && ANum <= 9999) b["num"] = ANum;
  Json a;
  TOnlineResult r = Request("player/register", false, b, a);
  if (!r.Ok) return r;
  AId = OnlineInt(a, "id");
  ACallSign = OnlineStr(a, "call_sign");
  AToken = OnlineStr(a, "token");
  // A missing "elo" reads as 1200.
  AElo = OnlineInt32(a, "elo", 1200);
  // LastName and LastNum keep what the service actually gave, which can differ from AName and
  // ANum. A successful registration always sets LastChanged.
  LastName = OnlineStr(a, "name");
  LastNum = OnlineInt32(a, "num");
  LastChanged = true;
  return r;
}

TOnlineResult TOnlineClient::Rename(const std::string& AName, std::int32_t ANum,
                                    std::string& ACallSign) {
  ACallSign.clear();
  Json b = AppBody();
  b["name"] = AName;
  if (ANum >= 1 && ANum <= 9999) b["num"] = ANum;
  Json a;
  TOnlineResult r = Request("player/rename", true, b, a);
  if (!r.Ok) return r;
  ACallSign = OnlineStr(a, "call_sign");
  LastName = OnlineStr(a, "name");
  LastNum = OnlineInt32(a, "num");
  // A rename answer without "changed" counts as a change.
  LastChanged = OnlineBool(a, "changed", true);
  return r;
}

TOnlineResult TOnlineClient::FindPlayer(const std::string& ACallSign, TOnlinePlayer& APlayer) {
  APlayer = {};
  Json b = AppBody();
  b["call_sign"] = ACallSign;
  Json a;
  TOnlineResult r = Request("player/find", true, b, a);
  if (!r.Ok) return r;
  // This is a copy, because the "h2h" object may be added to it.
  Json p = ObjectOf(a, "player");
  // The head-to-head object may sit beside the player instead of in it.
  if (!p.contains("h2h") && a.contains("h2h")) p["h2h"] = a["h2h"];
  APlayer = ReadOnlinePlayer(p);
  return r;
}

TOnlineResult TOnlineClient::H2H(const std::string& ACallSign, std::int32_t& AMy,
                                 std::int32_t& ATheir, TUtcDays& ALast) {
  AMy = ATheir = 0;
  ALast = 0;
  Json b = AppBody();
  b["call_sign"] = ACallSign;
  Json a;
  TOnlineResult r = Request("player/h2h", true, b, a);
  if (!r.Ok) return r;
  Json holder = Json::object();
  holder["h2h"] = ObjectOf(a, "h2h");
  // The bare h2h object is wrapped as {"h2h": …} so that ReadOnlinePlayer's head-to-head reading
  // can be reused; its other fields are ignored.
  const TOnlinePlayer p = ReadOnlinePlayer(holder);
  AMy = p.H2HMy;
  ATheir = p.H2HTheir;
  ALast = p.H2HLast;
  return r;
}

TOnlineResult TOnlineClient::FriendsList(std::vector<TOnlinePlayer>& AFriends) {
  AFriends.clear();
  Json a;
  TOnlineResult r = Request("friends/list", true, AppBody(), a);
  if (!r.Ok) return r;
  for (const Json& e : ArrayOf(a, "friends")) {
    TOnlinePlayer p = ReadOnlinePlayer(e);
    // Entries without a call sign are dropped.
    if (!p.CallSign.empty()) AFriends.push_back(std::move(p));
  }
  return r;
}

TOnlineResult TOnlineClient::FriendAdd(const std::string& ACallSign) {
  Json b = AppBody();
  b["call_sign"] = ACallSign;
  Json a;
  return Request("friends/add", true, b, a);
}

TOnlineResult TOnlineClient::FriendRemove(const std::string& ACallSign) {
  Json b = AppBody();
  b["call_sign"] = ACallSign;
  Json a;
  return Request("friends/remove", true, b, a);
}

TOnlineResult TOnlineClient::Inbox(std::vector<TOnlineInvite>& AInvites,
                                   std::vector<TOnlineGameBrief>& AGames) {
  AInvites.clear();
  AGames.clear();
  Json a;
  TOnlineResult r = Request("inbox", true, AppBody(), a);
  if (!r.Ok) return r;
  for (const Json& e : ArrayOf(a, "invites")) AInvites.push_back(ReadOnlineInvite(e));
  for (const Json& e : ArrayOf(a, "games")) AGames.push_back(ReadOnlineGameBrief(e));
  return r;
}

TOnlineResult TOnlineClient::Ladder(std::vector<TOnlineLadderRow>& ATop, TOnlineLadderRow& AMe,
                                    bool& AMeFound) {
  ATop.clear();
  AMe = {};
  AMeFound = false;
  Json a;
  TOnlineResult r = Request("ladder", true, AppBody(), a);
  if (!r.Ok) return r;
  for (const Json& e : ArrayOf(a, "top")) ATop.push_back(ReadOnlineLadderRow(e, false));
  // A missing "me" object reads as an empty row. The own row counts as found only when it has a
  // call sign.
  AMe = ReadOnlineLadderRow(ObjectOf(a, "me"), true);
  AMeFound = !AMe.CallSign.empty();
  return r;
}

TOnlineResult TOnlineClient::Lobby(std::int32_t ARules, std::vector<TOnlineLobbyGame>& AGames) {
  AGames.clear();
  Json b = AppBody();
  b["rules"] = ARules;
  Json a;
  TOnlineResult r = Request("lobby", true, b, a);
  if (!r.Ok) return r;
  // These kept values are replaced only on success, so a failed lobby call leaves the previous
  // ones in place.
  LastBot = ReadOnlineBotInfo(a);
  LastPrivateRunning = OnlineInt32(a, "private_running");
  LastRunning.clear();
  for (const Json& e : ArrayOf(a, "running")) LastRunning.push_back(ReadOnlineRunningGame(e));
  for (const Json& e : ArrayOf(a, "games")) AGames.push_back(ReadOnlineLobbyGame(e));
  return r;
}

TOnlineResult TOnlineClient::AppInfo() {
  Json a;
  TOnlineResult r = Request("app/info", false, AppBody(), a);
  if (!r.Ok) return r;
  // ParseOnlineAnswer reads the minimum version and store links only from failed answers. For a
  // successful app/info they are read here, with the same link check.
  r.MinVer = OnlineStr(a, "min");
  r.StoreAndroid = OnlineStr(a, "store_url_android");
  r.StoreWin = OnlineStr(a, "store_url_win");
  if (!OpenableStoreLink(r.StoreAndroid)) r.StoreAndroid.clear();
  if (!OpenableStoreLink(r.StoreWin)) r.StoreWin.clear();
  LastBot = ReadOnlineBotInfo(a);
  return r;
}

namespace {

Json GameBody(const Json& AApp, std::int32_t AProto, std::int32_t ARules,
              const std::string& AMapHash, const Json& ASetup, std::int32_t ATurnSeconds,
              std::int32_t AFirstSide) {
  // The body starts from a copy of the app object. setup_json is always an object, turn_seconds is
  // sent only when positive, and first_side only when it is 1 or 2.
  Json b = AApp;
  b["proto"] = AProto;
  b["rules"] = ARules;
  b["map_hash"] = AMapHash;
  b["setup_json"] = ASetup.is_object() ? ASetup : Json::object();
  if (ATurnSeconds > 0) b["turn_seconds"] = ATurnSeconds;
  if (AFirstSide == 1 || AFirstSide == 2) b["first_side"] = AFirstSide;
  return b;
}

}  // namespace

TOnlineResult TOnlineClient::Match(std::int32_t AProto, std::int32_t ARules,
                                   const std::string& AMapHash, const Json& ASetup,
                                   std::int32_t ATurnSeconds, std::int32_t AFirstSide,
                                   const Json& ASide, TOnlineGame& AGame) {
  AGame = {};
  Json b = GameBody(AppBody(), AProto, ARules, AMapHash, ASetup, ATurnSeconds, AFirstSide);
  if (Given(ASide)) b["side_json"] = ASide;
  // The client version is sent only when set.
  if (!AppVer.empty()) b["app_ver"] = AppVer;
  Json a;
  return NeedGame(Request("match", true, b, a), a, AGame);
}

TOnlineResult TOnlineClient::CreateGameEx(std::int32_t AProto, std::int32_t ARules,
                                          const std::string& AMapHash, const Json& ASetup,
                                          std::int32_t ATurnSeconds, std::int32_t AFirstSide,
                                          bool AIsPublic, bool ABotOk,
                                          const std::string& AInviteCallSign, const Json& ASide,
                                          TOnlineGame& AGame) {
  AGame = {};
  Json b = GameBody(AppBody(), AProto, ARules, AMapHash, ASetup, ATurnSeconds, AFirstSide);
  b["is_public"] = AIsPublic;
  b["bot_ok"] = ABotOk;
  if (!AInviteCallSign.empty()) b["invite_call_sign"] = AInviteCallSign;
  if (Given(ASide)) b["side_json"] = ASide;
  if (!AppVer.empty()) b["app_ver"] = AppVer;
  Json a;
  return NeedGame(Request("game/create", true, b, a), a, AGame);
}

TOnlineResult TOnlineClient::CreateGame(std::int32_t AProto, std::int32_t ARules,
                                        const std::string& AMapHash, const Json& ASetup,
                                        std::int32_t ATurnSeconds, std::int32_t AFirstSide,
                                        bool AIsPublic, const std::string& AInviteCallSign,
                                        const Json& ASide, TOnlineGame& AGame) {
  // This form always sends bot_ok as false.
  return CreateGameEx(AProto, ARules, AMapHash, ASetup, ATurnSeconds, AFirstSide, AIsPublic, false,
                      AInviteCallSign, ASide, AGame);
}

TOnlineResult TOnlineClient::JoinGame(std::int32_t AProto, std::int32_t ARules,
                                      const std::string& AMapHash, const std::string& ACode,
                                      const Json& ASide, TOnlineGame& AGame) {
  AGame = {};
  // Unlike GameBody, the join body carries no setup, turn time or first side.
  Json b = AppBody();
  b["proto"] = AProto;
  b["rules"] = ARules;
  b["map_hash"] = AMapHash;
  b["code"] = ACode;
  if (Given(ASide)) b["side_json"] = ASide;
  if (!AppVer.empty()) b["app_ver"] = AppVer;
  Json a;
  return NeedGame(Request("game/join", true, b, a), a, AGame);
}

TOnlineResult TOnlineClient::Act(std::int64_t AGameId, std::int64_t ASeq, std::int32_t ATurn,
                                 const Json& AData, std::int64_t& ANewSeq) {
  // ANewSeq keeps ASeq on failure or when the answer has no "seq".
  ANewSeq = ASeq;
  // The body starts from an empty object, so unlike the player and lobby routes it sends no "app"
  // field.
  Json b = Json::object();
  b["game_id"] = AGameId;
  b["seq"] = ASeq;
  b["turn"] = ATurn;
  b["data"] = AData.is_object() ? AData : Json::object();
  Json a;
  TOnlineResult r = Request("game/act", true, b, a);
  if (r.Ok) ANewSeq = OnlineInt(a, "seq", ASeq);
  return r;
}

TOnlineResult TOnlineClient::EndTurn(std::int64_t AGameId, std::int32_t ATurn, std::int64_t AHash,
                                     std::int32_t AFlags, std::int32_t AGameResult,
                                     TOnlineGame& AGame) {
  AGame = {};
  Json b = Json::object();
  b["game_id"] = AGameId;
  b["turn"] = ATurn;
  b["hash"] = AHash;
  b["flags"] = AFlags;
  b["result"] = AGameResult;
  Json a;
  return NeedGame(Request("game/end", true, b, a), a, AGame);
}

TOnlineResult TOnlineClient::Report(std::int64_t AGameId, std::int32_t AFlags,
                                    std::int32_t AGameResult, TOnlineGame& AGame) {
  AGame = {};
  Json b = Json::object();
  b["game_id"] = AGameId;
  b["flags"] = AFlags;
  b["result"] = AGameResult;
  Json a;
  return NeedGame(Request("game/report", true, b, a), a, AGame);
}

TOnlineResult TOnlineClient::Emote(std::int64_t AGameId, std::int32_t ACode, std::int64_t& AId) {
  AId = 0;
  Json b = Json::object();
  b["game_id"] = AGameId;
  b["code"] = ACode;
  Json a;
  TOnlineResult r = Request("game/emote", true, b, a);
  if (r.Ok) AId = OnlineInt(a, "id");
  return r;
}

TOnlineResult TOnlineClient::Heartbeat(const std::string& AInstance, std::int32_t AWaitS,
                                       const std::string& ALevels) {
  Json b = AppBody();
  b["instance"] = AInstance;
  b["wait_s"] = AWaitS;
  // Levels are sent only when non-empty.
  if (!ALevels.empty()) b["levels"] = ALevels;
  Json a;
  TOnlineResult r = Request("bot/heartbeat", true, b, a);
  // LastBot is refreshed only on success.
  if (r.Ok) LastBot = ReadOnlineBotInfo(a);
  return r;
}

TOnlineResult TOnlineClient::Poll(std::int64_t AGameId, std::int64_t ASinceSeq,
                                  std::int64_t ASinceEmote, TOnlineGame& AGame) {
  AGame = {};
  Json b = Json::object();
  b["game_id"] = AGameId;
  b["since_seq"] = ASinceSeq;
  b["since_emote"] = ASinceEmote;
  Json a;
  return NeedGame(Request("game/poll", true, b, a), a, AGame);
}

TOnlineResult TOnlineClient::Leave(std::int64_t AGameId, bool& ACancelled, TOnlineGame& AGame) {
  ACancelled = false;
  AGame = {};
  Json b = Json::object();
  b["game_id"] = AGameId;
  Json a;
  TOnlineResult r = Request("game/leave", true, b, a);
  if (!r.Ok) return r;
  // "cancelled" and the game are read only from a successful answer, and the game may be absent.
  ACancelled = OnlineBool(a, "cancelled");
  MaybeGame(r, a, AGame);
  return r;
}

TOnlineResult TOnlineClient::Ready(std::int64_t AGameId, TOnlineGame& AGame) {
  AGame = {};
  Json b = Json::object();
  b["game_id"] = AGameId;
  Json a;
  TOnlineResult r = Request("game/ready", true, b, a);
  MaybeGame(r, a, AGame);
  return r;
}

TOnlineResult TOnlineClient::MyGames(std::vector<TOnlineGame>& AGames) {
  AGames.clear();
  Json a;
  TOnlineResult r = Request("game/mygames", true, AppBody(), a);
  if (!r.Ok) return r;
  for (const Json& e : ArrayOf(a, "games")) {
    TOnlineGame g;
    // Games without a positive game_id are dropped.
    if (ReadOnlineGame(e, g)) AGames.push_back(std::move(g));
  }
  return r;
}

TOnlineResult TOnlineClient::ReplayUpload(const std::string& ATitle, const std::string& AData,
                                          std::string& ACode, TUtcDays& AExpires) {
  ACode.clear();
  AExpires = 0;
  Json b = AppBody();
  b["title"] = ATitle;
  b["data"] = AData;
  Json a;
  TOnlineResult r = Request("replay/upload", true, b, a);
  if (!r.Ok) return r;
  ACode = OnlineStr(a, "code");
  // An unreadable expiry gives 0.
  AExpires = OnlineDate(OnlineStr(a, "expires"));
  return r;
}

TOnlineResult TOnlineClient::ReplayGet(const std::string& ACode, TOnlineReplay& AReplay) {
  AReplay = {};
  Json b = AppBody();
  // The code is trimmed and uppercased before sending, so " ab12cd " goes out as "AB12CD".
  b["code"] = AsciiUpper(Trim(ACode));
  Json a;
  TOnlineResult r = Request("replay/get", true, b, a);
  if (!r.Ok) return r;
  AReplay = ReadOnlineReplay(ObjectOf(a, "replay"));
  return r;
}

TOnlineResult TOnlineClient::ReplayMine(std::vector<TOnlineReplay>& AReplays) {
  AReplays.clear();
  Json a;
  TOnlineResult r = Request("replay/mine", true, AppBody(), a);
  if (!r.Ok) return r;
  for (const Json& e : ArrayOf(a, "replays")) {
    TOnlineReplay p = ReadOnlineReplay(e);
    // Entries without a code are dropped.
    if (!p.Code.empty()) AReplays.push_back(std::move(p));
  }
  return r;
}

}  // namespace kel
