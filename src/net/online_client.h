// The game's whole view of the online service: one blocking HTTP POST per operation, a JSON
// body out and a JSON answer in, every outcome a TOnlineResult (nothing throws).
//
// Threads: one client is used by one thread at a time (the online worker); OnLog runs on
// that thread. The screens never call it on the UI thread: they queue jobs on the worker.
//
// Secrets: the token goes only into the X-Token header. OnLog lines name the route, the
// status and the service's error code and message, never a request body, the token or a
// recovery code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel {

// The service's error codes as the game knows them. oeIllegal (the service refused an
// action by the rules and voided the game) comes last so the others keep their order.
enum TOnlineErr : Byte {
  oeNone,
  oeNetwork,
  oeBadParam,
  oeBadJson,
  oeTooLarge,
  oeBadMethod,
  oeBadApp,
  oeAppMismatch,
  oeBadName,
  oeSelf,
  oeNoToken,
  oeBadToken,
  oeNoRoute,
  oeNoPlayer,
  oeNoGame,
  oeNameFull,
  oeNameBusy,
  oeFriendsFull,
  oeTooManyOpen,
  oeNotOpen,
  oeVersionMismatch,
  oeInviteOther,
  oeOwnGame,
  oeNotPlayer,
  oeNotRunning,
  oeDeadline,
  oeNotYourTurn,
  oeBadTurn,
  oeBadSeq,
  oeNotHost,
  oeRateLimited,
  oeServer,
  oeUnknown,
  oeNumBusy,
  oeUpdateRequired,
  oeNotBot,
  oeBotNotAllowed,
  oeNoReplay,
  oeNotPaired,
  oeIllegal,
};

// The service's "err" code mapped to the enumeration (oeUnknown for empty or unknown).
TOnlineErr OnlineErrFromCode(std::string_view ACode);
// The text shown to the player for an error (empty for oeNone).
const std::string& OnlineErrText(TOnlineErr AErr);

// Service times are UTC date-times as days since 1899-12-30 (0: none), as TTransportInfo.
using TUtcDays = double;
// An ISO 8601 text of more than 18 characters read as UTC; anything else 0.
TUtcDays OnlineDate(std::string_view AText);

struct TOnlineResult {
  bool Ok = false;
  int Http = 0;  // 0: no answer
  TOnlineErr Err = oeNone;
  // Read only from failed answers:
  std::string ErrCode;  // "err"
  std::string Msg;      // "msg" (or a local description of the failure)
  std::string Param;
  std::int32_t RetryAfter = 0;  // seconds, capped at kOnlineMaxRetryAfterS
  std::int64_t Expected = 0;    // the sequence number the service expected
  std::string Status;
  std::string MinVer;        // "min"
  std::string StoreAndroid;  // "store_url_android", https only (else empty)
  std::string StoreWin;      // "store_url_win", https only (else empty)
  std::int32_t FreeNum = 0;  // "free": a free call-sign number the service suggests
  // Always set:
  TUtcDays ServerNow = 0;
  std::string Body;  // the raw answer (never logged: it may hold a token)
};

// ErrCode of a request the client refused to send (plain http with a token, the loopback
// guard): Msg says why in Czech.
inline constexpr const char* kOnlineRefusedLocally = "refused";
// The text to show for a failed result: the table's text, or Msg of a local refusal.
std::string OnlineResultText(const TOnlineResult& AResult);

// A service that asks for a longer pause still gets asked again after this long.
inline constexpr std::int32_t kOnlineMaxRetryAfterS = 30;

struct TOnlineSide {
  std::int32_t Side = 0;  // the record is valid only for 1 or 2
  std::string CallSign;   // the service's text: show through FormatCallSign + SafePeerName
  std::int32_t Elo = 0;
  std::int32_t Missed = 0;
  std::int64_t LastHash = 0;
  bool HasLastHash = false;
  std::int32_t LastTurnHash = 0;  // the half-turn LastHash belongs to
  std::string SideJson;           // JSON text
  bool Online = false;
  std::int32_t EloDelta = 0;
  bool HasEloDelta = false;
  std::int32_t LastSeenS = -1;
  bool Ready = false;
};

struct TOnlineAction {
  std::int64_t Seq = 0;
  std::int32_t Turn = 0;
  std::int32_t Side = 0;
  std::string Data;  // JSON text
};

struct TOnlineEmote {
  std::int64_t Id = 0;
  std::int32_t Side = 0;
  std::int32_t Code = 0;
  TUtcDays Created = 0;
};

struct TOnlineGame {
  std::int64_t GameId = 0;  // valid only when positive
  std::string Code;
  std::string App;
  std::int32_t Proto = 0;
  std::int32_t Rules = 0;
  std::string MapHash;
  bool IsPublic = false;
  std::string Status;  // "open", "paired", "running", "finished", "void"
  std::int32_t Turn = 0;
  std::int32_t SideToMove = 0;
  std::int32_t FirstSide = 1;
  TUtcDays Deadline = 0;
  std::int32_t TurnSeconds = 60;
  std::int32_t MySide = 0;
  std::int32_t Claim = 0;
  std::int32_t WinnerSide = 0;
  std::string EndReason;
  std::array<TOnlineSide, 2> Sides;  // Sides[0] is side 1, Sides[1] side 2
  std::int64_t LastEmoteId = 0;
  std::string SetupJson;  // JSON text
  std::vector<TOnlineAction> Actions;
  std::vector<TOnlineEmote> Emotes;
  bool Matched = false;  // from the answer's top level
  bool ReadyWait = false;
  std::int32_t MissLimit = 2;

  // Side 1 or 2; an empty record for anything else.
  const TOnlineSide& SideRec(std::int32_t ASide) const;
};

struct TOnlinePlayer {
  std::int64_t Id = 0;
  std::string CallSign;  // valid only with a call sign
  std::int32_t Elo = 0;
  std::int32_t Wins = 0;
  std::int32_t Losses = 0;
  TUtcDays LastSeen = 0;
  bool Online = false;
  bool InGame = false;
  std::int32_t H2HMy = 0;
  std::int32_t H2HTheir = 0;
  TUtcDays H2HLast = 0;
};

struct TOnlineInvite {
  std::int64_t GameId = 0;
  std::string Code;
  std::string FromCallSign;
  std::int32_t FromElo = 0;
  std::int32_t H2HMy = 0, H2HTheir = 0;
  std::int32_t Proto = 0;
  std::int32_t Rules = 0;
  std::string MapHash;
  std::int32_t TurnSeconds = 60;
  std::int32_t FirstSide = 1;
  TUtcDays Created = 0;
};

struct TOnlineGameBrief {
  std::int64_t GameId = 0;
  std::string Code;
  std::string Status;
  std::int32_t MySide = 0;
  std::string OppCallSign;
  std::int32_t OppElo = 0;
  std::int32_t Turn = 0;
  std::int32_t SideToMove = 0;
  bool MyTurn = false;
  TUtcDays Deadline = 0;
  TUtcDays Updated = 0;
};

struct TOnlineLobbyGame {
  std::int64_t GameId = 0;
  std::string Code;
  std::string HostCallSign;
  std::int32_t HostElo = 0;
  std::int32_t Proto = 0;
  std::int32_t Rules = 0;
  std::string MapHash;
  std::int32_t TurnSeconds = 60;
  std::int32_t FirstSide = 1;
  TUtcDays Created = 0;
  bool BotOk = true;
  std::string SetupJson;  // JSON text
};

struct TOnlineRunningGame {
  std::int64_t GameId = 0;
  std::string Status = "running";
  std::string ACallSign;
  std::int32_t AElo = 0;
  std::string BCallSign;
  std::int32_t BElo = 0;
  std::int32_t Turn = 0;
  TUtcDays Since = 0;
  bool Bot = false;
};

struct TOnlineBotInfo {
  bool Known = false;  // the answer had a "bot" object
  bool Online = false;
  std::int32_t WaitS = -1;  // seconds a waiting player is left before a bot joins
  std::int32_t Count = 0;
};

struct TOnlineLadderRow {
  std::int32_t Rank = 0;
  std::int64_t Id = 0;  // only in the player's own row
  std::string CallSign;
  std::int32_t Elo = 0;
  std::int32_t Wins = 0;
  std::int32_t Losses = 0;
};

struct TOnlineReplay {
  std::string Code;  // valid only with a code; SafeReplayCode before it names a file
  std::string Title;
  std::string Data;  // packed replay text: UnpackReplayText caps what it inflates
  TUtcDays Created = 0;
  TUtcDays Expires = 0;
  std::string FromCallSign;
};

// ---- the HTTP layer under the client (tests script their own) ---------------------------

struct THttpRequest {
  std::string Url;
  std::string Body;   // UTF-8 JSON
  std::string Token;  // sent as X-Token when not empty
  int ConnectTimeoutMs = 5000;
  int TimeoutMs = 10000;
};

struct THttpAnswer {
  bool Answered = false;  // false: no answer at all (refused, timed out, name unknown)
  int Status = 0;
  std::string Body;       // at most the poster's cap
  bool TooLarge = false;  // the body was longer than the cap and was dropped
  std::string Error;      // why there was no answer, for the log and Msg
};

class IHttpPoster {
 public:
  virtual ~IHttpPoster() = default;
  virtual THttpAnswer Post(const THttpRequest& ARequest) = 0;
};

// Answers longer than this are refused unread.
inline constexpr size_t kOnlineMaxAnswerBytes = 4u << 20;

// libcurl. Only http and https; no redirects; the loopback guard (KEL_NET_LOOPBACK_ONLY=1)
// is checked against the host before connecting.
std::shared_ptr<IHttpPoster> MakeCurlPoster(size_t AMaxBody = kOnlineMaxAnswerBytes);

// ---- the service endpoint ---------------------------------------------------------------

// The built-in endpoint (the build option KEL_ONLINE_URL; default the local service).
const std::string& DefaultOnlineUrl();
// KEL_ONLINE_URL from the environment when set, else the built-in one.
std::string OnlineUrlFromEnv();
// The host of a URL ("127.0.0.1", "::1", "example.org"), empty when it has none.
std::string UrlHost(std::string_view AUrl);
// Whether a request to AUrl may go out: with a token only over https or to a loopback
// host, and under the loopback guard only to a loopback host. AWhy gets the Czech reason.
bool OnlineTargetAllowed(std::string_view AUrl, bool AWithToken, std::string& AWhy);

// ---- the client --------------------------------------------------------------------------

class TOnlineClient {
 public:
  // AHttp null: libcurl.
  TOnlineClient(std::string AApp, std::string ABaseUrl,
                std::shared_ptr<IHttpPoster> AHttp = nullptr);

  std::string BaseUrl;
  std::string App;
  std::string Token;  // a secret
  std::string AppVer;
  TUtcDays LastServerNow = 0;
  std::string LastName;
  std::int32_t LastNum = 0;
  bool LastChanged = false;
  TOnlineBotInfo LastBot;
  std::vector<TOnlineRunningGame> LastRunning;
  std::int32_t LastPrivateRunning = 0;
  std::function<void(const std::string&)> OnLog;

  // ANum is sent only when 1..9999. Out-values are cleared first.
  TOnlineResult Register(const std::string& AName, std::int32_t ANum, std::int64_t& AId,
                         std::string& ACallSign, std::string& AToken, std::int32_t& AElo);
  TOnlineResult Rename(const std::string& AName, std::int32_t ANum, std::string& ACallSign);
  TOnlineResult FindPlayer(const std::string& ACallSign, TOnlinePlayer& APlayer);
  TOnlineResult H2H(const std::string& ACallSign, std::int32_t& AMy, std::int32_t& ATheir,
                    TUtcDays& ALast);
  TOnlineResult FriendsList(std::vector<TOnlinePlayer>& AFriends);
  TOnlineResult FriendAdd(const std::string& ACallSign);
  TOnlineResult FriendRemove(const std::string& ACallSign);
  TOnlineResult Inbox(std::vector<TOnlineInvite>& AInvites, std::vector<TOnlineGameBrief>& AGames);
  // AMeFound: the answer's "me" had a call sign.
  TOnlineResult Ladder(std::vector<TOnlineLadderRow>& ATop, TOnlineLadderRow& AMe, bool& AMeFound);
  TOnlineResult Lobby(std::int32_t ARules, std::vector<TOnlineLobbyGame>& AGames);
  TOnlineResult AppInfo();
  // ASetup: an object (empty when none); ASide sent only when a non-empty object.
  // ATurnSeconds only when positive, AFirstSide only when 1 or 2.
  TOnlineResult Match(std::int32_t AProto, std::int32_t ARules, const std::string& AMapHash,
                      const Json& ASetup, std::int32_t ATurnSeconds, std::int32_t AFirstSide,
                      const Json& ASide, TOnlineGame& AGame);
  TOnlineResult CreateGameEx(std::int32_t AProto, std::int32_t ARules, const std::string& AMapHash,
                             const Json& ASetup, std::int32_t ATurnSeconds, std::int32_t AFirstSide,
                             bool AIsPublic, bool ABotOk, const std::string& AInviteCallSign,
                             const Json& ASide, TOnlineGame& AGame);
  TOnlineResult CreateGame(std::int32_t AProto, std::int32_t ARules, const std::string& AMapHash,
                           const Json& ASetup, std::int32_t ATurnSeconds, std::int32_t AFirstSide,
                           bool AIsPublic, const std::string& AInviteCallSign, const Json& ASide,
                           TOnlineGame& AGame);
  TOnlineResult JoinGame(std::int32_t AProto, std::int32_t ARules, const std::string& AMapHash,
                         const std::string& ACode, const Json& ASide, TOnlineGame& AGame);
  // ANewSeq: the service's "seq", else ASeq.
  TOnlineResult Act(std::int64_t AGameId, std::int64_t ASeq, std::int32_t ATurn, const Json& AData,
                    std::int64_t& ANewSeq);
  // AHash -1: no hash (a result without a state to compare).
  TOnlineResult EndTurn(std::int64_t AGameId, std::int32_t ATurn, std::int64_t AHash,
                        std::int32_t AFlags, std::int32_t AGameResult, TOnlineGame& AGame);
  TOnlineResult Report(std::int64_t AGameId, std::int32_t AFlags, std::int32_t AGameResult,
                       TOnlineGame& AGame);
  TOnlineResult Emote(std::int64_t AGameId, std::int32_t ACode, std::int64_t& AId);
  TOnlineResult Heartbeat(const std::string& AInstance, std::int32_t AWaitS,
                          const std::string& ALevels);
  TOnlineResult Poll(std::int64_t AGameId, std::int64_t ASinceSeq, std::int64_t ASinceEmote,
                     TOnlineGame& AGame);
  // AGame is filled when the answer has a game.
  TOnlineResult Leave(std::int64_t AGameId, bool& ACancelled, TOnlineGame& AGame);
  TOnlineResult Ready(std::int64_t AGameId, TOnlineGame& AGame);
  TOnlineResult MyGames(std::vector<TOnlineGame>& AGames);
  TOnlineResult ReplayUpload(const std::string& ATitle, const std::string& AData,
                             std::string& ACode, TUtcDays& AExpires);
  // ACode is sent trimmed and upper-cased.
  TOnlineResult ReplayGet(const std::string& ACode, TOnlineReplay& AReplay);
  TOnlineResult ReplayMine(std::vector<TOnlineReplay>& AReplays);

 private:
  std::shared_ptr<IHttpPoster> FHttp;
  // One request: AAnswer gets the parsed answer object (null unless it was one).
  TOnlineResult Request(const char* ARoute, bool AWithToken, const Json& ABody, Json& AAnswer);
  Json AppBody() const;
};

// ---- reading answers (pure; the fuzz target drives these) ------------------------------

// Caps ABody, parses it (depth-capped) and fills the result; AAnswer is the answer object.
TOnlineResult ParseOnlineAnswer(int AHttp, std::string_view ABody, Json& AAnswer);
bool ReadOnlineGame(const Json& AObj, TOnlineGame& AGame);
TOnlineSide ReadOnlineSide(const Json& AObj);
TOnlinePlayer ReadOnlinePlayer(const Json& AObj);
TOnlineInvite ReadOnlineInvite(const Json& AObj);
TOnlineGameBrief ReadOnlineGameBrief(const Json& AObj);
TOnlineLobbyGame ReadOnlineLobbyGame(const Json& AObj);
TOnlineRunningGame ReadOnlineRunningGame(const Json& AObj);
TOnlineBotInfo ReadOnlineBotInfo(const Json& AAnswer);
TOnlineLadderRow ReadOnlineLadderRow(const Json& AObj, bool AWithId);
TOnlineReplay ReadOnlineReplay(const Json& AObj);

// Lenient values: numbers, booleans, numeric strings; null counts as missing.
std::int64_t OnlineInt(const Json& AObj, std::string_view AKey, std::int64_t ADefault = 0);
std::int32_t OnlineInt32(const Json& AObj, std::string_view AKey, std::int32_t ADefault = 0);
bool OnlineBool(const Json& AObj, std::string_view AKey, bool ADefault = false);
// A string; another JSON value gives its JSON text.
std::string OnlineStr(const Json& AObj, std::string_view AKey);

// ---- call signs and codes ---------------------------------------------------------------

// "Honza07" shown as "Honza#07" (at least 3 characters, two final digits, no "#").
std::string FormatCallSign(std::string_view ACallSign);
// A typed call sign: trimmed, without "#" and spaces.
std::string NormalizeCallSign(std::string_view AText);
// Letters and digits of any script only, at most 16 characters.
std::string CleanOnlineName(std::string_view AName);
// A six-character game or replay code from pasted text; empty when there is none.
std::string ExtractGameCode(std::string_view AText);
// ^[A-Z0-9]{6}$: only such a code may become part of a file name.
bool SafeReplayCode(std::string_view ACode);
// Store links open only over https, as one line of printable text.
bool OpenableStoreLink(std::string_view AUrl);

}  // namespace kel
