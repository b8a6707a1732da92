/*
 * Serves a turn-based two-player game over JSON POST requests. Handle checks the method, route,
 * size, JSON shape, application, rate limit and token, then runs a route from TServiceRoutes with
 * a TCtx that holds the connection, the caller and the request time. Routes that change a game run
 * in one write transaction under a per-game lock (Write, OnGame, LockGame), let overdue half-turns
 * pass through Expire, edit an in-memory TGame marked Dirty, and save it with Commit before the
 * commit. The referee checks actions, hashes and winners, and forgets a game when it ends or a
 * write fails. Sweep writes buffered presence, passes overdue turns, cancels abandoned open games
 * and deletes expired replays.
 */
#include "server/service_core.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

#include "records/json_writer.h"
#include "records/profiles.h"
#include "rules/catalog.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

// ---- small helpers ------------------------------------------------------------------------

std::string IsoUtc(std::int64_t AMs) {
  // Milliseconds are cut to whole seconds, so 1500 ms becomes second 1.
  const std::time_t t = static_cast<std::time_t>(AMs / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  // The formatted text is 20 characters plus the terminator, which fits the 32-byte buffer.
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Returns -1, 0 or 1. Runs of digits are compared as whole numbers and any other byte as unsigned.
// For example, "1.10" against "1.9" matches 1 with 1 and '.' with '.', then 10 beats 9 on length,
// giving 1.
int CompareVersions(const std::string& A, const std::string& B) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < A.size() && j < B.size()) {
    if (digit(A[i]) && digit(B[j])) {
      size_t i2 = i, j2 = j;
      while (i2 < A.size() && digit(A[i2])) ++i2;
      while (j2 < B.size() && digit(B[j2])) ++j2;
      // Compare the runs as numbers without overflow: drop leading zeros, then length.
      std::string_view x(A.data() + i, i2 - i), y(B.data() + j, j2 - j);
      while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
      while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
      // After leading zeros are dropped, a longer run is the larger number. A run of only zeros
      // keeps one "0", so "00" and "0" compare equal.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      // Runs of the same length compare lexically, which for digits matches numeric order.
      if (x != y) return x < y ? -1 : 1;
      i = i2;
      j = j2;
      continue;
    }
    // Non-digit bytes, and a digit facing a non-digit, compare as raw unsigned bytes.
    const auto a = static_cast<unsigned char>(A[i]), b = static_cast<unsigned char>(B[j]);
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  // When one string runs out first, the longer one is greater. So "1.2" < "1.2.1", and "1.01"
  // equals "1.1" because 01 and 1 are the same number.
  if (i < A.size()) return 1;
  if (j < B.size()) return -1;
  return 0;
}

namespace {

// Builds a string of ALength characters drawn uniformly from AAlphabet using libsodium random
// bytes taken 64 at a time. The alphabet must not be empty.
std::string RandomFrom(std::string_view AAlphabet, size_t ALength) {
  std::string out;
  out.reserve(ALength);
  // Rejection sampling keeps every character equally likely.
  const unsigned limit = 256 - 256 % static_cast<unsigned>(AAlphabet.size());
  while (out.size() < ALength) {
    unsigned char b[64];
    randombytes_buf(b, sizeof b);
    for (unsigned char c : b) {
      // Bytes at or above limit are skipped. So are bytes left over in a block once the string is
      // full.
      if (c >= limit || out.size() == ALength) continue;
      out += AAlphabet[c % AAlphabet.size()];
    }
  }
  return out;
}

}  // namespace

// Six characters from 36 symbols. Callers retry on a unique-constraint clash, so a repeated code
// costs only another draw.
std::string RandomCode() {
  return RandomFrom("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 6);
}

// 32 characters from 62 symbols. Only TokenHash of it is stored; the plain token is returned once,
// to the client.
std::string RandomToken() {
  return RandomFrom("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 32);
}

// Unkeyed 32-byte BLAKE2b (crypto_generichash), written as 64 hex characters. The same token
// always gives the same text, so it can be looked up through players.token_hash.
std::string TokenHash(const std::string& AToken) {
  unsigned char h[32];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(AToken.data()),
                     AToken.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

namespace {

// Compared against the case-folded name, so the prefix counts in any letter case.
constexpr std::string_view kBotPrefix = "aibot";
// Passed to CalcNewElo only for non-bot sides in Finish.
constexpr int kEloK = 32;  // the captain profiles' K

// Counts code points, not bytes, so a 3-letter name with multibyte letters passes. UTF-8 is
// checked first so NextCodePoint walks well-formed text, and every code point must pass
// IsNameCodePoint.
bool IsValidName(const std::string& AName) {
  if (!IsValidUtf8(AName)) return false;
  size_t pos = 0, n = 0;
  while (pos < AName.size()) {
    if (!IsNameCodePoint(NextCodePoint(AName, pos))) return false;
    ++n;
  }
  return n >= 3 && n <= 16;
}

// Builds a case-insensitive key by folding each code point. It is used for name_key, cs_key and
// the bot_allow settings, so uniqueness and lookups ignore letter case.
std::string FoldKey(std::string_view AText) {
  std::string out;
  size_t pos = 0;
  while (pos < AText.size()) AppendUtf8(FoldCase(NextCodePoint(AText, pos)), out);
  return out;
}

// A typed call sign: trimmed, without "#" and spaces, folded.
std::string CallSignKey(std::string_view AText) {
  std::string s;
  // Only spaces and "#" are removed; other characters stay and go into the fold.
  for (char c : Trim(AText))
    if (c != '#' && c != ' ') s += c;
  return FoldKey(s);
}

// Pads to two digits, so number 7 makes a call sign ending in "07". Every number from 1 to 99
// gives exactly two characters.
std::string TwoDigits(int ANum) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", ANum);
  return buf;
}

// ---- answers ------------------------------------------------------------------------------

struct TReply {
  // An HTTP status. Write and OnGame treat 500 and above as failure and roll back.
  int Status = 200;
  Json Body = Json::object();
};

// The body carries "ok": false, a machine code in "err" that clients can switch on, and an
// optional human text in "msg".
TReply Fail(int AStatus, const char* AErr, const std::string& AMsg = {}) {
  TReply r;
  r.Status = AStatus;
  r.Body["ok"] = false;
  r.Body["err"] = AErr;
  if (!AMsg.empty()) r.Body["msg"] = AMsg;
  return r;
}

TReply BadParam(const std::string& AParam) {
  // Adds "param" naming the field, so clients can point at the bad input.
  TReply r = Fail(400, "bad_param", "chybný parametr " + AParam);
  r.Body["param"] = AParam;
  return r;
}

TReply ServerFail() {
  // A 500 answer, so any transaction it passes through is rolled back.
  return Fail(500, "server", "chyba databáze");
}

TReply Ok() {
  TReply r;
  r.Body["ok"] = true;
  return r;
}

// Reads a request body's fields; the first wrong one is remembered and answered.
class TArgs {
 public:
  // Holds only a reference to the body, which must outlive the TArgs.
  explicit TArgs(const Json& ABody) : FBody(ABody) {}
  // A field set to null counts as absent, the same as in the readers below.
  bool Has(const char* AKey) const {
    const auto it = FBody.find(AKey);
    return it != FBody.end() && !it->is_null();
  }
  // Reads an integer from a JSON integer or a decimal string. A missing or null field gives
  // ADefault, or records a failure when there is no default. Defaults are returned before the
  // range check, so they are never range-checked.
  std::int64_t Int(const char* AKey, std::optional<std::int64_t> ADefault = std::nullopt,
                   std::int64_t AMin = INT32_MIN, std::int64_t AMax = INT32_MAX) {
    const auto it = FBody.find(AKey);
    std::int64_t v = 0;
    if (it == FBody.end() || it->is_null()) {
      // The comma expression records the failure and returns 0. Callers must check Failed() before
      // using any value read.
      if (!ADefault) return Bad(AKey), 0;
      return *ADefault;
    }
    if (it->is_number_integer()) {
      v = it->get<std::int64_t>();
    } else if (it->is_number_unsigned()) {
      return Bad(AKey), 0;
    } else if (it->is_string()) {
      // 64-bit numbers may come as text from writers that fear doubles.
      const std::string& s = it->get_ref<const std::string&>();
      const char* end = s.data() + s.size();
      // from_chars accepts an optional leading '-' but no '+', spaces or decimal point. So "42"
      // gives 42, while "42x", " 42" and "4.2" fail because parsing stops before the end.
      auto [p, ec] = std::from_chars(s.data(), end, v);
      if (ec != std::errc() || p != end || s.empty()) return Bad(AKey), 0;
    } else {
      return Bad(AKey), 0;
    }
    // Values from JSON numbers and from strings face the same bounds. For example, seq read with
    // AMin 1 rejects 0.
    if (v < AMin || v > AMax) return Bad(AKey), 0;
    return v;
  }
  // Accepts booleans, and integers where any non-zero value means true. Anything else records a
  // failure and yields the default.
  bool Bool(const char* AKey, bool ADefault) {
    const auto it = FBody.find(AKey);
    if (it == FBody.end() || it->is_null()) return ADefault;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
    Bad(AKey);
    return ADefault;
  }
  // The size limit is in bytes, not characters. A missing optional field gives an empty string, so
  // missing and empty look the same to callers.
  std::string Str(const char* AKey, bool ARequired, size_t AMaxBytes = 200) {
    const auto it = FBody.find(AKey);
    if (it == FBody.end() || it->is_null()) {
      if (ARequired) Bad(AKey);
      return {};
    }
    if (!it->is_string() || it->get_ref<const std::string&>().size() > AMaxBytes)
      return Bad(AKey), std::string();
    return it->get<std::string>();
  }
  // An object kept as its compact JSON text; "{}" when missing.
  std::string Object(const char* AKey, size_t AMaxBytes) {
    const auto it = FBody.find(AKey);
    if (it == FBody.end() || it->is_null()) return "{}";
    if (!it->is_object()) return Bad(AKey), std::string("{}");
    std::string text = JsonDump(*it);
    if (text.size() > AMaxBytes) return Bad(AKey), std::string("{}");
    return text;
  }
  // True once any read has failed. Reads after a failure still run but are not trusted.
  bool Failed() const { return !FBad.empty(); }
  // Names only the first failing field, because Bad keeps the first key it sees.
  TReply Error() const { return BadParam(FBad); }

 private:
  const Json& FBody;
  std::string FBad;
  void Bad(const char* AKey) {
    if (FBad.empty()) FBad = AKey;
  }
};

}  // namespace

// ---- the routes ---------------------------------------------------------------------------

struct TServiceCore::TGame {
  // Fields mirror a games row. GameFromRow fills them in kGameCols order.
  std::int64_t Id = 0;
  std::string Code, App;
  std::int64_t Proto = 0, Rules = 0;
  std::string MapHash;
  bool IsPublic = false, BotOk = false, FromMatch = false;
  std::int64_t InviteId = 0;
  std::string Status;
  // Sides are numbered 1 and 2, so 3 - side is the other one. Turn is 0 and SideToMove 0 until
  // Start.
  int Turn = 0, SideToMove = 0, FirstSide = 1;
  // Times here are epoch milliseconds; Deadline only means something while the game runs.
  std::int64_t Deadline = 0;
  int TurnSeconds = 60, Claim = 0, WinnerSide = 0;
  std::string EndReason, SetupJson;
  std::int64_t LastSeq = 0, LastEmoteId = 0;
  bool ReadyWait = false;
  int MissLimit = 2;
  std::int64_t Created = 0, Updated = 0, Started = 0;
  // Only kept in memory. Any change to a field SaveGame writes must set it, because Commit saves
  // only Dirty games.
  bool Dirty = false;
};

struct TServiceCore::TSide {
  // One side of a game joined with its player. The call sign, rating, presence and bot flag come
  // from players, the rest from game_sides.
  int Side = 0;
  std::int64_t PlayerId = 0;
  std::string CallSign;
  int Elo = 0;
  int Missed = 0;
  // Empty when that side's last turn end carried no hash, which is stored as NULL.
  std::optional<std::int64_t> LastHash;
  int LastTurnHash = 0;
  std::string SideJson;
  std::int64_t LastSeen = 0;
  // Set only once Finish has rated the game.
  std::optional<int> EloDelta;
  bool Ready = false;
  bool IsBot = false;
  int Claim = 0;
  std::string AppVer;
};

struct TServiceCore::TCtx {
  // Core, Db, Req and Body are references, so a context must not outlive the request or sweep that
  // built it.
  TCtx(TServiceCore& ACore, IDb& ADb, const TRequest& AReq, const Json& ABody, std::int64_t ANow)
      : Core(ACore), Db(ADb), Req(AReq), Body(ABody), Now(ANow) {}
  TServiceCore& Core;
  IDb& Db;
  const TRequest& Req;
  const Json& Body;
  // One timestamp per request, so every time written by one request agrees.
  std::int64_t Now;
  // The caller (token routes).
  std::int64_t Me = 0;
  std::string MyCallSign;
  int MyElo = 0;
  bool MyBot = false;
};

namespace {

// Order must match GameFromRow index by index. MyActiveGames splits this list on commas to add
// "g." prefixes, so entries must stay plain column names.
constexpr const char* kGameCols =
    "id, code, app, proto, rules, map_hash, is_public, bot_ok, from_match, invite_id, status,"
    " turn, side_to_move, first_side, deadline, turn_seconds, claim, winner_side, end_reason,"
    " setup_json, last_seq, last_emote_id, ready_wait, miss_limit, created, updated, started";

}  // namespace

// Every route and its helpers as static functions over one TCtx. Table() maps route names to them.
struct TServiceRoutes {
  using TGame = TServiceCore::TGame;
  using TSide = TServiceCore::TSide;
  using TCtx = TServiceCore::TCtx;

  // -- storage helpers --

  static TGame GameFromRow(const TDbRow& r) {
    // The counter i walks the columns in kGameCols order, so adding a column means adding a read
    // at the same position.
    TGame g;
    size_t i = 0;
    g.Id = r.Int(i++);
    g.Code = r.Str(i++);
    g.App = r.Str(i++);
    g.Proto = r.Int(i++);
    g.Rules = r.Int(i++);
    g.MapHash = r.Str(i++);
    g.IsPublic = r.Int(i++) != 0;
    g.BotOk = r.Int(i++) != 0;
    g.FromMatch = r.Int(i++) != 0;
    g.InviteId = r.Int(i++);
    g.Status = r.Str(i++);
    g.Turn = static_cast<int>(r.Int(i++));
    g.SideToMove = static_cast<int>(r.Int(i++));
    g.FirstSide = static_cast<int>(r.Int(i++));
    g.Deadline = r.Int(i++);
    g.TurnSeconds = static_cast<int>(r.Int(i++));
    g.Claim = static_cast<int>(r.Int(i++));
    g.WinnerSide = static_cast<int>(r.Int(i++));
    g.EndReason = r.Str(i++);
    g.SetupJson = r.Str(i++);
    g.LastSeq = r.Int(i++);
    g.LastEmoteId = r.Int(i++);
    g.ReadyWait = r.Int(i++) != 0;
    g.MissLimit = static_cast<int>(r.Int(i++));
    g.Created = r.Int(i++);
    g.Updated = r.Int(i++);
    g.Started = r.Int(i++);
    return g;
  }

  // Gives nullopt both for a missing row and for a failed query.
  static std::optional<TGame> LoadGame(IDb& db, std::int64_t AId) {
    std::vector<TDbRow> rows;
    if (db.Exec(std::string("SELECT ") + kGameCols + " FROM games WHERE id = ?", {AId}, &rows) !=
            deNone ||
        rows.empty())
      return std::nullopt;
    return GameFromRow(rows[0]);
  }

  // The join refreshes call sign, rating, presence and bot flag from players on every load.
  // Ordering by side puts side 1 first. A failed query gives an empty list.
  static std::vector<TSide> LoadSides(IDb& db, std::int64_t AGameId) {
    std::vector<TDbRow> rows;
    db.Exec(
        "SELECT s.side, s.player_id, p.call_sign, p.elo, s.missed, s.last_hash, s.last_turn_hash,"
        " s.side_json, p.last_seen, s.elo_delta, s.ready, p.is_bot, s.claim, s.app_ver"
        " FROM game_sides s JOIN players p ON p.id = s.player_id WHERE s.game_id = ?"
        " ORDER BY s.side",
        {AGameId}, &rows);
    std::vector<TSide> out;
    for (const TDbRow& r : rows) {
      TSide s;
      s.Side = static_cast<int>(r.Int(0));
      s.PlayerId = r.Int(1);
      s.CallSign = r.Str(2);
      s.Elo = static_cast<int>(r.Int(3));
      s.Missed = static_cast<int>(r.Int(4));
      if (!r.IsNull(5)) s.LastHash = r.Int(5);
      s.LastTurnHash = static_cast<int>(r.Int(6));
      s.SideJson = r.Str(7);
      s.LastSeen = r.Int(8);
      if (!r.IsNull(9)) s.EloDelta = static_cast<int>(r.Int(9));
      s.Ready = r.Int(10) != 0;
      s.IsBot = r.Int(11) != 0;
      s.Claim = static_cast<int>(r.Int(12));
      s.AppVer = r.Str(13);
      out.push_back(std::move(s));
    }
    return out;
  }

  // The pointer points into ASides and becomes invalid when that vector is reassigned, as Finish
  // does.
  static const TSide* SideOf(const std::vector<TSide>& ASides, int ASide) {
    for (const TSide& s : ASides)
      if (s.Side == ASide) return &s;
    return nullptr;
  }
  // 0 means the player is on neither side.
  static int MySide(const std::vector<TSide>& ASides, std::int64_t AMe) {
    for (const TSide& s : ASides)
      if (s.PlayerId == AMe) return s.Side;
    return 0;
  }

  // Writes only the columns that change after creation. Code, setup, version fields, first side
  // and turn length stay as inserted.
  static bool SaveGame(IDb& db, const TGame& g) {
    return db.Exec(
               "UPDATE games SET status = ?, turn = ?, side_to_move = ?, deadline = ?, claim = ?,"
               " winner_side = ?, end_reason = ?, last_seq = ?, last_emote_id = ?, updated = ?,"
               " started = ? WHERE id = ?",
               {g.Status, std::int64_t(g.Turn), std::int64_t(g.SideToMove), g.Deadline,
                std::int64_t(g.Claim), std::int64_t(g.WinnerSide), g.EndReason, g.LastSeq,
                g.LastEmoteId, g.Updated, g.Started, g.Id}) == deNone;
  }

  // Odd turns belong to the first side and even turns to the other. With FirstSide 2, turn 1 is
  // side 2's and turn 2 is side 1's.
  static int SideOfTurn(const TGame& g, int ATurn) {
    return (ATurn % 2 == 1) ? g.FirstSide : 3 - g.FirstSide;
  }

  // Actions are loaded only when the referee reports it needs them. Otherwise an empty list is
  // passed and the query is skipped.
  static std::vector<TRefAction> History(TCtx& c, const TGame& g, const TRefGame& rg) {
    std::vector<TRefAction> out;
    if (!c.Core.FReferee.NeedsHistory(rg)) return out;
    std::vector<TDbRow> rows;
    c.Db.Exec("SELECT turn, data FROM actions WHERE game_id = ? ORDER BY seq", {g.Id}, &rows);
    for (const TDbRow& r : rows) out.push_back({static_cast<int>(r.Int(0)), r.Str(1)});
    return out;
  }

  // The guest's side JSON is filled only once side 2 exists.
  static TRefGame RefGame(const TGame& g, const std::vector<TSide>& ASides) {
    TRefGame rg;
    rg.Id = g.Id;
    rg.SetupJson = g.SetupJson;
    if (const TSide* guest = SideOf(ASides, 2)) rg.GuestSideJson = guest->SideJson;
    rg.Turn = g.Turn;
    rg.LastSeq = g.LastSeq;
    return rg;
  }

  // Ends the game without touching ratings and drops the referee's state. The caller must still
  // save the game, which Dirty arranges through Commit.
  static void Void(TCtx& c, TGame& g, const std::string& AReason) {
    g.Status = "void";
    g.EndReason = AReason;
    g.Updated = c.Now;
    g.Dirty = true;
    c.Core.FReferee.Forget(g.Id);
  }

  // Finished: ratings move for both (bots keep the operator's fixed rating).
  static void Finish(TCtx& c, TGame& g, std::vector<TSide>& ASides, int AWinner,
                     const std::string& AReason) {
    g.Status = "finished";
    g.WinnerSide = AWinner;
    g.EndReason = AReason;
    g.Updated = c.Now;
    g.Dirty = true;
    c.Core.FReferee.Forget(g.Id);
    // Both pointers are taken before ASides is reloaded at the end of this function.
    const TSide* a = SideOf(ASides, 1);
    const TSide* b = SideOf(ASides, 2);
    // With a side missing, the status changes but no rating or win count moves.
    if (!a || !b) return;
    // Both new ratings come from the pre-game ratings, because a and b point at unchanged entries
    // until the reload.
    for (const TSide* s : {a, b}) {
      const TSide* o = s == a ? b : a;
      const bool won = s->Side == AWinner;
      // A bot side keeps its rating (delta 0), but its wins and losses are still counted.
      const int after =
          s->IsBot ? s->Elo : TProfileManager::CalcNewElo(s->Elo, o->Elo, won ? 1.0 : 0.0, kEloK);
      const std::int64_t delta = after - s->Elo;
      c.Db.Exec(
          "UPDATE players SET elo = ?, wins = wins + ?, losses = losses + ? WHERE id = ?",
          {std::int64_t(after), std::int64_t(won ? 1 : 0), std::int64_t(won ? 0 : 1), s->PlayerId});
      c.Db.Exec("UPDATE game_sides SET elo_delta = ? WHERE game_id = ? AND side = ?",
                {delta, g.Id, std::int64_t(s->Side)});
    }
    // The reload lets callers see the new ratings and elo_delta. From here on a and b are invalid.
    ASides = LoadSides(c.Db, g.Id);
  }

  // Half-turns whose time ran out pass; the late side's misses grow, and at the limit the
  // game is lost on time.
  static void Expire(TCtx& c, TGame& g, std::vector<TSide>& ASides) {
    // The grace is converted to milliseconds, like Now and Deadline.
    const std::int64_t grace = c.Core.FCfg.GraceSeconds * 1000LL;
    // Several half-turns can pass in one call after a long idle. With deadline D, 60 s turns and 5
    // s grace, the first pass comes after D+5000 and the next after D+70000.
    while (g.Status == "running" && c.Now > g.Deadline + grace) {
      const int late = g.SideToMove;
      // The stored count and the in-memory Missed move together, so a Finish below rates from
      // consistent data.
      c.Db.Exec("UPDATE game_sides SET missed = missed + 1 WHERE game_id = ? AND side = ?",
                {g.Id, std::int64_t(late)});
      int missed = 0;
      for (TSide& s : ASides)
        if (s.Side == late) missed = ++s.Missed;
      g.Dirty = true;
      // Misses add up across the game for each side, and EndTurn resets a side's count. Reaching
      // MissLimit loses the game for the late side.
      if (missed >= g.MissLimit) {
        Finish(c, g, ASides, 3 - late, "timeout");
        return;
      }
      const TRefGame rg = RefGame(g, ASides);
      // The referee is told the half-turn ended with no action, keeping its state in step with
      // Turn.
      c.Core.FReferee.EndHalfTurn(rg, History(c, g, rg));
      ++g.Turn;
      g.SideToMove = 3 - late;
      // The new deadline counts from the old one, grace included, not from Now. Passes therefore
      // keep a fixed rhythm however late the check runs.
      g.Deadline = g.Deadline + grace + g.TurnSeconds * 1000LL;
      g.Updated = c.Now;
    }
  }

  // A side claims a winner: the referee's own verdict decides when it has one; otherwise
  // two agreeing claims finish the game and contradicting ones void it.
  static void Claim(TCtx& c, TGame& g, std::vector<TSide>& ASides, int ASide, int AWinner) {
    // The claim is written to the side's row and mirrored in ASides, so the check of the other
    // side below sees current values.
    c.Db.Exec("UPDATE game_sides SET claim = ? WHERE game_id = ? AND side = ?",
              {std::int64_t(AWinner), g.Id, std::int64_t(ASide)});
    for (TSide& s : ASides)
      if (s.Side == ASide) s.Claim = AWinner;
    // The game's Claim keeps the first claim made.
    if (g.Claim == 0) g.Claim = AWinner;
    g.Dirty = true;
    const TRefGame rg = RefGame(g, ASides);
    const Byte owner = c.Core.FReferee.Winner(rg, History(c, g, rg));
    if (owner != 0) {
      // The referee names a winning owner. Matching side 1's owner means side 1; any other owner
      // counts as side 2.
      const int verdict = OwnerOfSide(g.SetupJson, 1) == owner ? 1 : 2;
      // Once the referee has a verdict, the claimant agreeing finishes the game and disagreeing
      // voids it. The other side's claim is not consulted.
      if (verdict == AWinner)
        Finish(c, g, ASides, verdict, "win");
      else
        Void(c, g, "dispute");
      return;
    }
    const TSide* other = SideOf(ASides, 3 - ASide);
    // Without a verdict, the game waits until the other side has claimed. For example, side 1
    // claims 2, then side 2 claims 2 and the game finishes for side 2; if side 2 claims 1 instead,
    // it is voided.
    if (!other || other->Claim == 0) return;
    if (other->Claim == AWinner)
      Finish(c, g, ASides, AWinner, "win");
    else
      Void(c, g, "dispute");
  }

  // -- JSON of records --

  static Json SideJsonValue(const std::string& AText) {
    // Stored text that does not parse to an object becomes {}, so clients always get an object.
    Json v = JsonParse(AText);
    return v.is_object() ? v : Json::object();
  }

  static Json GameJson(TCtx& c, const TGame& g, const std::vector<TSide>& ASides, int AMySide,
                       std::optional<std::int64_t> ASinceSeq, std::int64_t ASinceEmote,
                       bool AWithLists = true) {
    Json j = Json::object();
    j["game_id"] = g.Id;
    j["code"] = g.Code;
    j["app"] = g.App;
    j["proto"] = g.Proto;
    j["rules"] = g.Rules;
    j["map_hash"] = g.MapHash;
    j["is_public"] = g.IsPublic;
    j["bot_ok"] = g.BotOk;
    j["status"] = g.Status;
    j["turn"] = g.Turn;
    j["side_to_move"] = g.SideToMove;
    j["first_side"] = g.FirstSide;
    // The deadline is sent only while running; other statuses have no meaningful deadline.
    if (g.Status == "running") j["deadline"] = IsoUtc(g.Deadline);
    j["turn_seconds"] = g.TurnSeconds;
    j["my_side"] = AMySide;
    j["claim"] = g.Claim;
    j["winner_side"] = g.WinnerSide;
    j["end_reason"] = g.EndReason;
    j["ready_wait"] = g.ReadyWait;
    j["miss_limit"] = g.MissLimit;
    j["created"] = IsoUtc(g.Created);
    j["updated"] = IsoUtc(g.Updated);
    Json sides = Json::array();
    for (const TSide& s : ASides) {
      Json o = Json::object();
      o["side"] = s.Side;
      o["call_sign"] = s.CallSign;
      o["elo"] = s.Elo;
      o["missed"] = s.Missed;
      if (s.LastHash)
        o["last_hash"] = *s.LastHash;
      else
        o["last_hash"] = nullptr;
      o["last_turn_hash"] = s.LastTurnHash;
      o["side_json"] = SideJsonValue(s.SideJson);
      // Seconds since last seen, floored at 0 when last_seen lies ahead of Now.
      const std::int64_t ago = std::max<std::int64_t>(0, (c.Now - s.LastSeen) / 1000);
      o["online"] = ago < c.Core.FCfg.OnlineS;
      o["last_seen_s"] = ago;
      if (s.EloDelta) o["elo_delta"] = *s.EloDelta;
      o["ready"] = s.Ready;
      o["bot"] = s.IsBot;
      sides.push_back(std::move(o));
    }
    j["sides"] = std::move(sides);
    j["last_emote_id"] = g.LastEmoteId;
    j["setup_json"] = SideJsonValue(g.SetupJson);
    // MyGames passes false to drop actions and emotes from list views.
    if (AWithLists) {
      Json acts = Json::array();
      std::vector<TDbRow> rows;
      // With no since value every action is sent. A since at or past LastSeq skips the query; for
      // example, since 5 with LastSeq 8 sends seqs 6, 7 and 8.
      if (!ASinceSeq || *ASinceSeq < g.LastSeq) {
        c.Db.Exec(
            "SELECT seq, turn, side, data FROM actions WHERE game_id = ? AND seq > ?"
            " ORDER BY seq",
            {g.Id, ASinceSeq.value_or(0)}, &rows);
      }
      for (const TDbRow& r : rows) {
        Json a = Json::object();
        a["seq"] = r.Int(0);
        a["turn"] = r.Int(1);
        a["side"] = r.Int(2);
        a["data"] = SideJsonValue(r.Str(3));
        acts.push_back(std::move(a));
      }
      j["actions"] = std::move(acts);
      Json emotes = Json::array();
      // Emotes are queried only when newer ones exist than the caller has.
      if (ASinceEmote < g.LastEmoteId) {
        c.Db.Exec(
            "SELECT id, side, code, created FROM emotes WHERE game_id = ? AND id > ?"
            " ORDER BY id",
            {g.Id, ASinceEmote}, &rows);
        for (const TDbRow& r : rows) {
          Json e = Json::object();
          e["id"] = r.Int(0);
          e["side"] = r.Int(1);
          e["code"] = r.Int(2);
          e["created"] = IsoUtc(r.Int(3));
          emotes.push_back(std::move(e));
        }
      }
      j["emotes"] = std::move(emotes);
    }
    return j;
  }

  static TReply GameReply(TCtx& c, const TGame& g, const std::vector<TSide>& ASides,
                          std::optional<std::int64_t> ASinceSeq = std::nullopt,
                          std::int64_t ASinceEmote = 0) {
    TReply r = Ok();
    // True for every status except open, including finished and void.
    r.Body["matched"] = g.Status != "open";
    r.Body["game"] = GameJson(c, g, ASides, MySide(ASides, c.Me), ASinceSeq, ASinceEmote);
    return r;
  }

  struct TH2H {
    int My = 0, Their = 0;
    std::int64_t Last = 0;
  };
  // Counts finished games the two players shared. A game is mine when the winning side equals my
  // side; any other winner counts for them.
  static TH2H HeadToHead(IDb& db, std::int64_t AMe, std::int64_t AOther) {
    TH2H h;
    std::vector<TDbRow> rows;
    db.Exec(
        "SELECT g.winner_side, a.side, g.updated FROM games g"
        " JOIN game_sides a ON a.game_id = g.id AND a.player_id = ?"
        " JOIN game_sides b ON b.game_id = g.id AND b.player_id = ?"
        " WHERE g.status = 'finished'",
        {AMe, AOther}, &rows);
    for (const TDbRow& r : rows) {
      (r.Int(0) == r.Int(1) ? h.My : h.Their)++;
      // Last holds the newest updated time among those games.
      h.Last = std::max(h.Last, r.Int(2));
    }
    return h;
  }
  static Json H2HJson(const TH2H& h) {
    Json j = Json::object();
    j["my_wins"] = h.My;
    j["their_wins"] = h.Their;
    // Null when the two have never finished a game together.
    j["last_game"] = h.Last ? Json(IsoUtc(h.Last)) : Json(nullptr);
    return j;
  }

  struct TPlayer {
    std::int64_t Id = 0;
    std::string CallSign;
    int Elo = 0, Wins = 0, Losses = 0;
    std::int64_t LastSeen = 0;
    bool IsBot = false;
  };
  // Column order matches PlayerFromRow. FriendsList spells the same list with "p." prefixes.
  static constexpr const char* kPlayerCols = "id, call_sign, elo, wins, losses, last_seen, is_bot";
  static TPlayer PlayerFromRow(const TDbRow& r) {
    return {r.Int(0),
            r.Str(1),
            static_cast<int>(r.Int(2)),
            static_cast<int>(r.Int(3)),
            static_cast<int>(r.Int(4)),
            r.Int(5),
            r.Int(6) != 0};
  }
  // Looks up by the same normalization used for storage, so a typed form with "#", spaces or other
  // letter case finds the stored call sign.
  static std::optional<TPlayer> FindPlayer(IDb& db, const std::string& ACallSign) {
    std::vector<TDbRow> rows;
    db.Exec(std::string("SELECT ") + kPlayerCols + " FROM players WHERE cs_key = ?",
            {CallSignKey(ACallSign)}, &rows);
    if (rows.empty()) return std::nullopt;
    return PlayerFromRow(rows[0]);
  }
  static Json PlayerJson(TCtx& c, const TPlayer& p) {
    Json j = Json::object();
    j["id"] = p.Id;
    j["call_sign"] = p.CallSign;
    j["elo"] = p.Elo;
    j["wins"] = p.Wins;
    j["losses"] = p.Losses;
    j["last_seen"] = IsoUtc(p.LastSeen);
    // Presence is compared in milliseconds, matching the seconds test in GameJson.
    j["online"] = c.Now - p.LastSeen < c.Core.FCfg.OnlineS * 1000LL;
    std::vector<TDbRow> rows;
    c.Db.Exec(
        "SELECT COUNT(*) FROM game_sides s JOIN games g ON g.id = s.game_id"
        " WHERE s.player_id = ? AND g.status = 'running'",
        {p.Id}, &rows);
    // Counts only running games; open and paired games do not make a player in_game.
    j["in_game"] = !rows.empty() && rows[0].Int(0) > 0;
    j["bot"] = p.IsBot;
    return j;
  }

  static Json BotInfo(TCtx& c) {
    std::vector<TDbRow> rows;
    // Counts bots whose last heartbeat falls inside BotOnlineS. MIN picks the smallest reported
    // wait among them.
    c.Db.Exec("SELECT COUNT(*), MIN(bot_wait_s) FROM players WHERE is_bot = 1 AND bot_seen > ?",
              {c.Now - c.Core.FCfg.BotOnlineS * 1000LL}, &rows);
    const std::int64_t n = rows.empty() ? 0 : rows[0].Int(0);
    Json j = Json::object();
    j["online"] = n > 0;
    // -1 when no bot is online.
    j["wait_s"] = n > 0 ? rows[0].Int(1) : -1;
    j["count"] = n;
    return j;
  }

  static std::string Setting(IDb& db, const std::string& AKey) {
    std::vector<TDbRow> rows;
    db.Exec("SELECT value FROM settings WHERE key = ?", {AKey}, &rows);
    // A missing key gives an empty string, the same as an empty value.
    return rows.empty() ? std::string() : rows[0].Str(0);
  }

  static void StoreLinks(IDb& db, Json& AOut) {
    AOut["min"] = Setting(db, "min_ver");
    AOut["store_url_android"] = Setting(db, "store_url_android");
    AOut["store_url_win"] = Setting(db, "store_url_win");
  }

  // "update_required" for an application below the operator's minimum.
  static std::optional<TReply> VersionGate(TCtx& c, const std::string& AAppVer) {
    const std::string min = Setting(c.Db, "min_ver");
    // No gate when min_ver is unset. An empty application version is treated as below any set
    // minimum.
    if (min.empty() || (!AAppVer.empty() && CompareVersions(AAppVer, min) >= 0))
      return std::nullopt;
    // Status 426 with the store links, so clients can send users to an update.
    TReply r = Fail(426, "update_required", "aplikace je starší než v" + min);
    StoreLinks(c.Db, r.Body);
    return r;
  }

  // -- transactions --

  // Runs AWork inside a write transaction; a server error rolls it back, and so does a
  // failed commit.
  static TReply Write(TCtx& c, const std::function<TReply()>& AWork) {
    // A failed Begin answers 500 before the work runs.
    if (c.Db.Begin(true) != deNone) return ServerFail();
    TReply r = AWork();
    // Only 500 and above roll back. A 4xx answer commits whatever the work already wrote; Act's
    // illegal-move void, for example, is kept.
    if (r.Status >= 500) {
      c.Db.Rollback();
      return r;
    }
    if (c.Db.Commit() != deNone) {
      c.Db.Rollback();
      return ServerFail();
    }
    return r;
  }

  // Loads a game under its lock for the caller; a failure answer when it cannot go on.
  static std::optional<TReply> LockGame(TCtx& c, std::int64_t AId, TGame& g,
                                        std::vector<TSide>& ASides, int& AMySide) {
    // The lock is taken before the load, so concurrent writers to one game see each other's saved
    // state. Here it is called only from inside Write.
    if (c.Db.Lock(1, AId) != deNone) return ServerFail();
    auto loaded = LoadGame(c.Db, AId);
    if (!loaded) return Fail(404, "no_game", "hra neexistuje");
    g = *loaded;
    ASides = LoadSides(c.Db, AId);
    AMySide = MySide(ASides, c.Me);
    if (AMySide == 0) return Fail(403, "not_player", "v této hře nejsi");
    return std::nullopt;
  }

  static TReply Commit(TCtx& c, TGame& g, TReply AReply) {
    // Saves only Dirty games. A failed save turns the answer into 500 so Write rolls back the
    // whole request.
    if (g.Dirty && !SaveGame(c.Db, g)) return ServerFail();
    return AReply;
  }

  // -- accounts --

  // A free number for a name: the asked one, else the lowest free (AFree), else none.
  static std::vector<bool> TakenNumbers(IDb& db, const std::string& ANameKey) {
    // Index 0 is never used, so numbers 1 to 99 map straight to slots. Stored numbers outside that
    // range are ignored.
    std::vector<bool> taken(100, false);
    std::vector<TDbRow> rows;
    db.Exec("SELECT num FROM players WHERE name_key = ?", {ANameKey}, &rows);
    for (const TDbRow& r : rows)
      if (r.Int(0) >= 1 && r.Int(0) <= 99) taken[static_cast<size_t>(r.Int(0))] = true;
    return taken;
  }

  static bool BotPrefixed(const std::string& AName) {
    // rfind with position 0 only tests the start, so this is a prefix check on the folded name.
    return FoldKey(AName).rfind(kBotPrefix, 0) == 0;
  }

  // Picks the number for a name; a failure answer when it cannot.
  static std::optional<TReply> PickNumber(TCtx& c, const std::string& AName, std::int64_t AAsked,
                                          int& ANum) {
    const std::vector<bool> taken = TakenNumbers(c.Db, FoldKey(AName));
    std::vector<int> free;
    for (int n = 1; n <= 99; ++n)
      if (!taken[static_cast<size_t>(n)]) free.push_back(n);
    // When all 99 numbers are taken, the answer is name_full even if a number was asked for.
    if (free.empty()) return Fail(409, "name_full", "všech 99 čísel je obsazeno");
    if (AAsked > 0) {
      // AAsked is at most 99 here, because both callers reject larger numbers first.
      if (!taken[static_cast<size_t>(AAsked)]) {
        ANum = static_cast<int>(AAsked);
        return std::nullopt;
      }
      TReply r = Fail(409, "num_busy", "číslo je obsazené");
      // Suggests the lowest free number. For example, with 1 and 2 taken, asking for 2 answers
      // num_busy with free 3.
      r.Body["free"] = free.front();
      return r;
    }
    // With no number asked, one free number is drawn uniformly through randombytes_uniform.
    ANum = free[randombytes_uniform(static_cast<std::uint32_t>(free.size()))];
    return std::nullopt;
  }

  static TReply Register(TCtx& c) {
    TArgs a(c.Body);
    const std::string name = a.Str("name", true, 128);
    // 0 means "pick one for me". The wide range keeps values like 150 from failing as a generic
    // parameter; they are caught just below.
    const std::int64_t num = a.Int("num", 0, 0, 9999);
    if (a.Failed()) return a.Error();
    if (!IsValidName(name)) return Fail(400, "bad_name", "jméno: 3–16 písmen nebo číslic");
    if (num > 99) return BadParam("num");
    return Write(c, [&]() -> TReply {
      // Names with the bots' prefix are the operator's: only those he allowed, as bots.
      int botElo = -1;
      if (BotPrefixed(name)) {
        // The setting's value holds the bot's fixed starting rating, read through atoi.
        const std::string allowed = Setting(c.Db, "bot_allow:" + FoldKey(name));
        if (allowed.empty()) return Fail(400, "bad_name", "jméno je vyhrazené AI botům");
        botElo = std::atoi(allowed.c_str());
      }
      int n = 0;
      // The number is picked inside the transaction, and the unique cs_key still settles a race
      // between two registrations.
      if (auto fail = PickNumber(c, name, num, n)) return *fail;
      const std::string callSign = name + TwoDigits(n);
      const std::string token = RandomToken();
      const int elo = botElo >= 0 ? botElo : 1200;
      std::vector<TDbRow> rows;
      // Only the token's hash is stored; the plain token goes out in this answer and nowhere else.
      const TDbError e = c.Db.Exec(
          "INSERT INTO players (name, num, call_sign, cs_key, name_key, token_hash, elo, is_bot,"
          " created, last_seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
          {name, std::int64_t(n), callSign, FoldKey(callSign), FoldKey(name), TokenHash(token),
           std::int64_t(elo), std::int64_t(botElo >= 0 ? 1 : 0), c.Now, c.Now},
          &rows);
      // A unique-constraint clash, on the call sign key or the token hash, answers name_busy
      // rather than a server error.
      if (e == deConstraint) return Fail(409, "name_busy", "jméno je právě zabrané");
      if (e != deNone || rows.empty()) return ServerFail();
      TReply r = Ok();
      r.Body["id"] = rows[0].Int(0);
      r.Body["call_sign"] = callSign;
      r.Body["token"] = token;
      r.Body["elo"] = elo;
      r.Body["name"] = name;
      r.Body["num"] = n;
      return r;
    });
  }

  static TReply Rename(TCtx& c) {
    TArgs a(c.Body);
    const std::string name = a.Str("name", true, 128);
    const std::int64_t num = a.Int("num", 0, 0, 9999);
    if (a.Failed()) return a.Error();
    if (!IsValidName(name)) return Fail(400, "bad_name", "jméno: 3–16 písmen nebo číslic");
    if (num > 99) return BadParam("num");
    return Write(c, [&]() -> TReply {
      std::vector<TDbRow> rows;
      // The caller's current name and number decide whether anything changes.
      c.Db.Exec("SELECT name, num, call_sign FROM players WHERE id = ?", {c.Me}, &rows);
      if (rows.empty()) return ServerFail();
      const bool sameName = FoldKey(rows[0].Str(0)) == FoldKey(name);
      // The same folded name with no number or the same number is answered as unchanged without
      // writing.
      if (sameName && (num == 0 || num == rows[0].Int(1))) {
        TReply r = Ok();
        r.Body["changed"] = false;
        r.Body["call_sign"] = rows[0].Str(2);
        r.Body["name"] = rows[0].Str(0);
        r.Body["num"] = rows[0].Int(1);
        return r;
      }
      // A rename may not move into or out of the bot prefix, and a prefixed name needs a bot
      // account.
      if (BotPrefixed(name) != BotPrefixed(rows[0].Str(0)) || (BotPrefixed(name) && !c.MyBot))
        return Fail(400, "bad_name", "jméno je vyhrazené AI botům");
      int n = 0;
      // The caller's own current number counts as taken, so keeping the name but asking for a new
      // number works like any other pick.
      if (auto fail = PickNumber(c, name, num, n)) return *fail;
      const std::string callSign = name + TwoDigits(n);
      const TDbError e = c.Db.Exec(
          "UPDATE players SET name = ?, num = ?, call_sign = ?, cs_key = ?, name_key = ?"
          " WHERE id = ?",
          {name, std::int64_t(n), callSign, FoldKey(callSign), FoldKey(name), c.Me});
      if (e == deConstraint) return Fail(409, "name_busy", "jméno je právě zabrané");
      if (e != deNone) return ServerFail();
      TReply r = Ok();
      r.Body["changed"] = true;
      r.Body["call_sign"] = callSign;
      r.Body["name"] = name;
      r.Body["num"] = n;
      return r;
    });
  }

  // On failure AFail holds the answer to return: a bad parameter or no_player.
  static std::optional<TPlayer> OtherPlayer(TCtx& c, TArgs& a, TReply& AFail) {
    const std::string cs = a.Str("call_sign", true, 64);
    if (a.Failed()) {
      AFail = a.Error();
      return std::nullopt;
    }
    auto p = FindPlayer(c.Db, cs);
    if (!p) AFail = Fail(404, "no_player", "takový hráč není");
    return p;
  }

  static TReply Find(TCtx& c) {
    TArgs a(c.Body);
    TReply fail;
    auto p = OtherPlayer(c, a, fail);
    if (!p) return fail;
    TReply r = Ok();
    r.Body["player"] = PlayerJson(c, *p);
    // Head-to-head compares the caller with the found player. Finding oneself is not refused here.
    r.Body["h2h"] = H2HJson(HeadToHead(c.Db, c.Me, p->Id));
    return r;
  }

  static TReply H2H(TCtx& c) {
    TArgs a(c.Body);
    TReply fail;
    auto p = OtherPlayer(c, a, fail);
    if (!p) return fail;
    TReply r = Ok();
    r.Body["h2h"] = H2HJson(HeadToHead(c.Db, c.Me, p->Id));
    return r;
  }

  static TReply FriendsList(TCtx& c) {
    std::vector<TDbRow> rows;
    // Friendship is one-way: only rows whose player_id is the caller are listed.
    c.Db.Exec(std::string("SELECT ") +
                  "p.id, p.call_sign, p.elo, p.wins, p.losses, p.last_seen,"
                  " p.is_bot FROM friends f JOIN players p ON p.id = f.friend_id"
                  " WHERE f.player_id = ? ORDER BY p.call_sign",
              {c.Me}, &rows);
    Json list = Json::array();
    for (const TDbRow& row : rows) {
      const TPlayer p = PlayerFromRow(row);
      Json j = PlayerJson(c, p);
      // Runs one head-to-head query per friend.
      j["h2h"] = H2HJson(HeadToHead(c.Db, c.Me, p.Id));
      list.push_back(std::move(j));
    }
    TReply r = Ok();
    r.Body["friends"] = std::move(list);
    return r;
  }

  static TReply FriendAdd(TCtx& c) {
    TArgs a(c.Body);
    TReply fail;
    auto p = OtherPlayer(c, a, fail);
    if (!p) return fail;
    // A player cannot befriend themselves; the check is on ids, after lookup.
    if (p->Id == c.Me) return Fail(400, "self", "to jsi ty");
    return Write(c, [&]() -> TReply {
      std::vector<TDbRow> rows;
      c.Db.Exec("SELECT COUNT(*) FROM friends WHERE player_id = ?", {c.Me}, &rows);
      // The count includes existing friends, so at the limit even re-adding a current friend
      // answers friends_full.
      if (!rows.empty() && rows[0].Int(0) >= c.Core.FCfg.MaxFriends)
        return Fail(409, "friends_full", "víc přátel nejde");
      // ON CONFLICT DO NOTHING makes a repeat add succeed without a duplicate row.
      if (c.Db.Exec("INSERT INTO friends (player_id, friend_id, created) VALUES (?, ?, ?)"
                    " ON CONFLICT DO NOTHING",
                    {c.Me, p->Id, c.Now}) != deNone)
        return ServerFail();
      return Ok();
    });
  }

  static TReply FriendRemove(TCtx& c) {
    TArgs a(c.Body);
    TReply fail;
    auto p = OtherPlayer(c, a, fail);
    if (!p) return fail;
    return Write(c, [&]() -> TReply {
      // Removing someone who is not a friend deletes nothing and still answers ok.
      if (c.Db.Exec("DELETE FROM friends WHERE player_id = ? AND friend_id = ?", {c.Me, p->Id}) !=
          deNone)
        return ServerFail();
      return Ok();
    });
  }

  // Expects the columns id, call_sign, elo, wins and losses at positions 0 to 4.
  static Json RowJson(const TDbRow& r, int ARank, bool AWithId) {
    Json j = Json::object();
    j["rank"] = ARank;
    if (AWithId) j["id"] = r.Int(0);
    j["call_sign"] = r.Str(1);
    j["elo"] = r.Int(2);
    j["wins"] = r.Int(3);
    j["losses"] = r.Int(4);
    return j;
  }

  static TReply Ladder(TCtx& c) {
    // Ranked: people with at least one finished game; bots keep their fixed ratings apart.
    std::vector<TDbRow> rows;
    c.Db.Exec(
        "SELECT id, call_sign, elo, wins, losses FROM players WHERE is_bot = 0"
        " AND wins + losses > 0 ORDER BY elo DESC, id LIMIT 50",
        {}, &rows);
    Json top = Json::array();
    int rank = 0;
    for (const TDbRow& r : rows) top.push_back(RowJson(r, ++rank, false));
    // rows is reused, so the top list must be built before this query.
    c.Db.Exec("SELECT id, call_sign, elo, wins, losses, is_bot FROM players WHERE id = ?", {c.Me},
              &rows);
    TReply r = Ok();
    r.Body["top"] = std::move(top);
    if (!rows.empty()) {
      // A copy, because rows is overwritten by the rank count below.
      const TDbRow me = rows[0];
      int myRank = 0;
      // Bots and players with no finished game get rank 0.
      if (me.Int(5) == 0 && me.Int(3) + me.Int(4) > 0) {
        c.Db.Exec(
            "SELECT COUNT(*) FROM players WHERE is_bot = 0 AND wins + losses > 0"
            " AND (elo > ? OR (elo = ? AND id < ?))",
            {me.Int(2), me.Int(2), me.Int(0)}, &rows);
        // Rank is 1 plus the number of ranked players ahead in the same order. With rating 1250
        // and id 7, players (1300, id 3) and (1250, id 5) are ahead, giving rank 3.
        myRank = 1 + static_cast<int>(rows.empty() ? 0 : rows[0].Int(0));
      }
      r.Body["me"] = RowJson(me, myRank, true);
    }
    return r;
  }

  // -- games: create, join, match --

  struct TVersion {
    std::int64_t Proto = 0, Rules = 0;
    std::string MapHash, SetupJson, SideJson, AppVer;
    int TurnSeconds = 60;
    bool ReadyWait = false;
  };

  static std::optional<TReply> ReadVersion(TCtx& c, TArgs& a, TVersion& v, bool ASetup) {
    // proto and rules have no default, so both are required.
    v.Proto = a.Int("proto", std::nullopt);
    v.Rules = a.Int("rules", std::nullopt);
    v.MapHash = a.Str("map_hash", true, 200);
    if (ASetup) {
      // Setup and turn length are read only when creating or matching; joining inherits them from
      // the game.
      v.SetupJson = a.Object("setup_json", 4000);
      v.TurnSeconds = static_cast<int>(a.Int("turn_seconds", 60, 0, 3600));
      a.Int("first_side", 1, 0, 2);
    }
    v.SideJson = a.Object("side_json", 4000);
    v.AppVer = a.Str("app_ver", false, 40);
    v.ReadyWait = a.Bool("ready_wait", false);
    if (a.Failed()) return a.Error();
    if (ASetup && !SetupIsPlayable(v.SetupJson)) return BadParam("setup_json");
    // 0 means the default of 60 seconds, and values from 1 to 9 are refused. For example, 5
    // answers bad_param for turn_seconds.
    if (v.TurnSeconds == 0) v.TurnSeconds = 60;
    if (v.TurnSeconds < 10) return BadParam("turn_seconds");
    // The version gate runs last, after every field is known to be valid.
    return VersionGate(c, v.AppVer);
  }

  static std::optional<TReply> CheckOpenCount(TCtx& c) {
    std::vector<TDbRow> rows;
    // Counts open games the caller hosts as side 1.
    c.Db.Exec(
        "SELECT COUNT(*) FROM games g JOIN game_sides s ON s.game_id = g.id"
        " WHERE s.player_id = ? AND s.side = 1 AND g.status = 'open'",
        {c.Me}, &rows);
    if (!rows.empty() && rows[0].Int(0) >= c.Core.FCfg.MaxOpenGames)
      return Fail(409, "too_many_open", "příliš mnoho čekajících her");
    return std::nullopt;
  }

  static std::optional<TGame> NewGame(TCtx& c, const TVersion& v, bool APublic, bool ABotOk,
                                      bool AFromMatch, std::int64_t AInvite) {
    // Royal fleet moves first, so the first side follows from the host's fleet.
    const int firstSide = OwnerOfSide(v.SetupJson, 1) == 1 ? 1 : 2;
    // Up to eight tries at a unique code. If all clash, or another error occurs, the result is
    // nullopt and callers answer 500.
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::vector<TDbRow> rows;
      const TDbError e = c.Db.Exec(
          "INSERT INTO games (code, app, proto, rules, map_hash, is_public, bot_ok, from_match,"
          " invite_id, status, turn, side_to_move, first_side, deadline, turn_seconds,"
          " setup_json, ready_wait, miss_limit, created, updated)"
          " VALUES (?, 'kel', ?, ?, ?, ?, ?, ?, ?, 'open', 0, 0, ?, 0, ?, ?, ?, ?, ?, ?)"
          " RETURNING id",
          {RandomCode(), v.Proto, v.Rules, v.MapHash, std::int64_t(APublic), std::int64_t(ABotOk),
           std::int64_t(AFromMatch), AInvite, std::int64_t(firstSide), std::int64_t(v.TurnSeconds),
           v.SetupJson, std::int64_t(v.ReadyWait), std::int64_t(c.Core.FCfg.MissLimit), c.Now,
           c.Now},
          &rows);
      if (e == deConstraint) continue;  // the code was taken; draw another
      if (e != deNone || rows.empty()) return std::nullopt;
      const std::int64_t id = rows[0].Int(0);
      // The creator is always side 1 and stores their own ready-wait wish as ready.
      if (c.Db.Exec("INSERT INTO game_sides (game_id, side, player_id, side_json, app_ver,"
                    " ready) VALUES (?, 1, ?, ?, ?, ?)",
                    {id, c.Me, v.SideJson, v.AppVer, std::int64_t(v.ReadyWait)}) != deNone)
        return std::nullopt;
      // Reloaded so the returned record holds the id and the database defaults.
      return LoadGame(c.Db, id);
    }
    return std::nullopt;
  }

  // The caller takes side 2; the game runs at once unless both sides asked to wait.
  static bool Pair(TCtx& c, TGame& g, const TVersion& v) {
    // The primary key on (game_id, side) refuses a second guest in the same game.
    if (c.Db.Exec("INSERT INTO game_sides (game_id, side, player_id, side_json, app_ver, ready)"
                  " VALUES (?, 2, ?, ?, ?, ?)",
                  {g.Id, c.Me, v.SideJson, v.AppVer, std::int64_t(v.ReadyWait)}) != deNone)
      return false;
    g.Updated = c.Now;
    g.Dirty = true;
    // Both the game and the guest must ask to wait. Otherwise the game starts at once, and Ready
    // starts a paired game later.
    if (g.ReadyWait && v.ReadyWait) {
      g.Status = "paired";
      return true;
    }
    Start(c, g);
    return true;
  }

  static void Start(TCtx& c, TGame& g) {
    g.Status = "running";
    g.Turn = 1;
    g.SideToMove = g.FirstSide;
    // The first deadline counts from the pairing time.
    g.Deadline = c.Now + g.TurnSeconds * 1000LL;
    g.Started = c.Now;
    g.Updated = c.Now;
    g.Dirty = true;
  }

  static TReply CreateGame(TCtx& c) {
    TArgs a(c.Body);
    TVersion v;
    if (auto fail = ReadVersion(c, a, v, true)) return *fail;
    const bool isPublic = a.Bool("is_public", false);
    const bool botOk = a.Bool("bot_ok", false);
    const std::string invite = a.Str("invite_call_sign", false, 64);
    if (a.Failed()) return a.Error();
    std::int64_t inviteId = 0;
    // The invited player is looked up before the transaction, and self-invites are refused.
    if (!invite.empty()) {
      auto p = FindPlayer(c.Db, invite);
      if (!p) return Fail(404, "no_player", "takový hráč není");
      if (p->Id == c.Me) return Fail(400, "self", "to jsi ty");
      inviteId = p->Id;
    }
    return Write(c, [&]() -> TReply {
      if (auto fail = CheckOpenCount(c)) return *fail;
      // An invited game is never public, whatever is_public said.
      auto g = NewGame(c, v, isPublic && inviteId == 0, botOk, false, inviteId);
      if (!g) return ServerFail();
      return GameReply(c, *g, LoadSides(c.Db, g->Id));
    });
  }

  static std::optional<TReply> CanJoin(TCtx& c, const TGame& g, const TVersion& v) {
    if (g.Status != "open") return Fail(409, "not_open", "hra už nečeká");
    if (g.InviteId != 0 && g.InviteId != c.Me)
      return Fail(403, "invite_other", "hra je pro jiného hráče");
    if (c.MyBot && !g.BotOk) return Fail(403, "bot_not_allowed", "hostitel nechce AI bota");
    if (g.Proto != v.Proto || g.Rules != v.Rules || g.MapHash != v.MapHash)
      return Fail(409, "version_mismatch", "jiná verze pravidel nebo map");
    return std::nullopt;
  }

  static TReply JoinGame(TCtx& c) {
    TArgs a(c.Body);
    TVersion v;
    if (auto fail = ReadVersion(c, a, v, false)) return *fail;
    // Codes are trimmed and upper-cased to match RandomCode's alphabet.
    const std::string code = AsciiUpper(Trim(a.Str("code", true, 32)));
    if (a.Failed()) return a.Error();
    return Write(c, [&]() -> TReply {
      std::vector<TDbRow> rows;
      c.Db.Exec("SELECT id FROM games WHERE code = ?", {code}, &rows);
      if (rows.empty()) return Fail(404, "no_game", "hra s tímto kódem není");
      const std::int64_t id = rows[0].Int(0);
      // The id is found first, then the game is locked and reloaded, so its status is current
      // under the lock.
      if (c.Db.Lock(1, id) != deNone) return ServerFail();
      auto g = LoadGame(c.Db, id);
      if (!g) return ServerFail();
      std::vector<TSide> sides = LoadSides(c.Db, id);
      const int mine = MySide(sides, c.Me);
      // A join whose answer was lost comes back to the same game.
      if (mine == 2) return GameReply(c, *g, sides);
      if (mine == 1) return Fail(409, "own_game", "v této hře už jsi");
      if (auto fail = CanJoin(c, *g, v)) return *fail;
      if (!Pair(c, *g, v)) return ServerFail();
      // Reloaded so the answer includes the new side 2.
      sides = LoadSides(c.Db, id);
      return Commit(c, *g, GameReply(c, *g, sides));
    });
  }

  static TReply Match(TCtx& c) {
    TArgs a(c.Body);
    TVersion v;
    if (auto fail = ReadVersion(c, a, v, true)) return *fail;
    return Write(c, [&]() -> TReply {
      // One matchmaker at a time, across processes.
      if (c.Db.Lock(2, 0) != deNone) return ServerFail();
      std::vector<TDbRow> rows;
      // Gives back the caller's newest matchmade game of the same version that is open, paired or
      // running. Repeated calls therefore return the same game.
      c.Db.Exec(
          "SELECT g.id FROM games g JOIN game_sides s ON s.game_id = g.id"
          " WHERE s.player_id = ? AND g.from_match = 1 AND g.status IN ('open', 'paired',"
          " 'running') AND g.proto = ? AND g.rules = ? AND g.map_hash = ?"
          " ORDER BY g.id DESC LIMIT 1",
          {c.Me, v.Proto, v.Rules, v.MapHash}, &rows);
      if (!rows.empty()) {
        auto g = LoadGame(c.Db, rows[0].Int(0));
        if (!g) return ServerFail();
        return GameReply(c, *g, LoadSides(c.Db, g->Id));
      }
      // Takes the oldest public, uninvited open game of the same version from another host seen
      // within OpenHostTimeoutS. A bot caller only gets games with bot_ok.
      c.Db.Exec(
          "SELECT g.id FROM games g JOIN game_sides s ON s.game_id = g.id AND s.side = 1"
          " JOIN players p ON p.id = s.player_id"
          " WHERE g.status = 'open' AND g.is_public = 1 AND g.proto = ? AND g.rules = ?"
          " AND g.map_hash = ? AND g.invite_id = 0 AND s.player_id <> ?"
          " AND p.last_seen >= ? AND (g.bot_ok = 1 OR ? = 0) ORDER BY g.id LIMIT 1",
          {v.Proto, v.Rules, v.MapHash, c.Me, c.Now - c.Core.FCfg.OpenHostTimeoutS * 1000LL,
           std::int64_t(c.MyBot)},
          &rows);
      if (!rows.empty()) {
        const std::int64_t id = rows[0].Int(0);
        if (c.Db.Lock(1, id) != deNone) return ServerFail();
        auto g = LoadGame(c.Db, id);
        // Status 500 rolls back, so nothing is written when the game changed between the search
        // and the lock.
        if (!g || g->Status != "open") return Fail(500, "server", "hra se mezitím změnila");
        if (!Pair(c, *g, v)) return ServerFail();
        return Commit(c, *g, GameReply(c, *g, LoadSides(c.Db, id)));
      }
      if (auto fail = CheckOpenCount(c)) return *fail;
      // Nothing fit, so the caller hosts a new public matchmade game that bots may join.
      auto g = NewGame(c, v, true, true, true, 0);
      if (!g) return ServerFail();
      return GameReply(c, *g, LoadSides(c.Db, g->Id));
    });
  }

  // -- games: play --

  using TGameWork = std::function<TReply(TGame&, std::vector<TSide>&, int)>;

  // A write on one game under its lock by one of its players; half-turns past their time
  // pass first, and the game is saved with the answer.
  static TReply OnGame(TCtx& c, std::int64_t AId, const TGameWork& AWork) {
    return Write(c, [&]() -> TReply {
      TGame g;
      std::vector<TSide> sides;
      int side = 0;
      if (auto fail = LockGame(c, AId, g, sides, side)) return *fail;
      Expire(c, g, sides);
      TReply r = AWork(g, sides, side);
      // Error answers return without saving. Other answers save the game, including changes from
      // Expire.
      return r.Status >= 500 ? r : Commit(c, g, std::move(r));
    });
  }

  static TReply NotRunning() { return Fail(409, "not_running", "hra neběží"); }

  // Whether the caller may play half-turn ATurn now.
  static std::optional<TReply> TurnCheck(const TGame& g, int ASide, std::int64_t ATurn) {
    // The order of checks matters. A late action for one's own passed half-turn answers deadline,
    // not not_your_turn. With FirstSide 1 at turn 4, side 1 sending turn 3 gets deadline because
    // SideOfTurn(3) is 1.
    if (ATurn < g.Turn && SideOfTurn(g, static_cast<int>(ATurn)) == ASide)
      return Fail(409, "deadline", "čas tahu vypršel");
    if (ASide != g.SideToMove) return Fail(409, "not_your_turn", "nejsi na tahu");
    if (ATurn != g.Turn) return Fail(409, "bad_turn", "jiný půltah");
    return std::nullopt;
  }

  static TReply Act(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    const std::int64_t seq = a.Int("seq", std::nullopt, 1);
    const std::int64_t turn = a.Int("turn", std::nullopt, 0);
    const std::string data = a.Object("data", 2000);
    if (a.Failed()) return a.Error();
    bool refereed = false;
    TReply reply = OnGame(c, id, [&](TGame& g, std::vector<TSide>& sides, int side) -> TReply {
      if (g.Status != "running") return NotRunning();
      // Actions are numbered game-wide without gaps. A wrong seq returns the expected one so the
      // client can resync.
      if (seq != g.LastSeq + 1) {
        TReply r = Fail(409, "bad_seq", "čekám jiné pořadí akce");
        r.Body["expected"] = g.LastSeq + 1;
        return r;
      }
      if (auto fail = TurnCheck(g, side, turn)) return *fail;
      const TRefGame rg = RefGame(g, sides);
      // Set before the referee sees the action, so a 500 afterwards makes it forget state that
      // already includes the action.
      refereed = true;
      const std::string refusal =
          c.Core.FReferee.Act(rg, History(c, g, rg), OwnerOfSide(g.SetupJson, side), data, seq);
      if (!refusal.empty()) {
        // An illegal action voids the game. The 409 answer lets OnGame save the void.
        Void(c, g, "illegal");
        return Fail(409, "illegal", "tah neodpovídá pravidlům: " + refusal);
      }
      if (c.Db.Exec("INSERT INTO actions (game_id, seq, turn, side, data, created)"
                    " VALUES (?, ?, ?, ?, ?, ?)",
                    {g.Id, seq, turn, std::int64_t(side), data, c.Now}) != deNone)
        return ServerFail();
      g.LastSeq = seq;
      g.Updated = c.Now;
      g.Dirty = true;
      TReply r = Ok();
      r.Body["seq"] = seq;
      return r;
    });
    // A copy ahead of what was stored is rebuilt on its next use.
    if (reply.Status >= 500 && refereed) c.Core.FReferee.Forget(id);
    return reply;
  }

  static TReply EndTurn(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    const std::int64_t turn = a.Int("turn", std::nullopt, 0);
    // Any 64-bit value is allowed; 0 and -1 are treated as no hash below.
    const std::int64_t hash = a.Int("hash", 0, INT64_MIN, INT64_MAX);
    const std::int64_t flags = a.Int("flags", 0, 0, 255);
    const std::int64_t result = a.Int("result", 0, 0, 2);
    if (a.Failed()) return a.Error();
    bool refereed = false;
    TReply reply = OnGame(c, id, [&](TGame& g, std::vector<TSide>& sides, int side) -> TReply {
      if (g.Status != "running") return NotRunning();
      // Any non-zero flags void the game: desync when bit value 2 is set, otherwise illegal.
      if (flags != 0) {
        Void(c, g, (flags & 2) ? "desync" : "illegal");
        return GameReply(c, g, sides);
      }
      if (auto fail = TurnCheck(g, side, turn)) return *fail;
      const TRefGame rg = RefGame(g, sides);
      const std::vector<TRefAction> history = History(c, g, rg);
      // -1 ("no hash") is a result riding on an end without a state to compare; older
      // games sent 0 for it.
      const bool hashed = hash != 0 && hash != -1;
      if (hashed && hash != c.Core.FReferee.HashNow(rg, history)) {
        Void(c, g, "desync");
        return GameReply(c, g, sides);
      }
      // Ending one's own turn clears that side's missed count. An unhashed end stores NULL.
      if (c.Db.Exec("UPDATE game_sides SET last_hash = ?, last_turn_hash = ?, missed = 0"
                    " WHERE game_id = ? AND side = ?",
                    {hashed ? TDbValue(hash) : TDbValue(nullptr), turn, g.Id,
                     std::int64_t(side)}) != deNone)
        return ServerFail();
      refereed = true;
      c.Core.FReferee.EndHalfTurn(rg, history);
      ++g.Turn;
      g.SideToMove = 3 - side;
      // The deadline counts from now, unlike Expire's fixed rhythm.
      g.Deadline = c.Now + g.TurnSeconds * 1000LL;
      g.Updated = c.Now;
      g.Dirty = true;
      // Reloaded so Claim sees the fresh hash and claim columns.
      sides = LoadSides(c.Db, g.Id);
      // A claim rides on the turn end and is judged after the turn has passed.
      if (result != 0) Claim(c, g, sides, side, static_cast<int>(result));
      return GameReply(c, g, sides);
    });
    if (reply.Status >= 500 && refereed) c.Core.FReferee.Forget(id);
    return reply;
  }

  static TReply Report(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    const std::int64_t flags = a.Int("flags", 0, 0, 255);
    const std::int64_t result = a.Int("result", 0, 0, 2);
    if (a.Failed()) return a.Error();
    return OnGame(c, id, [&](TGame& g, std::vector<TSide>& sides, int side) -> TReply {
      if (g.Status != "running") return NotRunning();
      // Like EndTurn's flags and claim, but without ending a half-turn, so either side may report
      // at any time while running.
      if (flags != 0)
        Void(c, g, (flags & 2) ? "desync" : "illegal");
      else if (result != 0)
        Claim(c, g, sides, side, static_cast<int>(result));
      return GameReply(c, g, sides);
    });
  }

  static TReply Leave(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    if (a.Failed()) return a.Error();
    return OnGame(c, id, [&](TGame& g, std::vector<TSide>& sides, int side) -> TReply {
      bool cancelled = false;
      // An open game may be cancelled only by its host. A paired game may be cancelled by either
      // side.
      if (g.Status == "open" || g.Status == "paired") {
        if (side != 1 && g.Status == "open")
          return Fail(403, "not_host", "zrušit může jen zakladatel");
        Void(c, g, "cancelled");
        cancelled = true;
      } else if (g.Status == "running") {
        // Leaving a running game resigns it to the other side. Finished and void games are
        // returned unchanged.
        Finish(c, g, sides, 3 - side, "resign");
      }
      TReply r = GameReply(c, g, sides);
      r.Body["cancelled"] = cancelled;
      return r;
    });
  }

  static TReply Ready(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    if (a.Failed()) return a.Error();
    return OnGame(c, id, [&](TGame& g, std::vector<TSide>& sides, int side) -> TReply {
      if (g.Status != "paired") return Fail(409, "not_paired", "hra nečeká na start");
      // Marking ready twice is harmless; only the other side's flag decides the start.
      c.Db.Exec("UPDATE game_sides SET ready = 1 WHERE game_id = ? AND side = ?",
                {g.Id, std::int64_t(side)});
      sides = LoadSides(c.Db, g.Id);
      const TSide* other = SideOf(sides, 3 - side);
      // The game starts only when the other side was already ready.
      if (other && other->Ready) Start(c, g);
      g.Updated = c.Now;
      g.Dirty = true;
      return GameReply(c, g, sides);
    });
  }

  static TReply Poll(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    // The default 0 is a value, not "none", so a first poll still gets every action because 0 <
    // LastSeq.
    const std::int64_t sinceSeq = a.Int("since_seq", 0, INT64_MIN, INT64_MAX);
    const std::int64_t sinceEmote = a.Int("since_emote", 0, INT64_MIN, INT64_MAX);
    if (a.Failed()) return a.Error();
    // A plain read with no lock or transaction.
    auto g = LoadGame(c.Db, id);
    if (!g) return Fail(404, "no_game", "hra neexistuje");
    std::vector<TSide> sides = LoadSides(c.Db, id);
    if (MySide(sides, c.Me) == 0) return Fail(403, "not_player", "v této hře nejsi");
    // A half-turn past its time passes on the next look at the game: a read, until then.
    if (g->Status == "running" && c.Now > g->Deadline + c.Core.FCfg.GraceSeconds * 1000LL)
      return OnGame(c, id, [&](TGame& AGame, std::vector<TSide>& ASides, int) -> TReply {
        return GameReply(c, AGame, ASides, sinceSeq, sinceEmote);
      });
    return GameReply(c, *g, sides, sinceSeq, sinceEmote);
  }

  static TReply Emote(TCtx& c) {
    TArgs a(c.Body);
    const std::int64_t id = a.Int("game_id", std::nullopt, 1, INT64_MAX);
    // Only codes 1 to 9 are stored.
    const std::int64_t code = a.Int("code", std::nullopt, 1, 9);
    if (a.Failed()) return a.Error();
    return OnGame(c, id, [&](TGame& g, std::vector<TSide>&, int side) -> TReply {
      // Emotes are allowed while paired as well as running.
      if (g.Status != "running" && g.Status != "paired") return NotRunning();
      std::vector<TDbRow> rows;
      if (c.Db.Exec("INSERT INTO emotes (game_id, side, code, created) VALUES (?, ?, ?, ?)"
                    " RETURNING id",
                    {g.Id, std::int64_t(side), code, c.Now}, &rows) != deNone ||
          rows.empty())
        return ServerFail();
      // LastEmoteId lets pollers skip the emote query when nothing new exists.
      g.LastEmoteId = rows[0].Int(0);
      g.Dirty = true;
      TReply r = Ok();
      r.Body["id"] = g.LastEmoteId;
      return r;
    });
  }

  static std::vector<TGame> MyActiveGames(TCtx& c) {
    std::vector<TDbRow> rows;
    std::string sql = "SELECT ";
    // Prefixes each column with "g.". "SELECT " is 7 characters, so a longer string means a column
    // is already in and needs a comma.
    for (std::string_view col : Split(kGameCols, ',')) {
      if (sql.size() > 7) sql += ", ";
      sql += "g.";
      sql += Trim(col);
    }
    sql +=
        " FROM games g JOIN game_sides s ON s.game_id = g.id WHERE s.player_id = ?"
        " AND g.status IN ('open', 'paired', 'running') ORDER BY g.id";
    c.Db.Exec(sql, {c.Me}, &rows);
    std::vector<TGame> out;
    for (const TDbRow& r : rows) out.push_back(GameFromRow(r));
    return out;
  }

  static TReply MyGames(TCtx& c) {
    Json list = Json::array();
    for (const TGame& g : MyActiveGames(c)) {
      const auto sides = LoadSides(c.Db, g.Id);
      // One sides query per game, and lists are left out.
      list.push_back(GameJson(c, g, sides, MySide(sides, c.Me), std::nullopt, 0, false));
    }
    TReply r = Ok();
    r.Body["games"] = std::move(list);
    return r;
  }

  static Json WhoJson(const std::string& ACallSign, std::int64_t AElo) {
    Json j = Json::object();
    j["call_sign"] = ACallSign;
    j["elo"] = AElo;
    return j;
  }

  static TReply Inbox(TCtx& c) {
    std::vector<TDbRow> rows;
    // Open games that invite the caller, with the host's details.
    c.Db.Exec(
        "SELECT g.id, g.code, p.call_sign, p.elo, p.id, g.proto, g.rules, g.map_hash,"
        " g.turn_seconds, g.first_side, g.created FROM games g"
        " JOIN game_sides s ON s.game_id = g.id AND s.side = 1"
        " JOIN players p ON p.id = s.player_id"
        " WHERE g.invite_id = ? AND g.status = 'open' ORDER BY g.id",
        {c.Me}, &rows);
    Json invites = Json::array();
    for (const TDbRow& r : rows) {
      // One head-to-head query per invite, against the host.
      const TH2H h = HeadToHead(c.Db, c.Me, r.Int(4));
      Json j = Json::object();
      j["game_id"] = r.Int(0);
      j["code"] = r.Str(1);
      j["from"] = WhoJson(r.Str(2), r.Int(3));
      j["h2h"] = H2HJson(h);
      j["proto"] = r.Int(5);
      j["rules"] = r.Int(6);
      j["map_hash"] = r.Str(7);
      j["turn_seconds"] = r.Int(8);
      j["first_side"] = r.Int(9);
      j["created"] = IsoUtc(r.Int(10));
      invites.push_back(std::move(j));
    }
    Json games = Json::array();
    for (const TGame& g : MyActiveGames(c)) {
      const auto sides = LoadSides(c.Db, g.Id);
      const int mine = MySide(sides, c.Me);
      Json j = Json::object();
      j["game_id"] = g.Id;
      j["code"] = g.Code;
      j["status"] = g.Status;
      j["my_side"] = mine;
      // An open game has no guest yet, so it has no "opponent".
      if (const TSide* o = SideOf(sides, 3 - mine)) j["opponent"] = WhoJson(o->CallSign, o->Elo);
      j["turn"] = g.Turn;
      j["side_to_move"] = g.SideToMove;
      // True only for a running game waiting on the caller's side.
      j["my_turn"] = g.Status == "running" && g.SideToMove == mine;
      if (g.Status == "running") j["deadline"] = IsoUtc(g.Deadline);
      j["updated"] = IsoUtc(g.Updated);
      games.push_back(std::move(j));
    }
    TReply r = Ok();
    r.Body["invites"] = std::move(invites);
    r.Body["games"] = std::move(games);
    return r;
  }

  static TReply Lobby(TCtx& c) {
    TArgs a(c.Body);
    // 0 means every rule set.
    const std::int64_t rules = a.Int("rules", 0);
    if (a.Failed()) return a.Error();
    std::vector<TDbRow> rows;
    c.Db.Exec(
        "SELECT g.id, g.code, p.call_sign, p.elo, g.proto, g.rules, g.map_hash,"
        " g.turn_seconds, g.first_side, g.created, g.bot_ok, g.setup_json FROM games g"
        " JOIN game_sides s ON s.game_id = g.id AND s.side = 1"
        " JOIN players p ON p.id = s.player_id"
        " WHERE g.status = 'open' AND g.is_public = 1 AND s.player_id <> ?"
        " AND (? = 0 OR g.rules = ?) ORDER BY g.id LIMIT 50",
        {c.Me, rules, rules}, &rows);
    Json games = Json::array();
    for (const TDbRow& r : rows) {
      Json j = Json::object();
      j["game_id"] = r.Int(0);
      j["code"] = r.Str(1);
      j["host"] = WhoJson(r.Str(2), r.Int(3));
      j["proto"] = r.Int(4);
      j["rules"] = r.Int(5);
      j["map_hash"] = r.Str(6);
      j["turn_seconds"] = r.Int(7);
      j["first_side"] = r.Int(8);
      j["created"] = IsoUtc(r.Int(9));
      j["bot_ok"] = r.Int(10) != 0;
      j["setup_json"] = SideJsonValue(r.Str(11));
      games.push_back(std::move(j));
    }
    // Public running or paired games without the caller, newest first. rows now holds this list
    // instead of the open games.
    c.Db.Exec(
        "SELECT g.id, g.status, pa.call_sign, pa.elo, pb.call_sign, pb.elo, g.turn,"
        " g.started, pa.is_bot + pb.is_bot FROM games g"
        " JOIN game_sides a ON a.game_id = g.id AND a.side = 1"
        " JOIN game_sides b ON b.game_id = g.id AND b.side = 2"
        " JOIN players pa ON pa.id = a.player_id JOIN players pb ON pb.id = b.player_id"
        " WHERE g.status IN ('running', 'paired') AND g.is_public = 1"
        " AND a.player_id <> ? AND b.player_id <> ? ORDER BY g.id DESC LIMIT 50",
        {c.Me, c.Me}, &rows);
    Json running = Json::array();
    for (const TDbRow& r : rows) {
      Json j = Json::object();
      j["game_id"] = r.Int(0);
      j["status"] = r.Str(1);
      j["a"] = WhoJson(r.Str(2), r.Int(3));
      j["b"] = WhoJson(r.Str(4), r.Int(5));
      j["turn"] = r.Int(6);
      j["since"] = IsoUtc(r.Int(7));
      // The two bot flags are added, so true means at least one side is a bot.
      j["bot"] = r.Int(8) > 0;
      running.push_back(std::move(j));
    }
    // Private games are only counted, never listed.
    c.Db.Exec("SELECT COUNT(*) FROM games WHERE status IN ('running', 'paired') AND is_public = 0",
              {}, &rows);
    TReply r = Ok();
    r.Body["bot"] = BotInfo(c);
    r.Body["private_running"] = rows.empty() ? 0 : rows[0].Int(0);
    r.Body["running"] = std::move(running);
    r.Body["games"] = std::move(games);
    return r;
  }

  static TReply AppInfo(TCtx& c) {
    TReply r = Ok();
    StoreLinks(c.Db, r.Body);
    r.Body["bot"] = BotInfo(c);
    return r;
  }

  static TReply Heartbeat(TCtx& c) {
    TArgs a(c.Body);
    a.Int("instance", 0);
    // -1 to 86400 seconds; it becomes bot_wait_s, which BotInfo reports as the smallest among
    // online bots.
    const std::int64_t waitS = a.Int("wait_s", -1, -1, 86400);
    a.Str("levels", false, 64);
    if (a.Failed()) return a.Error();
    // Only accounts marked as bots may send heartbeats.
    if (!c.MyBot) return Fail(403, "not_bot", "účet není AI bot");
    if (c.Db.Exec("UPDATE players SET bot_seen = ?, bot_wait_s = ? WHERE id = ?",
                  {c.Now, waitS, c.Me}) != deNone)
      return ServerFail();
    TReply r = Ok();
    r.Body["bot"] = BotInfo(c);
    return r;
  }

  // -- replays --

  static Json ReplayJson(const TDbRow& r, bool AWithData) {
    Json j = Json::object();
    j["code"] = r.Str(0);
    j["title"] = r.Str(1);
    if (AWithData) j["data"] = r.Str(5);
    j["created"] = IsoUtc(r.Int(2));
    j["expires"] = IsoUtc(r.Int(3));
    Json from = Json::object();
    from["call_sign"] = r.Str(4);
    j["from"] = std::move(from);
    return j;
  }

  static TReply ReplayUpload(TCtx& c) {
    TArgs a(c.Body);
    std::string title = a.Str("title", false, 1000);
    // The 1 MiB cap bounds the read, and MaxReplayData is the real limit checked next.
    const std::string data = a.Str("data", true, 1 << 20);
    if (a.Failed()) return a.Error();
    if (data.size() > static_cast<size_t>(c.Core.FCfg.MaxReplayData))
      return Fail(413, "too_large", "záznam je větší než 24000 znaků");
    if (data.empty()) return BadParam("data");
    // Titles are kept short and printable.
    std::string clean;
    size_t pos = 0, n = 0;
    // Keeps at most 120 code points and turns control characters into spaces.
    while (pos < title.size() && n < 120) {
      std::uint32_t cp = NextCodePoint(title, pos);
      if (cp < 0x20 || cp == 0x7F) cp = ' ';
      AppendUtf8(cp, clean);
      ++n;
    }
    // Rate is limited per uploader, apart from the general request limit in Handle.
    if (const int wait =
            c.Core.RateCheck("upload:" + std::to_string(c.Me), c.Core.FCfg.UploadPerSecond,
                             c.Core.FCfg.UploadBurst, c.Now)) {
      TReply r = Fail(429, "rate_limited", "příliš mnoho záznamů");
      r.Body["retry_after"] = wait;
      return r;
    }
    // ReplayDays converted to milliseconds.
    const std::int64_t expires = c.Now + c.Core.FCfg.ReplayDays * 86400000LL;
    return Write(c, [&]() -> TReply {
      for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string code = RandomCode();
        const TDbError e = c.Db.Exec(
            "INSERT INTO replays (code, player_id, title, data, created, expires)"
            " VALUES (?, ?, ?, ?, ?, ?)",
            {code, c.Me, std::string(Trim(clean)), data, c.Now, expires});
        if (e == deConstraint) continue;
        if (e != deNone) return ServerFail();
        TReply r = Ok();
        r.Body["code"] = code;
        r.Body["expires"] = IsoUtc(expires);
        return r;
      }
      return ServerFail();
    });
  }

  static TReply ReplayGet(TCtx& c) {
    TArgs a(c.Body);
    const std::string code = AsciiUpper(Trim(a.Str("code", true, 32)));
    if (a.Failed()) return a.Error();
    std::vector<TDbRow> rows;
    c.Db.Exec(
        "SELECT r.code, r.title, r.created, r.expires, p.call_sign, r.data FROM replays r"
        " JOIN players p ON p.id = r.player_id WHERE r.code = ? AND r.expires > ?",
        {code, c.Now}, &rows);
    if (rows.empty()) return Fail(404, "no_replay", "záznam není");
    TReply r = Ok();
    r.Body["replay"] = ReplayJson(rows[0], true);
    return r;
  }

  static TReply ReplayMine(TCtx& c) {
    std::vector<TDbRow> rows;
    // Newest first, at most 200 unexpired replays.
    c.Db.Exec(
        "SELECT r.code, r.title, r.created, r.expires, p.call_sign FROM replays r"
        " JOIN players p ON p.id = r.player_id WHERE r.player_id = ? AND r.expires > ?"
        " ORDER BY r.created DESC LIMIT 200",
        {c.Me, c.Now}, &rows);
    Json list = Json::array();
    for (const TDbRow& row : rows) list.push_back(ReplayJson(row, false));
    TReply r = Ok();
    r.Body["replays"] = std::move(list);
    return r;
  }

  // -- the table --

  struct TRoute {
    TReply (*Run)(TCtx&);
    // When set, Handle requires a valid token and fills the caller into TCtx first.
    bool Token;
  };
  static const std::map<std::string, TRoute, std::less<>>& Table() {
    // Built once on first use. std::less<> allows lookups without building a key string.
    static const std::map<std::string, TRoute, std::less<>> table = {
        {"player/register", {Register, false}},
        {"player/rename", {Rename, true}},
        {"player/find", {Find, true}},
        {"player/h2h", {H2H, true}},
        {"friends/list", {FriendsList, true}},
        {"friends/add", {FriendAdd, true}},
        {"friends/remove", {FriendRemove, true}},
        {"inbox", {Inbox, true}},
        {"ladder", {Ladder, true}},
        {"lobby", {Lobby, true}},
        {"app/info", {AppInfo, false}},
        {"match", {Match, true}},
        {"game/create", {CreateGame, true}},
        {"game/join", {JoinGame, true}},
        {"game/act", {Act, true}},
        {"game/end", {EndTurn, true}},
        {"game/report", {Report, true}},
        {"game/emote", {Emote, true}},
        {"game/poll", {Poll, true}},
        {"game/leave", {Leave, true}},
        {"game/ready", {Ready, true}},
        {"game/mygames", {MyGames, true}},
        {"bot/heartbeat", {Heartbeat, true}},
        {"replay/upload", {ReplayUpload, true}},
        {"replay/get", {ReplayGet, true}},
        {"replay/mine", {ReplayMine, true}},
    };
    return table;
  }
};

// ---- the core -----------------------------------------------------------------------------

TServiceCore::TServiceCore(std::string ADbUrl, TServiceConfig AConfig)
    : FCfg(AConfig), FPool(std::move(ADbUrl)) {}

TServiceCore::~TServiceCore() = default;

bool TServiceCore::Open(std::string& AErr) {
  // libsodium must be ready before any random code, token or hash is made.
  if (sodium_init() < 0) {
    AErr = "libsodium se nepodařilo spustit";
    return false;
  }
  // The referee plays by the same ship table as the game.
  static std::once_flag ships;
  // Runs once per process, even when several cores open.
  std::call_once(ships, [] { LoadShipTable(); });
  auto db = FPool.Acquire(AErr);
  if (!db) return false;
  // Migrates on a pooled connection; a failure leaves the message in AErr.
  return MigrateSchema(*db, AErr);
}

// A token bucket per key. Returns 0 when allowed, otherwise the whole seconds to wait, at least 1.
int TServiceCore::RateCheck(const std::string& AKey, double APerSecond, double ABurst,
                            std::int64_t ANowMs) {
  std::lock_guard<std::mutex> lock(FRateLock);
  // Full buckets carry no information: drop them now and then so memory stays bounded.
  if (ANowMs - FBucketsPruned > 60000 || FBuckets.size() > 200000) {
    FBucketsPruned = ANowMs;
    for (auto it = FBuckets.begin(); it != FBuckets.end();) {
      // Uses each bucket's stored rate and burst, and erases buckets that would be full by now.
      const double refill = it->second.Tokens +
                            static_cast<double>(ANowMs - it->second.At) / 1000.0 * it->second.Rate;
      it = refill >= it->second.Burst ? FBuckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = FBuckets.try_emplace(AKey);
  TBucket& b = it->second;
  if (fresh) {
    // A new key starts with a full burst.
    b.Tokens = ABurst;
    b.At = ANowMs;
    b.Rate = APerSecond;
    b.Burst = ABurst;
  }
  // Refills by the time elapsed, capped at the burst. A clock that goes back adds nothing.
  b.Tokens =
      std::min(ABurst, b.Tokens + static_cast<double>(std::max<std::int64_t>(0, ANowMs - b.At)) /
                                      1000.0 * APerSecond);
  // At never moves backwards, so a late request cannot refill twice.
  b.At = std::max(b.At, ANowMs);
  if (b.Tokens >= 1) {
    b.Tokens -= 1;
    return 0;
  }
  // Time to earn the missing part of one token. At 2 per second with 0.3 left, 0.7 / 2 = 0.35,
  // giving 1 second.
  return std::max(1, static_cast<int>(std::ceil((1 - b.Tokens) / APerSecond)));
}

TAnswer TServiceCore::Handle(const TRequest& AReq) {
  using R = TServiceRoutes;
  TReply reply;
  // Every answer, errors included, carries the server time.
  const auto finish = [&](TReply r) {
    r.Body["server_now"] = IsoUtc(AReq.NowMs);
    TAnswer out;
    out.Status = r.Status;
    out.Body = JsonDump(r.Body);
    return out;
  };
  if (AReq.Method != "POST") return finish(Fail(405, "bad_method", "jen POST"));
  const auto& table = R::Table();
  const auto route = table.find(AReq.Route);
  if (route == table.end()) return finish(Fail(404, "no_route", "neznámá funkce"));
  // Size is checked before parsing, and parsing limits depth.
  if (AReq.Body.size() > FCfg.MaxBody)
    return finish(Fail(413, "too_large", "příliš velký požadavek"));
  const Json body = JsonParse(AReq.Body, FCfg.MaxDepth);
  if (!body.is_object()) return finish(Fail(400, "bad_json", "tělo není objekt JSON"));
  {
    const auto app = body.find("app");
    // The application field is optional, but when present it must be the string "kel".
    if (app != body.end() && !(app->is_string() && app->get_ref<const std::string&>() == "kel"))
      return finish(Fail(400, "bad_app", "neznámá aplikace"));
  }
  // The bucket is keyed by the token as sent, before it is checked, or by the peer address when
  // there is none.
  const std::string key = AReq.Token.empty() ? "ip:" + AReq.Peer : "t:" + AReq.Token;
  int wait = RateCheck(key, FCfg.RatePerSecond, FCfg.RateBurst, AReq.NowMs);
  // Registration also uses a per-address bucket, checked only when the first one passes.
  if (!wait && AReq.Route == "player/register")
    wait = RateCheck("reg:" + AReq.Peer, FCfg.SignupPerSecond, FCfg.SignupBurst, AReq.NowMs);
  if (wait) {
    TReply r = Fail(429, "rate_limited", "příliš mnoho požadavků");
    r.Body["retry_after"] = wait;
    return finish(r);
  }
  std::string err;
  auto db = FPool.Acquire(err);
  if (!db) return finish(ServerFail());
  TCtx c(*this, *db, AReq, body, AReq.NowMs);
  if (route->second.Token) {
    if (AReq.Token.empty()) return finish(Fail(401, "no_token", "chybí token"));
    std::vector<TDbRow> rows;
    // Tokens over 64 bytes are refused without a query.
    if (AReq.Token.size() > 64 ||
        db->Exec("SELECT id, call_sign, elo, is_bot, last_seen FROM players WHERE token_hash = ?",
                 {TokenHash(AReq.Token)}, &rows) != deNone ||
        rows.empty())
      return finish(Fail(401, "bad_token", "neznámý token"));
    c.Me = rows[0].Int(0);
    c.MyCallSign = rows[0].Str(1);
    c.MyElo = static_cast<int>(rows[0].Int(2));
    c.MyBot = rows[0].Int(3) != 0;
    // Presence older than a few seconds is refreshed by the next sweep.
    if (AReq.NowMs - rows[0].Int(4) >= 5000) {
      std::lock_guard<std::mutex> lock(FPresenceLock);
      std::int64_t& seen = FPresence[c.Me];
      seen = std::max(seen, AReq.NowMs);
    }
  }
  // The route's answer passes through finish like every early answer.
  return finish(route->second.Run(c));
}

void TServiceCore::Sweep(std::int64_t ANowMs) {
  using R = TServiceRoutes;
  std::string err;
  auto db = FPool.Acquire(err);
  if (!db) return;
  static const Json kEmpty = Json::object();
  TRequest req;
  req.NowMs = ANowMs;
  // Sweep runs with an empty body, and Me stays 0.
  TCtx c(*this, *db, req, kEmpty, ANowMs);
  // Presence is flushed first, so the abandoned-host check below sees current times.
  FlushPresence(*db);
  std::vector<TDbRow> rows;
  // At most 500 overdue games per sweep. Each is handled in its own transaction under its own
  // lock.
  db->Exec("SELECT id FROM games WHERE status = 'running' AND deadline < ? LIMIT 500",
           {ANowMs - FCfg.GraceSeconds * 1000LL}, &rows);
  for (const TDbRow& row : rows) {
    const std::int64_t id = row.Int(0);
    R::Write(c, [&]() -> TReply {
      if (db->Lock(1, id) != deNone) return ServerFail();
      auto g = R::LoadGame(*db, id);
      // A game gone between the query and the lock is skipped as success.
      if (!g) return Ok();
      auto sides = R::LoadSides(*db, id);
      R::Expire(c, *g, sides);
      return R::Commit(c, *g, Ok());
    });
  }
  // Open games whose host has been silent longer than OpenHostTimeoutS.
  db->Exec(
      "SELECT g.id FROM games g JOIN game_sides s ON s.game_id = g.id AND s.side = 1"
      " JOIN players p ON p.id = s.player_id WHERE g.status = 'open' AND p.last_seen < ?"
      " LIMIT 500",
      {ANowMs - FCfg.OpenHostTimeoutS * 1000LL}, &rows);
  for (const TDbRow& row : rows) {
    const std::int64_t id = row.Int(0);
    R::Write(c, [&]() -> TReply {
      if (db->Lock(1, id) != deNone) return ServerFail();
      auto g = R::LoadGame(*db, id);
      // Status is checked again under the lock, since a join may have happened in between.
      if (!g || g->Status != "open") return Ok();
      R::Void(c, *g, "cancelled");
      return R::Commit(c, *g, Ok());
    });
  }
  // Deleted outside any explicit transaction.
  db->Exec("DELETE FROM replays WHERE expires < ?", {ANowMs});
}

void TServiceCore::FlushPresence(IDb& ADb) {
  std::unordered_map<std::int64_t, std::int64_t> seen;
  {
    std::lock_guard<std::mutex> lock(FPresenceLock);
    // Swapped out under the lock, so requests can keep recording presence while the database
    // writes run.
    seen.swap(FPresence);
  }
  // If Begin fails, the swapped-out presence is dropped.
  if (seen.empty() || ADb.Begin(true) != deNone) return;
  for (const auto& [id, at] : seen)
    ADb.Exec("UPDATE players SET last_seen = ? WHERE id = ? AND last_seen < ?", {at, id, at});
  if (ADb.Commit() != deNone) ADb.Rollback();
}

// ---- the operator's commands --------------------------------------------------------------

bool TServiceCore::AdminBotAllow(const std::string& AName, int AElo, std::string& AOut) {
  // The same name rules as registration, plus the bot prefix.
  if (!IsValidName(AName) || !TServiceRoutes::BotPrefixed(AName)) {
    AOut = "jméno bota musí začínat AIBot a mít 3–16 písmen nebo číslic";
    return false;
  }
  // The key is folded, so Register finds it whatever letter case the bot later uses.
  return AdminSet("bot_allow:" + FoldKey(AName), std::to_string(AElo), AOut);
}

bool TServiceCore::AdminBotMark(const std::string& ACallSign, int AElo, std::string& AOut) {
  std::string err;
  auto db = FPool.Acquire(err);
  if (!db) {
    AOut = err;
    return false;
  }
  // Changes() must be exactly 1, or the call sign is reported as missing.
  if (db->Exec("UPDATE players SET is_bot = 1, elo = ? WHERE cs_key = ?",
               {std::int64_t(AElo), CallSignKey(ACallSign)}) != deNone ||
      db->Changes() != 1) {
    AOut = "hráč " + ACallSign + " není";
    return false;
  }
  AOut = ACallSign + ": AI bot s pevným ELO " + std::to_string(AElo);
  return true;
}

bool TServiceCore::AdminBotList(std::string& AOut) {
  std::string err;
  auto db = FPool.Acquire(err);
  if (!db) {
    AOut = err;
    return false;
  }
  std::vector<TDbRow> rows;
  db->Exec(
      "SELECT call_sign, elo, wins, losses, bot_seen FROM players WHERE is_bot = 1"
      " ORDER BY call_sign",
      {}, &rows);
  AOut.clear();
  for (const TDbRow& r : rows)
    AOut += r.Str(0) + "\tELO " + r.Str(1) + "\tvýhry " + r.Str(2) + "\tprohry " + r.Str(3) +
            "\thlídka " + (r.Int(4) ? IsoUtc(r.Int(4)) : std::string("nikdy")) + "\n";
  db->Exec("SELECT key, value FROM settings WHERE key LIKE 'bot_allow:%' ORDER BY key", {}, &rows);
  for (const TDbRow& r : rows)
    AOut += "povoleno: " + r.Str(0).substr(10) + "\tELO " + r.Str(1) + "\n";
  return true;
}

bool TServiceCore::AdminSet(const std::string& AKey, const std::string& AValue, std::string& AOut) {
  std::string err;
  auto db = FPool.Acquire(err);
  if (!db) {
    AOut = err;
    return false;
  }
  // An empty value deletes the key. Otherwise the key is inserted, or its value replaced.
  const TDbError e = AValue.empty() ? db->Exec("DELETE FROM settings WHERE key = ?", {AKey})
                                    : db->Exec(
                                          "INSERT INTO settings (key, value) VALUES (?, ?)"
                                          " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                          {AKey, AValue});
  if (e != deNone) {
    AOut = db->LastError();
    return false;
  }
  AOut = AKey + " = " + AValue;
  return true;
}

bool TServiceCore::AdminStats(std::int64_t ANowMs, std::string& AOut) {
  std::string err;
  auto db = FPool.Acquire(err);
  if (!db) {
    AOut = err;
    return false;
  }
  std::vector<TDbRow> rows;
  // Gives the first column of the first row as text, or "0" when there is no row.
  auto count = [&](const char* ASql, std::vector<TDbValue> AParams = {}) {
    db->Exec(ASql, AParams, &rows);
    return rows.empty() ? std::string("0") : rows[0].Str(0);
  };
  AOut = "hráči: " + count("SELECT COUNT(*) FROM players WHERE is_bot = 0") + "\n";
  AOut += "online (30 s): " +
          count("SELECT COUNT(*) FROM players WHERE last_seen > ?", {ANowMs - 30000}) + "\n";
  AOut += "AI boti: " + count("SELECT COUNT(*) FROM players WHERE is_bot = 1") + "\n";
  db->Exec("SELECT status, COUNT(*) FROM games GROUP BY status ORDER BY status", {}, &rows);
  for (const TDbRow& r : rows) AOut += "hry " + r.Str(0) + ": " + r.Str(1) + "\n";
  AOut += "záznamy: " + count("SELECT COUNT(*) FROM replays") + "\n";
  return true;
}

}  // namespace kel
