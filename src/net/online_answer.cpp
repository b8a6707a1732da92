// Reading the service's answers: the error table, lenient values, the records, and the
// call-sign and code texts. Pure functions of their input; the fuzz target drives them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "net/online_client.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

namespace {

// One table row: the error, the "err" code the service sends for it, and the text the player sees.
// The code is empty where no service code maps to the error (oeNone, oeNetwork, oeUnknown).
struct TErrRow {
  TOnlineErr Err;
  const char* Code;
  const char* Text;
};

// These texts are shared by several rows below. OnlineErrText indexes kErrRows by the enum value,
// so a row inserted out of enumeration order shifts the text of every later error.
const char* const kRefused = "Server odmítl požadavek.";
const char* const kUnknownPlayer = "Neznámý hráč — zaregistruj se znovu nebo zadej kód obnovy.";
const char* const kTurnOrder = "Pořadí tahů nesedí — stav se obnoví ze serveru.";

// In enumeration order.
const TErrRow kErrRows[] = {
    {oeNone, "", ""},
    {oeNetwork, "", "Server neodpovídá — zkontroluj připojení k internetu."},
    {oeBadParam, "bad_param", kRefused},
    {oeBadJson, "bad_json", kRefused},
    {oeTooLarge, "too_large", kRefused},
    {oeBadMethod, "bad_method", kRefused},
    {oeBadApp, "bad_app", kRefused},
    {oeAppMismatch, "app_mismatch", kRefused},
    {oeBadName, "bad_name", "Jméno: 3–16 písmen nebo číslic, bez mezer."},
    {oeSelf, "self", "To jsi ty sám."},
    {oeNoToken, "no_token", kUnknownPlayer},
    {oeBadToken, "bad_token", kUnknownPlayer},
    {oeNoRoute, "no_route", "Server tuto funkci ještě nezná (stará verze serveru)."},
    {oeNoPlayer, "no_player", "Takový kapitán na serveru není."},
    {oeNoGame, "no_game", "Hra na serveru není (skončila nebo byla zrušena)."},
    {oeNameFull, "name_full", "Toto jméno má už všech 99 čísel obsazených — zvol jiné."},
    {oeNameBusy, "name_busy", "Jméno je právě zabrané — zkus to znovu."},
    {oeFriendsFull, "friends_full", "Víc než 100 přátel nejde."},
    {oeTooManyOpen, "too_many_open", "Máš 5 čekajících her — některou zruš."},
    {oeNotOpen, "not_open", "Hra už běží nebo skončila."},
    {oeVersionMismatch, "version_mismatch", "Soupeř má jinou verzi hry (pravidla / mapa)."},
    {oeInviteOther, "invite_other", "Hra je rezervovaná pro jiného hráče."},
    {oeOwnGame, "own_game", "V této hře už jsi."},
    {oeNotPlayer, "not_player", "V této hře nejsi."},
    {oeNotRunning, "not_running", "Hra nečeká na tah."},
    {oeDeadline, "deadline", "Čas tahu vypršel."},
    {oeNotYourTurn, "not_your_turn", "Nejsi na tahu."},
    {oeBadTurn, "bad_turn", kTurnOrder},
    {oeBadSeq, "bad_seq", kTurnOrder},
    {oeNotHost, "not_host", "Čekající hru může zrušit jen zakladatel."},
    {oeRateLimited, "rate_limited", "Příliš mnoho požadavků — chvíli počkej."},
    {oeServer, "server", "Chyba serveru."},
    {oeUnknown, "", kRefused},
    {oeNumBusy, "num_busy", "Toto číslo má u tohoto jména už jiný kapitán."},
    {oeUpdateRequired, "update_required",
     "Máš starou verzi hry — online hraje jen nová verze. Aktualizuj hru."},
    {oeNotBot, "not_bot", "Účet není označený jako AI bot."},
    {oeBotNotAllowed, "bot_not_allowed", "Do této hry AI bot nesmí (hráč čeká jen na lidi)."},
    {oeNoReplay, "no_replay", "Záznam na serveru není (vypršel, nebo je kód špatně)."},
    {oeNotPaired, "not_paired", "Hra už nečeká na Start."},
    {oeIllegal, "illegal", "Server tah odmítl podle pravidel — hra je zrušená, bez ELO."},
};

// A key that is missing or holds JSON null counts as absent, so every reader below falls back to
// its default in both cases. A non-object AObj also gives nullptr.
const Json* Field(const Json& AObj, std::string_view AKey) {
  if (!AObj.is_object()) return nullptr;
  const auto it = AObj.find(std::string(AKey));
  if (it == AObj.end() || it->is_null()) return nullptr;
  return &*it;
}

// Falls back to a static empty object, so a nested record such as "h2h" can be read without null
// checks and its missing inner fields come out as defaults. The returned reference stays valid
// after the call.
const Json& Object(const Json& AObj, std::string_view AKey) {
  static const Json empty = Json::object();
  const Json* v = Field(AObj, AKey);
  return v && v->is_object() ? *v : empty;
}

// Works like Object for arrays: a missing or non-array field yields an empty array, so a range-for
// over it does nothing.
const Json& Array(const Json& AObj, std::string_view AKey) {
  static const Json empty = Json::array();
  const Json* v = Field(AObj, AKey);
  return v && v->is_array() ? *v : empty;
}

// Saturates rather than wraps: 3000000000 becomes INT32_MAX and -3000000000 becomes INT32_MIN.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A missing date, a non-string date and one that OnlineDate rejects all read as 0.
TUtcDays Date(const Json& AObj, std::string_view AKey) {
  const Json* v = Field(AObj, AKey);
  return v && v->is_string() ? OnlineDate(v->get_ref<const std::string&>()) : 0;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so the leap day is the last day of the year. Example, 1970-03-01: y
  // stays 1970, era 4, yoe 370, doy 0, doe 135139, and 584388 + 135139 - 719468 = 59, which is
  // January's 31 days plus February's 28.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reads exactly n decimal digits starting at index at. It fails when the range runs past the end
// or meets a non-digit, and then leaves AOut untouched, so callers need no separate length check
// before indexing.
bool Digits(std::string_view s, size_t at, size_t n, int& AOut) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  AOut = v;
  return true;
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// An empty code, or one not in the table, gives oeUnknown. Rows with an empty Code are skipped, so
// oeNone and oeNetwork never come from a code.
TOnlineErr OnlineErrFromCode(std::string_view ACode) {
  if (ACode.empty()) return oeUnknown;
  for (const TErrRow& r : kErrRows)
    if (*r.Code && ACode == r.Code) return r.Err;
  return oeUnknown;
}

// Built once on first use, in table order, so the index into it is the enum value.
const std::string& OnlineErrText(TOnlineErr AErr) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (const TErrRow& r : kErrRows) t.emplace_back(r.Text);
    return t;
  }();
  // A value past the end of the table is clamped to the last row instead of reading out of range.
  return texts[std::min<size_t>(AErr, texts.size() - 1)];
}

// A request the client refused before sending carries its own reason in Msg. Every other result
// shows the table text for its error, not the service's msg.
std::string OnlineResultText(const TOnlineResult& AResult) {
  if (AResult.ErrCode == kOnlineRefusedLocally) return AResult.Msg;
  return OnlineErrText(AResult.Err);
}

// Accepts "YYYY-MM-DD", then 'T', 't' or a space, then "hh:mm:ss", an optional fraction after '.',
// and an optional 'Z'/'z' or ±hh[:mm] offset. It returns days since 1899-12-30, with the time of
// day as the fraction; any other shape gives 0.
TUtcDays OnlineDate(std::string_view s) {
  // The fixed part needs 19 characters, and more than 40 is rejected before any parsing.
  if (s.size() <= 18 || s.size() > 40) return 0;
  int y, mo, d, h, mi, se;
  if (!Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') ||
      !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' ||
      !Digits(s, 17, 2, se))
    return 0;
  // The day is checked only against 31, not against the month's length. A seconds value of 60 is
  // allowed for a leap second.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return 0;
  size_t at = 19;
  double frac = 0;
  // A '.' must be followed by at least one digit. The digits add 0.1, 0.01, … of a second, so
  // ".25" gives 0.25.
  if (at < s.size() && s[at] == '.') {
    double scale = 0.1;
    ++at;
    const size_t from = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      frac += (s[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == from) return 0;
  }
  // The offset is subtracted from local time to reach UTC: "+01:30" gives 5400, so 12:00:00+01:30
  // becomes 10:30 UTC.
  int offset = 0;  // seconds east of UTC
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int oh = 0, om = 0;
    const int sign = s[at] == '-' ? -1 : 1;
    // Two hour digits are required. The minutes may follow with or without a colon, or be missing,
    // as in "+01".
    if (!Digits(s, at + 1, 2, oh)) return 0;
    at += 3;
    if (at < s.size() && s[at] == ':') ++at;
    if (at < s.size() && !Digits(s, at, 2, om)) return 0;
    if (at < s.size()) at += 2;
    if (oh > 23 || om > 59) return 0;
    offset = sign * (oh * 3600 + om * 60);
  }
  // Any trailing character, including an offset with extra digits, makes the whole date invalid.
  if (at != s.size()) return 0;
  const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  // Example, "1970-01-01T12:00:00Z": days is 0 and secs is 43200, so the result is 25569 + 0.5 =
  // 25569.5.
  const double secs = h * 3600.0 + mi * 60.0 + se + frac - offset;
  // 25569 days from 1899-12-30 to 1970-01-01.
  return static_cast<double>(days + 25569) + secs / 86400.0;
}

// Reads an integer leniently: signed integers as they are, unsigned integers and floats saturated
// to the int64 range, booleans as 1 or 0, and decimal strings. Anything else, or a missing key,
// gives ADefault.
std::int64_t OnlineInt(const Json& AObj, std::string_view AKey, std::int64_t ADefault) {
  const Json* v = Field(AObj, AKey);
  if (!v) return ADefault;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  // Unsigned values above INT64_MAX, such as 2^64-1, saturate to INT64_MAX.
  if (v->is_number_unsigned()) {
    const std::uint64_t u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // NaN and infinities give ADefault. Values at or beyond ±9.2e18 saturate before the cast,
    // which keeps the conversion inside the int64 range. The rest truncate toward zero, so 2.9
    // gives 2 and -2.9 gives -2.
    if (!std::isfinite(d)) return ADefault;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(d);
  }
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  // The trimmed text may start with '+' (skipped here) or '-' (handled by from_chars), so " +42 "
  // gives 42. "12abc", "+" and "" give ADefault, because the parse must consume every character
  // and at least one.
  if (v->is_string()) {
    const std::string_view t = Trim(v->get_ref<const std::string&>());
    std::int64_t out = 0;
    const char* first = t.data();
    if (!t.empty() && t[0] == '+') ++first;
    const auto [end, ec] = std::from_chars(first, t.data() + t.size(), out);
    if (ec == std::errc() && end == t.data() + t.size() && first != end) return out;
  }
  return ADefault;
}

std::int32_t OnlineInt32(const Json& AObj, std::string_view AKey, std::int32_t ADefault) {
  return Clamp32(OnlineInt(AObj, AKey, ADefault));
}

// Numbers are true when non-zero. A string is true only for "true" or "1" in any case after
// trimming; any other string, such as "yes", is false rather than ADefault.
bool OnlineBool(const Json& AObj, std::string_view AKey, bool ADefault) {
  const Json* v = Field(AObj, AKey);
  if (!v) return ADefault;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer()) return v->get<std::int64_t>() != 0;
  if (v->is_number_float()) return v->get<double>() != 0;
  if (v->is_string()) {
    const std::string t = AsciiLower(Trim(v->get_ref<const std::string&>()));
    return t == "true" || t == "1";
  }
  return ADefault;
}

// Non-string values come back as their JSON text, so 5 gives "5" and an object gives its
// serialized form. A missing or null field gives "".
std::string OnlineStr(const Json& AObj, std::string_view AKey) {
  const Json* v = Field(AObj, AKey);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  return JsonDump(*v);
}

// Sides are numbered 1 and 2 and stored at indexes 0 and 1. Any other number gets a shared default
// record, so callers never index out of range.
const TOnlineSide& TOnlineGame::SideRec(std::int32_t ASide) const {
  static const TOnlineSide none;
  return ASide == 1 || ASide == 2 ? Sides[static_cast<size_t>(ASide - 1)] : none;
}

TOnlineSide ReadOnlineSide(const Json& o) {
  TOnlineSide s;
  s.Side = OnlineInt32(o, "side");
  s.CallSign = OnlineStr(o, "call_sign");
  s.Elo = OnlineInt32(o, "elo");
  s.Missed = OnlineInt32(o, "missed");
  // The Has… flags tell a missing field apart from one present with value 0, which the plain
  // readers cannot do.
  s.HasLastHash = Field(o, "last_hash") != nullptr;
  s.LastHash = OnlineInt(o, "last_hash");
  s.LastTurnHash = OnlineInt32(o, "last_turn_hash");
  s.SideJson = OnlineStr(o, "side_json");
  s.Online = OnlineBool(o, "online");
  s.HasEloDelta = Field(o, "elo_delta") != nullptr;
  s.EloDelta = OnlineInt32(o, "elo_delta");
  // -1 marks an unknown last-seen time, because 0 is a real value.
  s.LastSeenS = OnlineInt32(o, "last_seen_s", -1);
  s.Ready = OnlineBool(o, "ready");
  return s;
}

bool ReadOnlineGame(const Json& o, TOnlineGame& g) {
  // The record is reset first, so a failed read never leaves data from an earlier game in g.
  g = TOnlineGame{};
  if (!o.is_object()) return false;
  g.GameId = OnlineInt(o, "game_id");
  g.Code = OnlineStr(o, "code");
  g.App = OnlineStr(o, "app");
  g.Proto = OnlineInt32(o, "proto");
  g.Rules = OnlineInt32(o, "rules");
  g.MapHash = OnlineStr(o, "map_hash");
  g.IsPublic = OnlineBool(o, "is_public");
  g.Status = OnlineStr(o, "status");
  g.Turn = OnlineInt32(o, "turn");
  g.SideToMove = OnlineInt32(o, "side_to_move");
  g.FirstSide = OnlineInt32(o, "first_side", 1);
  g.Deadline = Date(o, "deadline");
  g.TurnSeconds = OnlineInt32(o, "turn_seconds", 60);
  g.MySide = OnlineInt32(o, "my_side");
  g.Claim = OnlineInt32(o, "claim");
  g.WinnerSide = OnlineInt32(o, "winner_side");
  g.EndReason = OnlineStr(o, "end_reason");
  // Sides other than 1 or 2 are ignored. If two entries name the same side, the later one wins.
  for (const Json& e : Array(o, "sides")) {
    TOnlineSide s = ReadOnlineSide(e);
    if (s.Side == 1 || s.Side == 2) g.Sides[static_cast<size_t>(s.Side - 1)] = std::move(s);
  }
  g.LastEmoteId = OnlineInt(o, "last_emote_id");
  g.SetupJson = OnlineStr(o, "setup_json");
  for (const Json& e : Array(o, "actions")) {
    TOnlineAction a;
    a.Seq = OnlineInt(e, "seq");
    a.Turn = OnlineInt32(e, "turn");
    a.Side = OnlineInt32(e, "side");
    a.Data = OnlineStr(e, "data");
    g.Actions.push_back(std::move(a));
  }
  for (const Json& e : Array(o, "emotes")) {
    TOnlineEmote m;
    m.Id = OnlineInt(e, "id");
    m.Side = OnlineInt32(e, "side");
    m.Code = OnlineInt32(e, "code");
    m.Created = Date(e, "created");
    g.Emotes.push_back(m);
  }
  g.ReadyWait = OnlineBool(o, "ready_wait");
  g.MissLimit = OnlineInt32(o, "miss_limit", 2);
  // The record is filled even when this returns false. False means a non-object, or a missing or
  // non-positive game_id; MyGames drops such games.
  return g.GameId > 0;
}

TOnlinePlayer ReadOnlinePlayer(const Json& o) {
  TOnlinePlayer p;
  p.Id = OnlineInt(o, "id");
  p.CallSign = OnlineStr(o, "call_sign");
  p.Elo = OnlineInt32(o, "elo");
  p.Wins = OnlineInt32(o, "wins");
  p.Losses = OnlineInt32(o, "losses");
  p.LastSeen = Date(o, "last_seen");
  p.Online = OnlineBool(o, "online");
  p.InGame = OnlineBool(o, "in_game");
  // A missing "h2h" object leaves all three head-to-head values at 0.
  const Json& h = Object(o, "h2h");
  p.H2HMy = OnlineInt32(h, "my_wins");
  p.H2HTheir = OnlineInt32(h, "their_wins");
  p.H2HLast = Date(h, "last_game");
  return p;
}

TOnlineInvite ReadOnlineInvite(const Json& o) {
  TOnlineInvite v;
  v.GameId = OnlineInt(o, "game_id");
  v.Code = OnlineStr(o, "code");
  const Json& from = Object(o, "from");
  v.FromCallSign = OnlineStr(from, "call_sign");
  v.FromElo = OnlineInt32(from, "elo");
  const Json& h = Object(o, "h2h");
  v.H2HMy = OnlineInt32(h, "my_wins");
  v.H2HTheir = OnlineInt32(h, "their_wins");
  v.Proto = OnlineInt32(o, "proto");
  v.Rules = OnlineInt32(o, "rules");
  v.MapHash = OnlineStr(o, "map_hash");
  v.TurnSeconds = OnlineInt32(o, "turn_seconds", 60);
  v.FirstSide = OnlineInt32(o, "first_side", 1);
  v.Created = Date(o, "created");
  return v;
}

TOnlineGameBrief ReadOnlineGameBrief(const Json& o) {
  TOnlineGameBrief b;
  b.GameId = OnlineInt(o, "game_id");
  b.Code = OnlineStr(o, "code");
  b.Status = OnlineStr(o, "status");
  b.MySide = OnlineInt32(o, "my_side");
  const Json& opp = Object(o, "opponent");
  b.OppCallSign = OnlineStr(opp, "call_sign");
  b.OppElo = OnlineInt32(opp, "elo");
  b.Turn = OnlineInt32(o, "turn");
  b.SideToMove = OnlineInt32(o, "side_to_move");
  b.MyTurn = OnlineBool(o, "my_turn");
  b.Deadline = Date(o, "deadline");
  b.Updated = Date(o, "updated");
  return b;
}

TOnlineLobbyGame ReadOnlineLobbyGame(const Json& o) {
  TOnlineLobbyGame g;
  g.GameId = OnlineInt(o, "game_id");
  g.Code = OnlineStr(o, "code");
  const Json& host = Object(o, "host");
  g.HostCallSign = OnlineStr(host, "call_sign");
  g.HostElo = OnlineInt32(host, "elo");
  g.Proto = OnlineInt32(o, "proto");
  g.Rules = OnlineInt32(o, "rules");
  g.MapHash = OnlineStr(o, "map_hash");
  g.TurnSeconds = OnlineInt32(o, "turn_seconds", 60);
  g.FirstSide = OnlineInt32(o, "first_side", 1);
  g.Created = Date(o, "created");
  // Bots are allowed unless the answer says otherwise.
  g.BotOk = OnlineBool(o, "bot_ok", true);
  g.SetupJson = OnlineStr(o, "setup_json");
  return g;
}

TOnlineRunningGame ReadOnlineRunningGame(const Json& o) {
  TOnlineRunningGame g;
  g.GameId = OnlineInt(o, "game_id");
  // Status is overwritten only when present, so a missing field keeps the struct's default.
  if (Field(o, "status")) g.Status = OnlineStr(o, "status");
  const Json& a = Object(o, "a");
  g.ACallSign = OnlineStr(a, "call_sign");
  g.AElo = OnlineInt32(a, "elo");
  const Json& b = Object(o, "b");
  g.BCallSign = OnlineStr(b, "call_sign");
  g.BElo = OnlineInt32(b, "elo");
  g.Turn = OnlineInt32(o, "turn");
  g.Since = Date(o, "since");
  g.Bot = OnlineBool(o, "bot");
  return g;
}

TOnlineBotInfo ReadOnlineBotInfo(const Json& AAnswer) {
  TOnlineBotInfo b;
  const Json* v = Field(AAnswer, "bot");
  // Known stays false unless the answer has a "bot" object. This separates having no bot
  // information from a bot reported offline with a count of 0.
  if (!v || !v->is_object()) return b;
  b.Known = true;
  b.Online = OnlineBool(*v, "online");
  b.WaitS = OnlineInt32(*v, "wait_s", -1);
  b.Count = OnlineInt32(*v, "count");
  return b;
}

TOnlineLadderRow ReadOnlineLadderRow(const Json& o, bool AWithId) {
  TOnlineLadderRow r;
  r.Rank = OnlineInt32(o, "rank");
  if (AWithId) r.Id = OnlineInt(o, "id");
  r.CallSign = OnlineStr(o, "call_sign");
  r.Elo = OnlineInt32(o, "elo");
  r.Wins = OnlineInt32(o, "wins");
  r.Losses = OnlineInt32(o, "losses");
  return r;
}

TOnlineReplay ReadOnlineReplay(const Json& o) {
  TOnlineReplay r;
  r.Code = OnlineStr(o, "code");
  r.Title = OnlineStr(o, "title");
  r.Data = OnlineStr(o, "data");
  r.Created = Date(o, "created");
  r.Expires = Date(o, "expires");
  // "from" may be an object with a call_sign or the call sign as a plain string; both shapes fill
  // FromCallSign.
  const Json* from = Field(o, "from");
  if (from && from->is_object())
    r.FromCallSign = OnlineStr(*from, "call_sign");
  else
    r.FromCallSign = OnlineStr(o, "from");
  return r;
}

// Turns an HTTP status and body into a result: the JSON object goes to AAnswer, "ok" decides
// success, and only failed answers have their error fields read.
TOnlineResult ParseOnlineAnswer(int AHttp, std::string_view ABody, Json& AAnswer) {
  TOnlineResult r;
  r.Http = AHttp;
  AAnswer = Json();
  // The size is checked before Body is copied, so an oversized answer is neither stored nor parsed
  // and AAnswer stays empty.
  if (ABody.size() > kOnlineMaxAnswerBytes) {
    // Status 0 means no HTTP exchange took place and is reported as a network error. Below 500
    // gives oeUnknown and 500 or more gives oeServer, so a 502 page that is not JSON gives
    // oeServer.
    r.Err = AHttp == 0 ? oeNetwork : AHttp < 500 ? oeUnknown : oeServer;
    r.Msg = "HTTP " + std::to_string(AHttp) + ": odpověď je příliš velká";
    return r;
  }
  r.Body = std::string(ABody);
  Json parsed = JsonParse(Trim(ABody), 32);
  if (!parsed.is_object()) {
    r.Err = AHttp == 0 ? oeNetwork : AHttp < 500 ? oeUnknown : oeServer;
    r.Msg = "HTTP " + std::to_string(AHttp) + " bez JSON";
    return r;
  }
  AAnswer = std::move(parsed);
  r.ServerNow = Date(AAnswer, "server_now");
  // A missing or unreadable "ok" counts as failure.
  r.Ok = OnlineBool(AAnswer, "ok", false);
  // A successful answer returns here, so the error fields and store links stay empty; AppInfo
  // reads the links itself.
  if (r.Ok) return r;
  r.ErrCode = OnlineStr(AAnswer, "err");
  r.Err = OnlineErrFromCode(r.ErrCode);
  r.Msg = OnlineStr(AAnswer, "msg");
  r.Param = OnlineStr(AAnswer, "param");
  // retry_after is bounded to 0..kOnlineMaxRetryAfterS, so a negative or huge value cannot produce
  // a negative or endless wait.
  r.RetryAfter = std::clamp(OnlineInt32(AAnswer, "retry_after"), 0, kOnlineMaxRetryAfterS);
  r.Expected = OnlineInt(AAnswer, "expected");
  r.Status = OnlineStr(AAnswer, "status");
  r.MinVer = OnlineStr(AAnswer, "min");
  r.StoreAndroid = OnlineStr(AAnswer, "store_url_android");
  r.StoreWin = OnlineStr(AAnswer, "store_url_win");
  // A store link is dropped unless it passes OpenableStoreLink.
  if (!OpenableStoreLink(r.StoreAndroid)) r.StoreAndroid.clear();
  if (!OpenableStoreLink(r.StoreWin)) r.StoreWin.clear();
  r.FreeNum = OnlineInt32(AAnswer, "free");
  return r;
}

// ---- call signs and codes ---------------------------------------------------------------

std::string FormatCallSign(std::string_view s) {
  // Inserts "#" before the last two digits, so "Name07" becomes "Name#07". Text shorter than 3,
  // text already holding a '#', and text not ending in two ASCII digits are returned unchanged.
  const size_t n = s.size();
  if (n < 3 || s.find('#') != std::string_view::npos) return std::string(s);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(s[n - 1]) || !digit(s[n - 2])) return std::string(s);
  return std::string(s.substr(0, n - 2)) + "#" + std::string(s.substr(n - 2));
}

// Trims, then removes every '#' and space, not only those at the ends: " Name #07 " becomes
// "Name07", undoing FormatCallSign.
std::string NormalizeCallSign(std::string_view AText) {
  std::string out;
  for (char c : Trim(AText))
    if (c != '#' && c != ' ') out += c;
  return out;
}

// Decodes UTF-8 and keeps only the code points IsNameCodePoint accepts, stopping after 16 kept
// ones. Rejected code points are skipped without counting, and the limit counts characters, not
// bytes.
std::string CleanOnlineName(std::string_view AName) {
  std::string out;
  size_t pos = 0, n = 0;
  while (pos < AName.size() && n < 16) {
    const std::uint32_t c = NextCodePoint(AName, pos);
    if (!IsNameCodePoint(c)) continue;
    AppendUtf8(c, out);
    ++n;
  }
  return out;
}

// Finds a replay code inside pasted text: the first run of ASCII letters and digits that is
// exactly six long and passes SafeReplayCode. For example, "kód: AB12CD." gives "AB12CD".
std::string ExtractGameCode(std::string_view AText) {
  size_t i = 0;
  while (i < AText.size()) {
    if (!IsAsciiAlnum(AText[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < AText.size() && IsAsciiAlnum(AText[j])) ++j;
    const std::string_view run = AText.substr(i, j - i);
    // Runs are not uppercased here, so a lowercase code is found only by the whole-text fallback
    // below.
    if (run.size() == 6 && SafeReplayCode(run)) return std::string(run);
    i = j;
  }
  // Fallback: the whole text, trimmed and uppercased, so " ab12cd " gives "AB12CD"; anything else
  // gives "".
  const std::string whole = AsciiUpper(Trim(AText));
  return SafeReplayCode(whole) ? whole : std::string();
}

// Exactly six characters, each 0–9 or uppercase A–Z; lowercase letters are rejected.
bool SafeReplayCode(std::string_view ACode) {
  if (ACode.size() != 6) return false;
  return std::all_of(ACode.begin(), ACode.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

bool OpenableStoreLink(std::string_view AUrl) {
  const std::string_view t = Trim(AUrl);
  if (t.size() <= 8 || AsciiLower(t.substr(0, 8)) != "https://") return false;
  // One line of printable text: nothing that could smuggle another command or scheme.
  return std::none_of(t.begin(), t.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

}  // namespace kel
