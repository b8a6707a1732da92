/*
 * Keeps the captains' profiles in memory and in one JSON file in the documents folder, and records
 * ratings and results. Load parses with a depth-limited SAX builder that keeps whatever it read
 * before an error. Each field is read through TReader, where a wrong-typed value falls back to its
 * default and marks the file bad. A bad, nonempty file is copied to a ".bad" name before anything
 * can overwrite it, and Save refuses to write while that copy is still owed. Edits change only
 * memory until the caller runs Save; counters saturate at the int32 limits.
 */
#include "records/profiles.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <random>

#include "records/json_writer.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/rounding.h"
#include "rules/utf8.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

// K factor of the rating update, nesting limit handed to the parser, and the number of ".bad" copy
// names tried.
constexpr int kEloK = 32;
constexpr int kMaxDepth = 32;
constexpr int kMaxDamagedCopies = 9;

// Function-local static holding the file's name. ProfileFilePath reads it on every call, so a
// change applies to the next Load or Save.
std::string& FileNameSetting() {
  static std::string name = "kel_players.json";
  return name;
}

std::int32_t ClampI32(std::int64_t v) {
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Counts read from a file may sit at the top of the range; they stop there.
void Bump(std::int32_t& v) {
  // Widened to 64 bits before the add, so INT32_MAX stays INT32_MAX instead of wrapping.
  v = ClampI32(static_cast<std::int64_t>(v) + 1);
}

// Reads typed values; a present value of the wrong kind reads as the default and marks
// the file as damaged, so a copy of it is kept before it is written over.
struct TReader {
  bool Bad = false;

  // A null value counts as absent. It gives the default without marking the file bad.
  const Json* Find(const Json& o, const char* k) {
    auto it = o.find(k);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
  }
  std::int64_t Int64(const Json& o, const char* k, std::int64_t def, std::int64_t lo,
                     std::int64_t hi) {
    const Json* v = Find(o, k);
    if (!v) return def;
    // The library also reports unsigned numbers as integers, so they are excluded here and sent to
    // the next branch, which compares against hi without a signed cast.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
      const auto x = v->get<std::int64_t>();
      if (x >= lo && x <= hi) return x;
    } else if (v->is_number_unsigned()) {
      const auto x = v->get<std::uint64_t>();
      // The cast to int64 happens only after x <= hi has been checked, so it cannot turn negative.
      if (x <= static_cast<std::uint64_t>(hi) && static_cast<std::int64_t>(x) >= lo)
        return static_cast<std::int64_t>(x);
    } else if (v->is_number_float()) {
      const double d = v->get<double>();
      // A float counts only when it is finite, whole and in range: 5.0 reads 5, while 5.5 or 1e300
      // marks the file bad.
      if (std::isfinite(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi) &&
          std::trunc(d) == d)
        return static_cast<std::int64_t>(d);
    }
    // Reached by wrong types and by out-of-range numbers alike; an "elo" of 3e9, for example,
    // reads as 1200 and marks the file bad.
    Bad = true;
    return def;
  }
  std::int32_t Int(const Json& o, const char* k, std::int32_t def) {
    return static_cast<std::int32_t>(Int64(o, k, def, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
  }
  bool Bool(const Json& o, const char* k, bool def) {
    const Json* v = Find(o, k);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    Bad = true;
    return def;
  }
  std::string Str(const Json& o, const char* k) {
    const Json* v = Find(o, k);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    Bad = true;
    return {};
  }
  bool Has(const Json& o, const char* k) { return Find(o, k) != nullptr; }
};

// A non-object entry still yields an empty entry, which the caller appends to the history, and
// marks the file bad.
TEloEntry ReadEloEntry(const Json& o, TReader& r) {
  TEloEntry e;
  if (!o.is_object()) {
    r.Bad = true;
    return e;
  }
  e.TsUtc = r.Str(o, "ts");
  e.AILevel = r.Int(o, "aiLevel", 0);
  e.AIElo = r.Int(o, "aiElo", 0);
  e.ResultStr = r.Str(o, "result");
  e.EloBefore = r.Int(o, "eloBefore", 0);
  e.EloAfter = r.Int(o, "eloAfter", 0);
  e.Delta = r.Int(o, "delta", 0);
  return e;
}

TNetOppStat ReadOppStat(const Json& o, TReader& r) {
  TNetOppStat s;
  if (!o.is_object()) {
    r.Bad = true;
    return s;
  }
  s.OppKey = r.Str(o, "k");
  s.Wins = r.Int(o, "w", 0);
  s.Losses = r.Int(o, "l", 0);
  s.Draws = r.Int(o, "d", 0);
  return s;
}

// The two animation speeds: older files had one speed and two switches.
void ReadSpeeds(const Json& o, TReader& r, TPlayerProfile& p) {
  // The range is halved so that legacy + 1 cannot overflow. The old prefSpeed maps 0 to 1, 1 to 2
  // and anything from 2 up to 3. prefAnimMove false makes both speeds 0, and prefFollowAI false
  // makes only the opponent's 0.
  const std::int64_t legacy =
      r.Int64(o, "prefSpeed", 1, std::numeric_limits<std::int64_t>::min() / 2,
              std::numeric_limits<std::int64_t>::max() / 2);
  std::int64_t base = std::min<std::int64_t>(3, std::max<std::int64_t>(1, legacy + 1));
  if (!r.Bool(o, "prefAnimMove", true)) base = 0;
  const std::int64_t oppBase = r.Bool(o, "prefFollowAI", true) ? base : 0;
  // The new keys override the values derived above. Any int64 value is accepted and clamped to
  // 0..3, so 9 reads 3 without marking the file bad.
  auto speed = [&](const char* k, std::int64_t def) {
    const std::int64_t v = r.Int64(o, k, def, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 3));
  };
  p.PrefSpeedMine = speed("prefSpeedMine", base);
  p.PrefSpeedOpp = speed("prefSpeedOpp", oppBase);
}

TPlayerProfile ReadProfile(const Json& o, TReader& r) {
  TPlayerProfile p;
  p.Id = r.Str(o, "id");
  p.Name = r.Str(o, "name");
  p.AvatarIdx = r.Int(o, "avatarIdx", 0);
  p.CreatedUtc = r.Str(o, "created");
  // A missing rating reads 1200, the same start AddPlayer's short form gives.
  p.Elo = r.Int(o, "elo", 1200);
  p.Wins = r.Int(o, "wins", 0);
  p.Losses = r.Int(o, "losses", 0);
  p.Draws = r.Int(o, "draws", 0);
  p.GamesVsAI = r.Int(o, "gamesVsAI", 0);
  p.Lang = r.Int(o, "lang", 0);
  p.ConfirmMove = r.Bool(o, "confirmMove", false);
  p.AutoZoom = r.Bool(o, "autoZoom", false);
  // A history that is not an array is dropped whole and marks the file bad; a captain without the
  // key simply has no history.
  if (const Json* h = r.Find(o, "history")) {
    if (h->is_array())
      for (const Json& e : *h) p.EloHistory.push_back(ReadEloEntry(e, r));
    else
      r.Bad = true;
  }
  p.NetId = r.Int(o, "netId", 0);
  p.NetWins = r.Int(o, "netWins", 0);
  p.NetLosses = r.Int(o, "netLosses", 0);
  p.NetDraws = r.Int(o, "netDraws", 0);
  if (const Json* n = r.Find(o, "netOpponents")) {
    if (n->is_array())
      for (const Json& e : *n) p.NetOpponents.push_back(ReadOppStat(e, r));
    else
      r.Bad = true;
  }
  ReadSpeeds(o, r, p);
  p.PrefAnimShot = r.Bool(o, "prefAnimShot", true);
  p.PrefHudFont = r.Int(o, "prefHudFont", 0);
  p.PrefFlag = r.Int(o, "prefFlag", 0);
  p.PrefDetailed = r.Bool(o, "prefDetailed", false);
  p.PrefZoomLevel = r.Int(o, "prefZoomLevel", 3);
  p.PrefAutoEnd = r.Bool(o, "prefAutoEnd", false);
  p.CampStars = r.Str(o, "campStars");
  p.PrefAutoNext = r.Bool(o, "prefAutoNext", true);
  p.PrefGuide = r.Int(o, "prefGuide", 0);
  p.PrefAdBanner = r.Bool(o, "prefAdBanner", true);
  p.PrefSound = r.Bool(o, "prefSound", true);
  // Out-of-range volumes are clamped to 0..10 without marking the file bad.
  p.PrefVolume = std::clamp(r.Int(o, "prefVolume", 7), 0, 10);
  // The full int64 range is allowed here, unlike the other integer fields, which are limited to
  // int32.
  p.OnlineId = r.Int64(o, "onlineId", 0, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max());
  p.OnlineCallSign = r.Str(o, "onlineCallSign");
  p.OnlineToken = r.Str(o, "onlineToken");
  return p;
}

// Writes every field ReadProfile reads, except the legacy keys prefSpeed, prefAnimMove and
// prefFollowAI. After one save the file therefore carries only the two speed keys.
Json ProfileToJson(const TPlayerProfile& p) {
  Json o = Json::object();
  o["id"] = p.Id;
  o["name"] = p.Name;
  o["avatarIdx"] = p.AvatarIdx;
  o["created"] = p.CreatedUtc;
  o["elo"] = p.Elo;
  o["wins"] = p.Wins;
  o["losses"] = p.Losses;
  o["draws"] = p.Draws;
  o["gamesVsAI"] = p.GamesVsAI;
  o["lang"] = p.Lang;
  o["confirmMove"] = p.ConfirmMove;
  o["autoZoom"] = p.AutoZoom;
  Json hist = Json::array();
  for (const TEloEntry& e : p.EloHistory) {
    Json h = Json::object();
    h["ts"] = e.TsUtc;
    h["aiLevel"] = e.AILevel;
    h["aiElo"] = e.AIElo;
    h["result"] = e.ResultStr;
    h["eloBefore"] = e.EloBefore;
    h["eloAfter"] = e.EloAfter;
    h["delta"] = e.Delta;
    hist.push_back(std::move(h));
  }
  o["history"] = std::move(hist);
  o["netId"] = p.NetId;
  o["netWins"] = p.NetWins;
  o["netLosses"] = p.NetLosses;
  o["netDraws"] = p.NetDraws;
  Json opps = Json::array();
  for (const TNetOppStat& s : p.NetOpponents) {
    Json x = Json::object();
    x["k"] = s.OppKey;
    x["w"] = s.Wins;
    x["l"] = s.Losses;
    x["d"] = s.Draws;
    opps.push_back(std::move(x));
  }
  o["netOpponents"] = std::move(opps);
  o["prefSpeedMine"] = p.PrefSpeedMine;
  o["prefAnimShot"] = p.PrefAnimShot;
  o["prefSpeedOpp"] = p.PrefSpeedOpp;
  o["prefHudFont"] = p.PrefHudFont;
  o["prefFlag"] = p.PrefFlag;
  o["prefDetailed"] = p.PrefDetailed;
  o["prefZoomLevel"] = p.PrefZoomLevel;
  o["prefAutoEnd"] = p.PrefAutoEnd;
  o["campStars"] = p.CampStars;
  o["prefAutoNext"] = p.PrefAutoNext;
  o["prefGuide"] = p.PrefGuide;
  o["prefAdBanner"] = p.PrefAdBanner;
  o["prefSound"] = p.PrefSound;
  o["prefVolume"] = p.PrefVolume;
  o["onlineId"] = p.OnlineId;
  o["onlineCallSign"] = p.OnlineCallSign;
  o["onlineToken"] = p.OnlineToken;
  return o;
}

// Shared generator, seeded once from the random device mixed with the current time.
std::mt19937& Random() {
  static std::mt19937 rng{std::random_device{}() ^ static_cast<unsigned>(std::time(nullptr))};
  return rng;
}

// The copy of a damaged file: an identical earlier copy, else the first free name,
// else the oldest copy.
std::string DamagedCopyPath(const std::string& APath, const std::string& ABytes) {
  // Tries path.bad, then path.bad2 up to path.bad9. A name counts as free only when it is surely
  // absent; an error checking it does not count. With .bad and .bad2 holding other bytes and .bad3
  // absent, .bad3 is chosen. When all nine names are taken, the one with the oldest write time is
  // reused, and plain ".bad" when no time could be read.
  std::string oldest;
  fs::file_time_type oldestTime = fs::file_time_type::max();
  for (int i = 1; i <= kMaxDamagedCopies; ++i) {
    const std::string cand = APath + ".bad" + (i == 1 ? "" : std::to_string(i));
    std::error_code ec;
    if (!fs::exists(cand, ec) && !ec) return cand;
    // An identical existing copy is reused, so reloading the same damaged file does not use up the
    // other names.
    if (auto b = ReadFileBytes(cand); b && *b == ABytes) return cand;
    const auto t = fs::last_write_time(cand, ec);
    if (!ec && t < oldestTime) oldestTime = t, oldest = cand;
  }
  return oldest.empty() ? APath + ".bad" : oldest;
}

}  // namespace

std::string ProfileFileName() {
  return FileNameSetting();
}
void SetProfileFileName(const std::string& AName) {
  FileNameSetting() = AName;
}
std::string ProfileFilePath() {
  return JoinPath(DocumentsDir(), ProfileFileName());
}

// UTC time as text of the form YYYY-MM-DDThh:mm:ssZ, from the POSIX gmtime_r.
std::string NowUtcText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Uses the bytes Load kept and reads the file again only when none are held. On success it records
// the copy's path, clears the owed flag and drops the bytes. The copy is owner-only, like the main
// file, because it may hold tokens.
bool TProfileManager::PreserveDamaged(std::string& err) {
  const std::string path = ProfileFilePath();
  if (!FDamagedBytes) {
    FDamagedBytes = ReadFileBytes(path);
    if (!FDamagedBytes) {
      struct stat sb {};
      // Only a file that is now missing releases the debt. Any other error keeps it, so Save will
      // still refuse to overwrite.
      if (::stat(path.c_str(), &sb) != 0 && errno == ENOENT) {
        FDamagedUnsaved = false;  // gone meanwhile: nothing left to lose
        return true;
      }
      err = "soubor kapitánů nejde přečíst: " + path;
      return false;
    }
  }
  const std::string copy = DamagedCopyPath(path, *FDamagedBytes);
  if (!WriteFileAtomic(copy, *FDamagedBytes, err, 0600)) return false;
  FDamagedCopy = copy;
  FDamagedUnsaved = false;
  FDamagedBytes.reset();
  return true;
}

// Every member is reset first, so a failed load leaves an empty set rather than the previous
// captains. The result is true only for a missing file or a clean read; otherwise it is false with
// note set.
bool TProfileManager::Load(std::string& note) {
  FPlayers.clear();
  FActiveId.clear();
  FAdGames = 0;
  FDamagedCopy.clear();
  FDamagedUnsaved = false;
  FDamagedBytes.reset();
  note.clear();

  const std::string path = ProfileFilePath();
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) {
    // A missing file, or a path through a non-directory, is a first run: true, no captains, and
    // nothing owed.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    // An existing file that cannot be examined is marked as owed, so Save will not overwrite it
    // until a copy has been made.
    FDamagedUnsaved = true;
    note = "soubor kapitánů nejde přečíst: " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  std::string readErr;
  FDamagedBytes = ReadFileBytes(path, readErr);
  if (!FDamagedBytes) {
    FDamagedUnsaved = true;
    note = "soubor kapitánů nejde přečíst: " + readErr;
    return false;
  }
  std::string_view text = *FDamagedBytes;
  // The BOM that ToFileText writes is skipped before parsing.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());

  // On a syntax error the builder keeps what it read, so the captains before it survive.
  TJsonSaxBuilder<Json> sax(kMaxDepth);
  try {
    Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (...) {
    // Any exception from the parser counts as a failed parse; whatever was built so far stays in
    // sax.Root.
    sax.Failed = true;
  }
  TReader r;
  r.Bad = sax.Failed;
  const Json& root = sax.Root;
  if (root.is_object()) {
    FActiveId = r.Str(root, "activeId");
    FAdGames = r.Int(root, "adGames", 0);
    const Json* players = r.Find(root, "players");
    if (players && players->is_array()) {
      for (const Json& e : *players) {
        // A captain cut off by the damage is left out rather than read half.
        if (!e.is_object() || sax.IsOpen(&e)) {
          r.Bad = true;
          continue;
        }
        FPlayers.push_back(ReadProfile(e, r));
      }
    } else {
      r.Bad = true;
    }
  } else {
    r.Bad = true;
  }
  // An active id that is missing or unknown falls back to the first captain; with no captains it
  // stays empty.
  if (IndexOfId(FActiveId) < 0 && !FPlayers.empty()) FActiveId = FPlayers.front().Id;

  if (!r.Bad) {
    FDamagedBytes.reset();
    return true;
  }
  // An empty file returns false with a note but is not marked as owed, so the next Save may
  // overwrite it.
  if (FDamagedBytes->empty()) {
    // An empty file holds nothing a copy could save.
    FDamagedBytes.reset();
    note = "soubor kapitánů je prázdný: " + path;
    return false;
  }
  // If the copy fails here, the flag stays set and the next Save tries again before writing.
  FDamagedUnsaved = true;
  std::string err;
  if (PreserveDamaged(err))
    note = "soubor kapitánů je poškozený (načteno kapitánů: " + std::to_string(FPlayers.size()) +
           "), kopie uložena: " + FDamagedCopy;
  else
    note = "soubor kapitánů je poškozený a kopii nejde uložit: " + err;
  return false;
}

bool TProfileManager::Load() {
  std::string note;
  return Load(note);
}

// The text starts with a UTF-8 BOM; Load strips it again.
std::string TProfileManager::ToFileText() const {
  Json root = Json::object();
  root["version"] = 1;
  root["activeId"] = FActiveId;
  root["adGames"] = FAdGames;
  Json players = Json::array();
  for (const TPlayerProfile& p : FPlayers) players.push_back(ProfileToJson(p));
  root["players"] = std::move(players);
  std::string out(kUtf8Bom);
  JsonDumpTo(root, out);
  return out;
}

bool TProfileManager::Save(std::string& err) {
  err.clear();
  // FNoSave makes Save report success without touching the disk.
  if (FNoSave) return true;
  const std::string dir = DocumentsDir();
  if (!EnsureDir(dir)) {
    err = "nelze vytvořit složku dokumentů: " + dir;
    return false;
  }
  // An owed copy of a damaged file must succeed first; otherwise the damaged file stays as it is
  // and err says why.
  if (FDamagedUnsaved && !PreserveDamaged(err)) {
    err = "poškozený soubor kapitánů nejde uschovat, proto se nepřepíše: " + err;
    return false;
  }
  // Owner-only: the file holds the online tokens.
  return WriteFileAtomic(ProfileFilePath(), ToFileText(), err, 0600);
}

bool TProfileManager::Save() {
  std::string err;
  return Save(err);
}

// Creates a captain, makes it active and returns its Id, without saving. The Id is
// "p_<seconds>_<0..999>", drawn again while taken; after 2000 tries the try count is appended, so
// later candidates no longer match the plain form.
std::string TProfileManager::AddPlayer(const std::string& AName, std::int32_t AAvatarIdx,
                                       std::int32_t AStartElo, std::int32_t ALang,
                                       bool AConfirmMove, std::int32_t ANetId, bool AAutoZoom) {
  TPlayerProfile p;
  const long long now = static_cast<long long>(std::time(nullptr));
  std::uniform_int_distribution<int> dist(0, 999);
  // Two captains made in the same second must not share an Id.
  for (int tries = 0; p.Id.empty() || IndexOfId(p.Id) >= 0; ++tries) {
    p.Id = "p_" + std::to_string(now) + "_" + std::to_string(dist(Random()));
    if (tries > 2000) p.Id += "_" + std::to_string(tries);
  }
  p.Name = AName;
  p.AvatarIdx = AAvatarIdx;
  p.CreatedUtc = NowUtcText();
  p.Elo = AStartElo;
  p.Lang = ALang;
  p.ConfirmMove = AConfirmMove;
  p.NetId = ANetId;
  p.AutoZoom = AAutoZoom;
  // These defaults for a new captain differ from those ReadProfile uses for missing keys; zoom is
  // 6 here but 3 there, for example.
  p.PrefSpeedMine = 2;
  p.PrefAnimShot = true;
  p.PrefSpeedOpp = 2;
  p.PrefHudFont = 0;
  p.PrefFlag = 0;
  p.PrefDetailed = true;
  p.PrefZoomLevel = 6;
  p.PrefAutoEnd = false;
  p.PrefAutoNext = true;
  p.PrefGuide = 0;
  p.PrefAdBanner = true;
  FPlayers.push_back(std::move(p));
  FActiveId = FPlayers.back().Id;
  return FActiveId;
}

std::string TProfileManager::AddPlayer(const std::string& AName, std::int32_t AAvatarIdx,
                                       std::int32_t ALang, bool AConfirmMove, std::int32_t ANetId,
                                       bool AAutoZoom) {
  // Start rating 1200, the same as a missing "elo" in the file.
  return AddPlayer(AName, AAvatarIdx, 1200, ALang, AConfirmMove, ANetId, AAutoZoom);
}

void TProfileManager::DeletePlayer(const std::string& AId) {
  const int i = IndexOfId(AId);
  if (i < 0) return;
  FPlayers.erase(FPlayers.begin() + i);
  // Deleting the active captain makes the first remaining one active, or none when the list is
  // empty.
  if (FActiveId == AId) FActiveId = FPlayers.empty() ? std::string() : FPlayers.front().Id;
}

void TProfileManager::UpdatePlayer(const std::string& AId, const std::string& AName,
                                   std::int32_t AAvatarIdx, std::int32_t ALang, bool AConfirmMove,
                                   std::int32_t ANetId, bool AAutoZoom) {
  // An unknown id gives -1, which Get turns into null, so nothing changes.
  UpdatePlayer(IndexOfId(AId), AName, AAvatarIdx, ALang, AConfirmMove, ANetId, AAutoZoom);
}

void TProfileManager::UpdatePlayer(int AIndex, const std::string& AName, std::int32_t AAvatarIdx,
                                   std::int32_t ALang, bool AConfirmMove, std::int32_t ANetId,
                                   bool AAutoZoom) {
  TPlayerProfile* p = Get(AIndex);
  if (!p) return;
  p->Name = AName;
  p->AvatarIdx = AAvatarIdx;
  p->Lang = ALang;
  p->ConfirmMove = AConfirmMove;
  p->NetId = ANetId;
  p->AutoZoom = AAutoZoom;
}

void TProfileManager::SetActive(const std::string& AId) {
  // An unknown id leaves the active captain as it is.
  if (IndexOfId(AId) >= 0) FActiveId = AId;
}

void TProfileManager::SelectPlayer(int AIndex) {
  if (const TPlayerProfile* p = Get(AIndex)) SetActive(p->Id);
}

TPlayerProfile* TProfileManager::GetActive() {
  return Get(IndexOfId(FActiveId));
}

TPlayerProfile* TProfileManager::Get(int AIndex) {
  // Returns a pointer into FPlayers; adding or deleting a captain can move the vector's storage
  // and leave the pointer dangling.
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return &FPlayers[static_cast<size_t>(AIndex)];
}

TPlayerProfile TProfileManager::GetCopy(int AIndex) const {
  // An out-of-range index yields a default-constructed profile rather than a failure.
  if (AIndex < 0 || AIndex >= Count()) return {};
  return FPlayers[static_cast<size_t>(AIndex)];
}

// Linear search that returns the first match; AddPlayer keeps Ids unique.
int TProfileManager::IndexOfId(const std::string& AId) const {
  for (size_t i = 0; i < FPlayers.size(); ++i)
    if (FPlayers[i].Id == AId) return static_cast<int>(i);
  return -1;
}

bool TProfileManager::FindById(const std::string& AId, TPlayerProfile& AProfile) const {
  const int i = IndexOfId(AId);
  if (i < 0) return false;
  AProfile = FPlayers[static_cast<size_t>(i)];
  return true;
}

std::int32_t TProfileManager::CurrentLang() const {
  const int i = IndexOfId(FActiveId);
  return i < 0 ? 0 : FPlayers[static_cast<size_t>(i)].Lang;
}

std::string TProfileManager::CurrentName() const {
  const int i = IndexOfId(FActiveId);
  // "Captain" when no captain is active.
  return i < 0 ? std::string("Captain") : FPlayers[static_cast<size_t>(i)].Name;
}

// A loss, and any result other than win or draw, scores 0.
double TProfileManager::ResultToScore(TGameResult R) {
  switch (R) {
    case grWin:
      return 1.0;
    case grDraw:
      return 0.5;
    default:
      return 0.0;
  }
}

// Standard Elo update with expected score 1/(10^((AI−P)/400)+1). A win of 1200 against 1200 with K
// 32 has expectation 0.5 and gives 1216; a win against 1400 has expectation ≈0.24 and gives
// 1224.3, rounded to 1224.
int TProfileManager::CalcNewElo(int PlayerElo, int AIElo, double Score, int K) {
  const double expected =
      1.0 /
      (std::pow(10.0, (static_cast<double>(AIElo) - static_cast<double>(PlayerElo)) / 400.0) + 1.0);
  const double r = static_cast<double>(PlayerElo) + static_cast<double>(K) * (Score - expected);
  // A non-finite result, from extreme ratings or score, keeps the old rating.
  if (!std::isfinite(r)) return PlayerElo;
  // Ratings read from a file can be anything; the result stays an Integer.
  return ClampI32(RoundHalfEven64(std::clamp(r, -4e9, 4e9)));
}

// Updates the active captain only and does nothing when none is active. Counters, rating and one
// history entry change together; the caller saves.
void TProfileManager::RecordGameResult(std::int32_t AILevel, std::int32_t AIElo,
                                       TGameResult AResult) {
  TPlayerProfile* p = GetActive();
  if (!p) return;
  const std::int32_t before = p->Elo;
  const std::int32_t after = CalcNewElo(before, AIElo, ResultToScore(AResult), kEloK);
  // Any result other than win or loss is written as "draw", matching the draw counter bumped
  // below.
  static const char* const kResult[] = {"win", "loss", "draw"};
  switch (AResult) {
    case grWin:
      Bump(p->Wins);
      break;
    case grLoss:
      Bump(p->Losses);
      break;
    default:
      Bump(p->Draws);
      break;
  }
  Bump(p->GamesVsAI);
  p->Elo = after;
  TEloEntry e;
  e.TsUtc = NowUtcText();
  e.AILevel = AILevel;
  e.AIElo = AIElo;
  e.ResultStr = kResult[AResult == grWin ? 0 : AResult == grLoss ? 1 : 2];
  e.EloBefore = before;
  e.EloAfter = after;
  // The difference is taken in 64 bits and clamped, since ratings read from a file can be extreme.
  e.Delta = ClampI32(static_cast<std::int64_t>(after) - before);
  p->EloHistory.push_back(std::move(e));
}

// Opponents are matched with SameTextFolded, and the first match is used. An unknown key is added
// with zero counts. The rating is not touched.
void TProfileManager::RecordNetResult(const std::string& AOppKey, TGameResult AResult) {
  TPlayerProfile* p = GetActive();
  if (!p) return;
  TNetOppStat* opp = nullptr;
  for (TNetOppStat& s : p->NetOpponents)
    if (SameTextFolded(s.OppKey, AOppKey)) {
      opp = &s;
      break;
    }
  if (!opp) {
    p->NetOpponents.push_back(TNetOppStat{AOppKey, 0, 0, 0});
    opp = &p->NetOpponents.back();
  }
  switch (AResult) {
    case grWin:
      Bump(p->NetWins);
      Bump(opp->Wins);
      break;
    case grLoss:
      Bump(p->NetLosses);
      Bump(opp->Losses);
      break;
    default:
      Bump(p->NetDraws);
      Bump(opp->Draws);
      break;
  }
}

// Counts only history entries of that level; draws and other result texts are not counted.
void TProfileManager::GetScoreVsAI(std::int32_t AILevel, int& AWins, int& ALosses) const {
  AWins = 0;
  ALosses = 0;
  const int i = IndexOfId(FActiveId);
  if (i < 0) return;
  for (const TEloEntry& e : FPlayers[static_cast<size_t>(i)].EloHistory) {
    if (e.AILevel != AILevel) continue;
    if (e.ResultStr == "win") ++AWins;
    if (e.ResultStr == "loss") ++ALosses;
  }
}

// Takes the first opponent that matches; with no match, or no active captain, both counts stay 0.
void TProfileManager::GetNetScoreVsOpp(const std::string& AOppKey, int& AWins, int& ALosses) const {
  AWins = 0;
  ALosses = 0;
  const int i = IndexOfId(FActiveId);
  if (i < 0) return;
  for (const TNetOppStat& s : FPlayers[static_cast<size_t>(i)].NetOpponents)
    if (SameTextFolded(s.OppKey, AOppKey)) {
      AWins = s.Wins;
      ALosses = s.Losses;
      return;
    }
}

}  // namespace kel
