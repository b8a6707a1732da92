/*
 * Records, stores, checks and shares battle replays. A TReplay holds frames, and each frame is a
 * copy of the state at the start of a half-turn plus the actions played from it, each paired with
 * the hash of the state before it. ToJson and FromJson map this to a JSON document, SaveToFile and
 * LoadFromFile add the byte-order mark and the atomic write, and Verify plays each frame again
 * from its own copy to compare hashes. The free functions pick the replay folder, list and prune
 * "bitva_*.json" files, build file names and share titles, and turn replay text into deflated
 * base64 and back, with size caps.
 */
#include "records/replay.h"

#include <sodium.h>
#include <zlib.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "records/state_hash.h"
#include "records/state_json.h"
#include "records/user_dirs.h"
#include "rules/actions.h"
#include "rules/file_io.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

// Holds the folder set by SetReplayDir; while it is empty, ReplayDir falls back to the environment
// variable and then to the default folders.
std::string& ReplayDirOverride() {
  static std::string path;
  return path;
}

// Output longer than 255 characters is cut short by snprintf.
std::string Fmt(const char* AFormat, auto... AArgs) {
  char buf[256];
  std::snprintf(buf, sizeof buf, AFormat, AArgs...);
  return buf;
}

// The Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// Expects m in 1..12; ParseCreated checks the month before it calls this.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A number of the text at 1-based position APos and length ALen, or ADefault.
int FieldAt(const std::string& s, size_t APos, size_t ALen, int ADefault) {
  // A position past the end (or 0, which wraps) gives the default. A field cut short by the
  // string's end is read as far as it goes. The whole field must be digits, so "1a" or " 5" also
  // gives the default.
  if (APos - 1 >= s.size()) return ADefault;
  const std::string_view f = std::string_view(s).substr(APos - 1, ALen);
  int v = 0;
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  if (ec != std::errc() || p != f.data() + f.size()) return ADefault;
  return v;
}

// "yyyy-mm-dd hh:nn:ss" read by position; false when it names no real date.
bool ParseCreated(const std::string& s, TLocalDateTime& t) {
  // Unreadable fields take defaults, so text with no numbers at all reads as 2000-01-01 00:00:00
  // and is accepted. Hours wrap modulo 24, so 25 reads as 1, while a negative hour stays negative
  // and is rejected. "2023-02-29 10:00:00" fails because 2023 is not a leap year.
  TLocalDateTime r;
  r.Year = FieldAt(s, 1, 4, 2000);
  r.Month = FieldAt(s, 6, 2, 1);
  r.Day = FieldAt(s, 9, 2, 1);
  r.Hour = FieldAt(s, 12, 2, 0) % 24;
  r.Minute = FieldAt(s, 15, 2, 0) % 60;
  r.Second = FieldAt(s, 18, 2, 0) % 60;
  if (r.Year < 1 || r.Year > 9999 || r.Month < 1 || r.Month > 12 || r.Day < 1 ||
      r.Day > DaysInMonth(r.Year, r.Month) || r.Hour < 0 || r.Minute < 0 || r.Second < 0)
    return false;
  // The zero of older builds' clock means "not set".
  if (r == TLocalDateTime{1899, 12, 30, 0, 0, 0}) r = {};
  t = r;
  return true;
}

// FromJson reads these eleven elements back by index, so their order is part of the file format.
Json ActionToArray(const TReplayAct& x) {
  const TGameAction& a = x.A;
  return Json::array({static_cast<int>(a.Kind), a.UnitIndex, a.MoveTo.Q, a.MoveTo.R,
                      static_cast<int>(a.NewFacing), a.AttackTarget.Q, a.AttackTarget.R,
                      a.AbilityId, a.Cost, a.HasAttack ? 1 : 0, x.Hash});
}

// Saturates instead of wrapping, so a huge index can never alias a real ship.
std::int32_t I32(const Json& v) {
  // For example 3000000000 becomes INT32_MAX instead of a negative number.
  const std::int64_t x = JsonInt64Or0(v);
  if (x > INT32_MAX) return INT32_MAX;
  if (x < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

// The pointer refers into o and is valid only while o lives.
const Json* Member(const Json& o, const char* k) {
  auto it = o.find(k);
  return it == o.end() ? nullptr : &*it;
}

// Inflates in 64 KiB chunks. It succeeds only when the stream ends cleanly and no input is left
// over. Any zlib error, a truncated stream or output beyond cap returns false.
bool InflateCapped(const std::string& in, std::string& out, size_t cap) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  char buf[1 << 16];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t got = sizeof buf - zs.avail_out;
    // Stop as soon as the output would pass the cap, before storing more.
    if (out.size() + got > cap) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.append(buf, got);
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) break;  // input ended mid-stream
  }
  const bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return ok;
}

// The rules trust their input; a replay from elsewhere can hold numbers no battle reaches,
// on which their arithmetic would overflow. Such actions are not played, only hashed.
constexpr std::int64_t kSaneLimit = 1 << 20;

// The limit is 1 << 20 = 1048576, far above any coordinate, hit point or turn a real battle
// reaches.
bool Sane(std::int64_t v) {
  return v >= -kSaneLimit && v <= kSaneLimit;
}

// Checks the action's numbers, the state's scalar fields and objective, and each field of every
// unit. One value out of range blocks the action.
bool SaneForRules(const TSimState& s, const TGameAction& a) {
  if (!Sane(a.MoveTo.Q) || !Sane(a.MoveTo.R) || !Sane(a.AttackTarget.Q) ||
      !Sane(a.AttackTarget.R) || !Sane(a.AbilityId) || !Sane(a.Cost))
    return false;
  const TObjective& o = s.Objective;
  if (!Sane(s.TurnNumber) || !Sane(s.HoldCounter) || !Sane(s.Width) || !Sane(s.Height) ||
      !Sane(o.TargetHex.Q) || !Sane(o.TargetHex.R) || !Sane(o.GuardedUnitIdx) ||
      !Sane(o.TurnLimit) || !Sane(o.MaxTurns))
    return false;
  for (const TUnit& u : s.Units)
    for (std::int64_t v :
         {u.Id, u.TypeId, u.Pos.Q, u.Pos.R, u.HP, u.MaxHP, u.Move, u.MaxMove, u.Damage, u.Skill,
          u.Upgrades, u.XP, u.AbilityCooldown, u.SalvosThisTurn})
      if (!Sane(v)) return false;
  return true;
}

}  // namespace

TLocalDateTime TLocalDateTime::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatReplayTime(const TLocalDateTime& AWhen, TReplayTimeFormat AFormat) {
  // An unset time prints as 1899-12-30 00:00:00, which ParseCreated maps back to unset, so the
  // "not set" state survives a save and load.
  const TLocalDateTime t = AWhen.IsSet() ? AWhen : TLocalDateTime{1899, 12, 30, 0, 0, 0};
  switch (AFormat) {
    case rtFile:
      return Fmt("%04d%02d%02d_%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    case rtShort:
      // Day, month and time without year or seconds, e.g. "5. 3. 9:07".
      return Fmt("%d. %d. %d:%02d", t.Day, t.Month, t.Hour, t.Minute);
    default:
      return Fmt("%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                 t.Second);
  }
}

// Also resets FileName and every piece of metadata.
void TReplay::Clear() {
  *this = TReplay{};
}

// Call this before the action is applied, because the stored hash is of the state it acts on. A
// new frame, with a cloned snapshot, starts whenever the turn number or active player differs from
// the last frame's snapshot.
void TReplay::AddAction(const TSimState& st, const TGameAction& a) {
  if (Frames.empty() || Frames.back().St.TurnNumber != st.TurnNumber ||
      Frames.back().St.ActivePlayer != st.ActivePlayer)
    Frames.push_back(TReplayFrame{st.Clone(), {}});
  Frames.back().Acts.push_back(TReplayAct{a, StateHash(st)});
}

int TReplay::ActionCount() const {
  size_t n = 0;
  for (const TReplayFrame& f : Frames) n += f.Acts.size();
  return static_cast<int>(n);
}

Json TReplay::ToJson() const {
  Json j = Json::object();
  j["fmt"] = 1;
  j["app"] = AppVersion;
  j["mode"] = Mode;
  j["royal"] = Royal;
  j["pirate"] = Pirate;
  j["title"] = Title;
  j["desc"] = Desc;
  j["mission"] = MissionId;
  j["mname"] = MissionName;
  j["local"] = LocalSide;
  // Written as "yyyy-mm-dd hh:nn:ss", the layout ParseCreated reads by position.
  j["created"] = FormatReplayTime(Created, rtIso);
  j["final"] = FinalHash;
  Json frames = Json::array();
  for (const TReplayFrame& f : Frames) {
    Json acts = Json::array();
    for (const TReplayAct& x : f.Acts) acts.push_back(ActionToArray(x));
    Json fj = Json::object();
    fj["s"] = StateToJson(f.St);
    fj["a"] = std::move(acts);
    frames.push_back(std::move(fj));
  }
  j["frames"] = std::move(frames);
  return j;
}

// Metadata of the wrong type is ignored and keeps its cleared value. Several cases fail the whole
// load: an invalid "created" date, a missing frames array, a non-object frame, an unreadable
// state, or an action kind outside 0..5. On false the replay keeps whatever was read before the
// failure.
bool TReplay::FromJson(const Json& d) {
  Clear();
  if (!d.is_object()) return false;
  auto str = [&d](const char* k, std::string& out) {
    if (const Json* v = Member(d, k); v && v->is_string()) out = v->get<std::string>();
  };
  str("app", AppVersion);
  str("mode", Mode);
  str("royal", Royal);
  str("pirate", Pirate);
  str("title", Title);
  str("desc", Desc);
  str("mname", MissionName);
  if (const Json* v = Member(d, "mission"); v && v->is_number()) MissionId = I32(*v);
  if (const Json* v = Member(d, "local"); v && v->is_number())
    LocalSide = static_cast<Byte>(JsonInt64Or0(*v) & 0xFF);
  if (const Json* v = Member(d, "created"); v && v->is_string())
    if (!ParseCreated(v->get_ref<const std::string&>(), Created)) return false;
  if (const Json* v = Member(d, "final"); v && v->is_number()) FinalHash = JsonInt64Or0(*v);

  const Json* frames = Member(d, "frames");
  if (!frames || !frames->is_array()) return false;
  for (const Json& fj : *frames) {
    if (!fj.is_object()) return false;
    const Json* s = Member(fj, "s");
    TReplayFrame f;
    if (!s || !StateFromJson(*s, f.St)) return false;
    if (const Json* acts = Member(fj, "a"); acts && acts->is_array()) {
      for (const Json& e : *acts) {
        // Entries that are not arrays of at least eleven elements are skipped without failing the
        // load.
        if (!e.is_array() || e.size() <= 10) continue;
        const std::int64_t kind = JsonInt64Or0(e[0]);
        if (kind < 0 || kind > 5) return false;
        TReplayAct x;
        x.A.Kind = static_cast<TActionKind>(kind);
        x.A.UnitIndex = I32(e[1]);
        x.A.MoveTo = {I32(e[2]), I32(e[3])};
        x.A.NewFacing = static_cast<Byte>(JsonInt64Or0(e[4]) & 0xFF);
        x.A.AttackTarget = {I32(e[5]), I32(e[6])};
        x.A.AbilityId = I32(e[7]);
        x.A.Cost = I32(e[8]);
        x.A.HasAttack = JsonInt64Or0(e[9]) != 0;
        // A missing or non-numeric hash reads as 0, which Verify reports as a mismatch unless the
        // state really hashes to 0.
        x.Hash = e[10].is_number() ? JsonInt64Or0(e[10]) : 0;
        f.Acts.push_back(x);
      }
    }
    Frames.push_back(std::move(f));
  }
  return true;
}

// FileName changes only after the write succeeds.
bool TReplay::SaveToFile(const std::string& AFileName, std::string& AError) {
  std::string text(kUtf8Bom);
  JsonDumpTo(ToJson(), text);
  if (!WriteFileAtomic(AFileName, text, AError)) return false;
  FileName = AFileName;
  return true;
}

bool TReplay::SaveToFile(const std::string& AFileName) {
  std::string err;
  return SaveToFile(AFileName, err);
}

bool TReplay::LoadFromFile(const std::string& AFileName) {
  std::string err;
  return LoadFromFile(AFileName, err);
}

// A read failure clears the replay. A parse failure leaves what FromJson managed to read, and
// AError gets the Czech reason. The byte-order mark is optional.
bool TReplay::LoadFromFile(const std::string& AFileName, std::string& AError) {
  const auto bytes = ReadFileBytes(AFileName, AError);
  if (!bytes) {
    Clear();
    return false;
  }
  std::string_view text = *bytes;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  const Json j = JsonParse(text);
  if (!FromJson(j)) {
    AError = "soubor není záznam bitvy";
    return false;
  }
  FileName = AFileName;
  return true;
}

// Each frame starts again from its own snapshot, so a divergence does not carry into later frames.
// The hash is checked before each action. Actions with a unit index out of range or with insane
// numbers are counted and hashed but not applied.
bool TReplay::Verify(std::string& AInfo) const {
  int mismatches = 0, firstFrame = 0, firstAct = 0, acts = 0;
  for (size_t fi = 0; fi < Frames.size(); ++fi) {
    TSimState s = Frames[fi].St.Clone();
    for (size_t ai = 0; ai < Frames[fi].Acts.size(); ++ai) {
      const TReplayAct& x = Frames[fi].Acts[ai];
      ++acts;
      // mismatches always increments, but only the first mismatch records its 1-based frame and
      // action position.
      if (StateHash(s) != x.Hash && mismatches++ == 0) {
        firstFrame = static_cast<int>(fi) + 1;
        firstAct = static_cast<int>(ai) + 1;
      }
      if (x.A.UnitIndex >= 0 && x.A.UnitIndex < static_cast<int>(s.Units.size()) &&
          SaneForRules(s, x.A))
        s = ApplyAction(s, x.A);
    }
  }
  if (mismatches > 0) {
    AInfo = Fmt("rozpor v %d akcích (první: půltah %d, akce %d)", mismatches, firstFrame, firstAct);
    return false;
  }
  AInfo = Fmt("přehrání sedí (%d půltahů, %d akcí)", static_cast<int>(Frames.size()), acts);
  return true;
}

std::string TReplay::Summary() const {
  // The turn number in which the last recorded half-turn began; 0 for an empty replay.
  const int turn = Frames.empty() ? 0 : Frames.back().St.TurnNumber;
  return MissionName + " · " + FormatReplayTime(Created, rtShort) + " · " + Royal + " × " + Pirate +
         " · " + Title + " · " + std::to_string(turn) + " tahů";
}

void SetReplayDir(const std::string& APath) {
  ReplayDirOverride() = APath;
}

// The override comes first, then KEL_REPLAY_DIR, then "Replays" beside the executable, then
// "Replays" in the user data folder. Each call tries to create the folder and ignores the result.
std::string ReplayDir() {
  std::string dir = ReplayDirOverride();
  if (dir.empty()) {
    if (const char* e = std::getenv("KEL_REPLAY_DIR"); e && *e) dir = e;
  }
  if (dir.empty()) {
    dir = JoinPath(ExeDir(), "Replays");
    // Installed builds sit in folders the player cannot write; replays go to the data folder.
    if (!EnsureDir(dir) || !DirWritable(dir)) dir = JoinPath(UserDataDir(), "Replays");
  }
  EnsureDir(dir);
  return dir;
}

// A listing error ends the scan quietly with the names gathered so far. "bitva_.json" itself, at
// 11 characters, still qualifies.
std::vector<std::string> ReplayFiles() {
  const std::string dir = ReplayDir();
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.size() >= 11 && n.compare(0, 6, "bitva_") == 0 &&
        n.compare(n.size() - 5, 5, ".json") == 0 && it->is_regular_file(ec))
      names.push_back(n);
  }
  // Descending by name; for the timestamped names this puts the newest first. Full paths are
  // returned.
  std::sort(names.begin(), names.end(), std::greater<>());
  for (std::string& n : names) n = JoinPath(dir, n);
  return names;
}

void PruneReplays(int AKeep) {
  const std::vector<std::string> files = ReplayFiles();
  // Keeps the first AKeep files of that order and deletes the rest. A negative AKeep counts as 0,
  // which deletes them all. Failed removals are ignored.
  for (size_t i = static_cast<size_t>(std::max(AKeep, 0)); i < files.size(); ++i) {
    std::error_code ec;
    fs::remove(files[i], ec);
  }
}

std::string NewReplayFileName(const TLocalDateTime& AWhen) {
  return JoinPath(ReplayDir(), "bitva_" + FormatReplayTime(AWhen, rtFile) + ".json");
}

// The tag is upper-cased and must be 1..16 ASCII letters or digits, otherwise the result is empty.
// For example "ab1" gives "bitva_<yyyymmdd_hhnnss>_AB1.json", using the current time when Created
// is unset.
std::string ReplayFileName(const TReplay& r, std::string_view ATag) {
  const std::string tag = AsciiUpper(ATag);
  if (tag.empty() || tag.size() > 16) return {};
  for (char c : tag)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  const TLocalDateTime when = r.Created.IsSet() ? r.Created : TLocalDateTime::Now();
  return JoinPath(ReplayDir(), "bitva_" + FormatReplayTime(when, rtFile) + "_" + tag + ".json");
}

// Builds the mission name (or "Bitva"), then the outcome taken from markers in the title (or the
// trimmed title itself), then the opponent: Pirate when the local side is 1, Royal otherwise.
std::string ReplayShareTitle(const TReplay& r) {
  std::string out(Trim(r.MissionName));
  if (out.empty()) out = "Bitva";
  std::string outcome;
  if (r.Title.find("VÍTĚZ") != std::string::npos)
    outcome = "výhra";
  else if (r.Title.find("PORÁŽ") != std::string::npos)
    outcome = "prohra";
  else
    outcome = Trim(r.Title);
  if (!outcome.empty()) out += " · " + outcome;
  const std::string& opp = r.LocalSide == 1 ? r.Pirate : r.Royal;
  if (!opp.empty()) out += " · " + opp;

  // Controls become blanks; then count UTF-16 units, as the shared title is measured so.
  std::vector<std::uint32_t> cps;
  for (size_t i = 0; i < out.size();) {
    const std::uint32_t c = NextCodePoint(out, i);
    cps.push_back(c < 32 ? ' ' : c);
  }
  auto isBlank = [](std::uint32_t c) { return c == ' '; };
  while (!cps.empty() && isBlank(cps.back())) cps.pop_back();
  size_t start = 0;
  while (start < cps.size() && isBlank(cps[start])) ++start;
  cps.erase(cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(start));

  size_t units = 0;
  for (std::uint32_t c : cps) units += c > 0xFFFF ? 2 : 1;
  bool cut = false;
  // Keeping 119 units leaves room for the one-unit ellipsis, so the result is at most 120 units.
  // If 118 units are kept and the next code point needs two, it is dropped and only 118 stay.
  if (units > 120) {
    // Keep 119 units; a pair that would be split at the end goes as a whole.
    size_t used = 0, n = 0;
    while (n < cps.size() && used + (cps[n] > 0xFFFF ? 2 : 1) <= 119)
      used += cps[n++] > 0xFFFF ? 2 : 1;
    cps.resize(n);
    while (!cps.empty() && isBlank(cps.back())) cps.pop_back();
    cut = true;
  }
  std::string res;
  for (std::uint32_t c : cps) AppendUtf8(c, res);
  if (cut) res += "…";
  return res;
}

// Returns an empty string when compression fails. The output is standard padded base64; the final
// resize cuts at the terminating NUL that sodium writes.
std::string PackReplayText(std::string_view AText) {
  uLongf zlen = compressBound(static_cast<uLong>(AText.size()));
  std::string z(zlen, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &zlen,
                reinterpret_cast<const Bytef*>(AText.data()), static_cast<uLong>(AText.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return {};
  z.resize(zlen);
  std::string b64(sodium_base64_ENCODED_LEN(z.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(z.data()),
                    z.size(), sodium_base64_VARIANT_ORIGINAL);
  b64.resize(std::char_traits<char>::length(b64.c_str()));
  return b64;
}

bool UnpackReplayText(std::string_view APacked, std::string& AText) {
  AText.clear();
  // Deflate never grows data by more than a few bytes per block: longer text is hostile.
  if (APacked.empty() || APacked.size() > kMaxUnpackedReplay / 3 * 4 * 11 / 10 + 1024) return false;
  // Every 4 base64 characters decode to at most 3 bytes; the extra 3 cover a final partial group.
  std::string z(APacked.size() / 4 * 3 + 3, '\0');
  size_t zlen = 0;
  // Line breaks and blanks from e-mail or the clipboard are tolerated.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(z.data()), z.size(), APacked.data(),
                        APacked.size(), " \t\r\n", &zlen, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  z.resize(zlen);
  std::string text;
  // Rejects output over kMaxUnpackedReplay bytes, broken streams, invalid UTF-8, and text left
  // empty once the byte-order mark is removed. On any failure AText stays empty.
  if (!InflateCapped(z, text, kMaxUnpackedReplay) || !IsValidUtf8(text)) return false;
  if (std::string_view(text).substr(0, kUtf8Bom.size()) == kUtf8Bom) text.erase(0, kUtf8Bom.size());
  if (text.empty()) return false;
  AText = std::move(text);
  return true;
}

}  // namespace kel
