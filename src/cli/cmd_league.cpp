// Engine-against-engine matches: every pair of levels plays every map from both sides.
// With --jobs the games run in separate worker processes: the opponent's search runs one
// at a time under its process-wide lock, so threads in one process would only take turns.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <iostream>
#include <map>
#include <random>

#include "ai/ai.h"
#include "cli/commands.h"
#include "records/user_dirs.h"
#include "rules/format.h"

namespace kel::cli {

namespace {

// Index is the game's position in the league list and the key that ties an outcome back to its
// game after workers return results out of order.
struct TGame {
  int Index = 0;
  std::string Map;
  int Royal = 0, Pirate = 0;
  std::uint32_t Seed = 1;
};

// Winner is 1 for Royal, 2 for Pirate, 0 for none; Ms is indexed by side 1 and 2, leaving slot 0
// unused.
struct TOutcome {
  int Index = -1;
  int Winner = 0;
  int Rounds = 0;
  bool Verified = false;
  std::string Error;
  std::vector<double> Ms[3];
};

// Every separator starts a new item, so "a,,b" gives three items, a trailing comma gives an empty
// last item, and an empty string gives one empty item.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// "0-5", "0,2,4", "CAMP_05:1,3": ranges and lists of mission ids, and map references.
std::optional<std::vector<std::string>> ParseMaps(const std::string& text, std::string& err) {
  std::vector<std::string> maps;
  for (const std::string& item : Split(text, ',')) {
    // The dash is searched from position 1, so a leading minus stays part of the id: "-2" is one
    // mission, "0-5" expands to 0..5, and "-3-1" to -3..1.
    const size_t dash = item.find('-', 1);
    // An item with a colon is a map reference and is never treated as a range.
    if (item.find(':') == std::string::npos && dash != std::string::npos) {
      const auto a = ParseInt(item.substr(0, dash)), b = ParseInt(item.substr(dash + 1));
      // A reversed range or one spanning more than 101 ids is rejected.
      if (!a || !b || *a > *b || *b - *a > 100) {
        err = "rozsah map " + item + " nejde přečíst";
        return std::nullopt;
      }
      for (int m = *a; m <= *b; ++m) maps.push_back(std::to_string(m));
    } else {
      maps.push_back(item);
    }
  }
  // Each map is set up once here so a bad name fails the league before any game runs.
  for (const std::string& m : maps)
    if (!BattleSetup(m, err)) return std::nullopt;
  if (maps.empty()) err = "žádná mapa";
  return maps.empty() ? std::nullopt : std::optional(maps);
}

// A different non-zero seed of the opponent's generator for every game of the league.
std::uint32_t GameSeed(std::uint32_t base, int index) {
  // The base fills the high 32 bits and the index the low ones, so each game of one league starts
  // from a distinct input before the bits are mixed.
  std::uint64_t z = (static_cast<std::uint64_t>(base) << 32) + static_cast<std::uint64_t>(index) +
                    0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  const auto s = static_cast<std::uint32_t>(z ^ (z >> 31));
  // A mixed result of zero is replaced by 1, because the seed must never be zero.
  return s == 0 ? 1 : s;
}

TOutcome Play(const TGame& g, const std::string& replayDir) {
  TOutcome o;
  o.Index = g.Index;
  std::string err;
  auto setup = BattleSetup(g.Map, err);
  if (!setup) {
    o.Error = err;
    return o;
  }
  setup->RoyalLevel = g.Royal;
  setup->PirateLevel = g.Pirate;
  // The opponent's generator is seeded per game, so a game is repeatable from its seed alone,
  // whichever worker plays it.
  SetAIRandomState(g.Seed);
  TAIVsAIResult r = RunAIVsAI(*setup, [](const std::string&) {});
  o.Winner = r.Winner;
  o.Rounds = r.Final.TurnNumber;
  for (int s = 1; s <= 2; ++s) o.Ms[s] = std::move(r.TurnMs[s]);
  std::string info;
  o.Verified = r.Replay.Verify(info);
  // A failed save below overwrites this message, so only the last error of a game is kept.
  if (!o.Verified) o.Error = info;
  if (!replayDir.empty()) {
    // Names are padded to four digits: game 7 is written as liga_0007.json.
    const std::string path = JoinPath(replayDir, Fmt("liga_%.4d.json", g.Index));
    if (!r.Replay.SaveToFile(path, err)) o.Error = "záznam nejde uložit: " + path;
  }
  return o;
}

// One JSON object per line with short keys; this line is the whole message a worker sends for a
// game, and the newline ends it.
std::string OutcomeLine(const TOutcome& o) {
  Json j = Json::object();
  j["i"] = o.Index;
  j["w"] = o.Winner;
  j["r"] = o.Rounds;
  j["v"] = o.Verified;
  j["e"] = o.Error;
  j["m1"] = o.Ms[1];
  j["m2"] = o.Ms[2];
  return JsonDump(j) + "\n";
}

// Any missing or mistyped key rejects the line; o may then be half filled, but the caller drops
// it.
bool ParseOutcome(const std::string& line, TOutcome& o) {
  const Json j = JsonParse(line);
  if (!j.is_object()) return false;
  try {
    o.Index = j.at("i").get<int>();
    o.Winner = j.at("w").get<int>();
    o.Rounds = j.at("r").get<int>();
    o.Verified = j.at("v").get<bool>();
    o.Error = j.at("e").get<std::string>();
    o.Ms[1] = j.at("m1").get<std::vector<double>>();
    o.Ms[2] = j.at("m2").get<std::vector<double>>();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Runs the games in AJobs worker processes; each reports one JSON line per game.
std::vector<TOutcome> RunForked(const std::vector<TGame>& games, int jobs,
                                const std::string& replayDir) {
  // Emptying the buffer first keeps pending output from being copied into every worker.
  std::cout.flush();
  std::vector<int> fds;
  std::vector<pid_t> pids;
  for (int w = 0; w < jobs; ++w) {
    int p[2];
    if (::pipe(p) != 0) break;
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(p[0]);
      ::close(p[1]);
      break;
    }
    // Worker w plays games w, w+jobs, w+2·jobs and so on; if a pipe or fork fails, the workers
    // already started keep their share and the remaining games go unplayed, which League reports
    // as incomplete.
    if (pid == 0) {
      ::close(p[0]);
      // Read ends inherited from earlier workers are closed; a worker only writes its own pipe.
      for (int fd : fds) ::close(fd);
      for (size_t i = static_cast<size_t>(w); i < games.size(); i += static_cast<size_t>(jobs)) {
        const std::string line = OutcomeLine(Play(games[i], replayDir));
        size_t off = 0;
        while (off < line.size()) {
          // Writes loop until the whole line is out, retrying on EINTR; any other failure ends the
          // worker with status 1.
          const ssize_t n = ::write(p[1], line.data() + off, line.size() - off);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) ::_exit(1);
          off += static_cast<size_t>(n);
        }
      }
      ::_exit(0);
    }
    ::close(p[1]);
    fds.push_back(p[0]);
    pids.push_back(pid);
  }
  std::vector<TOutcome> out;
  std::vector<std::string> pending(fds.size());
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLIN, 0});
  size_t open = fds.size();
  while (open > 0) {
    // Blocks with no timeout until some worker has data or closes; EINTR simply retries.
    if (::poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < polls.size(); ++k) {
      if (polls[k].fd < 0 || polls[k].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(polls[k].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // End of file or a read error retires that pipe; a negative fd makes poll skip it.
      if (n <= 0) {
        ::close(polls[k].fd);
        polls[k].fd = -1;
        --open;
        continue;
      }
      // Bytes are gathered per worker until a newline, since a line can arrive split over reads;
      // lines that do not parse are dropped.
      pending[k].append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending[k].find('\n')) != std::string::npos) {
        TOutcome o;
        if (ParseOutcome(pending[k].substr(0, nl), o)) out.push_back(std::move(o));
        pending[k].erase(0, nl + 1);
      }
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    // Workers are reaped so none is left a zombie; their exit statuses are not used.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return out;
}

// Pads to a width in characters (not bytes), so Czech names line up.
std::string Pad(const std::string& s, size_t width, bool right = false) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "výhry A" is 8
  // bytes but 7 characters, so padding to 9 adds two spaces.
  size_t chars = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  const std::string fill(chars < width ? width - chars : 0, ' ');
  return right ? fill + s : s + fill;
}

std::string LevelLabel(int level) {
  return LevelShortName(GetLevelProfile(level)) + " (" + std::to_string(level) + ")";
}

// Czech plural: 1 hra, 2-4 hry, 5 her.
std::string Plural(long n, const char* one, const char* few, const char* many) {
  // 0 and 5 or more take the many form ("0 her"), and so does 22.
  return std::to_string(n) + " " + (n == 1 ? one : (n >= 2 && n <= 4 ? few : many));
}

// Takes a copy so sorting leaves the caller's data alone; empty gives 0, and {3,1,2,4} gives
// (2+3)/2 = 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TLeagueArgs {
  std::string Levels, Maps, ReplayDir;
  int Games = 0, Jobs = 1;
  // 0 means no --seed was given and a random base is drawn.
  std::uint32_t Seed = 0;
  bool NoBudget = false;
};

int League(const TLeagueArgs& a) {
  std::vector<int> levels;
  for (const std::string& t : Split(a.Levels, ',')) {
    const auto l = ParseLevel(t);
    if (!l) return Fail("úroveň musí být 0..5, ne " + t);
    // Duplicates are dropped keeping first order, because that order decides which level of a pair
    // counts as A.
    if (std::find(levels.begin(), levels.end(), *l) == levels.end()) levels.push_back(*l);
  }
  if (levels.size() < 2) return Fail("--levels potřebuje aspoň dvě různé úrovně");
  std::string err;
  const auto parsedMaps = ParseMaps(a.Maps, err);
  if (!parsedMaps) return Fail(err);
  const std::vector<std::string>& maps = *parsedMaps;
  const std::string& mapsText = a.Maps;
  const std::string& replayDir = a.ReplayDir;
  if (!replayDir.empty() && !EnsureDir(replayDir))
    return Fail("složku " + replayDir + " nejde vytvořit");
  const int games = a.Games;
  int jobs = a.Jobs;
  const std::optional<std::uint32_t> seed =
      a.Seed != 0 ? std::optional<std::uint32_t>(a.Seed) : std::nullopt;
  const bool noBudget = a.NoBudget;
  if (noBudget) AITimeBudget = false;
  // The low bit is set so a random base is never zero; the base is printed below so the league can
  // be rerun with --seed.
  const std::uint32_t base = seed ? *seed : std::random_device{}() | 1u;

  std::vector<TGame> list;
  // Games = pairs × maps × 2 sides × games: levels 1,3,5 on maps 0-1 with --games 2 give 3 × 2 × 2
  // × 2 = 24 battles.
  for (size_t x = 0; x < levels.size(); ++x)
    for (size_t y = x + 1; y < levels.size(); ++y)
      for (const std::string& m : maps)
        for (int flip = 0; flip < 2; ++flip)
          for (int g = 0; g < games; ++g) {
            TGame t;
            t.Index = static_cast<int>(list.size());
            t.Map = m;
            t.Royal = flip ? levels[y] : levels[x];
            t.Pirate = flip ? levels[x] : levels[y];
            t.Seed = GameSeed(base, t.Index);
            list.push_back(t);
          }
  // No more workers than games; the list is never empty, since there are two or more levels, at
  // least one map and --games ≥ 1.
  jobs = std::min<int>(jobs, static_cast<int>(list.size()));
  std::cout << "Liga: " << Plural(static_cast<long>(list.size()), "bitva", "bitvy", "bitev")
            << " · mapy " << mapsText << " · " << Plural(games, "hra", "hry", "her")
            << " na mapu a stranu · semínko " << base << " · "
            << (jobs == 1 ? "1 úloha (hledání tahů jedno po druhém)"
                          : Plural(jobs, "úloha", "úlohy", "úloh") +
                                " v samostatných procesech (každý se svým zámkem hledání)")
            << "\n";

  std::vector<TOutcome> results;
  if (jobs <= 1) {
    for (const TGame& g : list) results.push_back(Play(g, replayDir));
  } else {
    results = RunForked(list, jobs, replayDir);
  }
  // Forked results arrive in completion order; sorting by index restores list order.
  std::sort(results.begin(), results.end(),
            [](const TOutcome& p, const TOutcome& q) { return p.Index < q.Index; });

  // Per pair: wins of each level, draws, and level A's record as each side.
  struct TPair {
    int Games = 0, WinA = 0, WinB = 0, Draws = 0;
    int AsRoyal[3] = {0, 0, 0};   // wins, losses, draws of A commanding the Royal fleet
    int AsPirate[3] = {0, 0, 0};  // the same commanding the Pirates
  };
  std::map<std::pair<int, int>, TPair> pairs;
  int sideWins[3] = {0, 0, 0};
  std::map<int, std::vector<double>> times;
  int verified = 0;
  std::vector<std::string> errors;
  for (const TOutcome& o : results) {
    // Outcomes whose index falls outside the list are ignored rather than trusted.
    if (o.Index < 0 || o.Index >= static_cast<int>(list.size())) continue;
    const TGame& g = list[static_cast<size_t>(o.Index)];
    // A is the level listed first in --levels.
    const auto pos = [&levels](int l) { return std::find(levels.begin(), levels.end(), l); };
    const int A = pos(g.Royal) < pos(g.Pirate) ? g.Royal : g.Pirate;
    const int B = A == g.Royal ? g.Pirate : g.Royal;
    TPair& p = pairs[{A, B}];
    ++p.Games;
    // Winner 1 maps to the Royal level and 2 to the Pirate level; any other non-zero value counts
    // as a win for B.
    const int winnerLevel = o.Winner == 1 ? g.Royal : (o.Winner == 2 ? g.Pirate : -1);
    int* rec = A == g.Royal ? p.AsRoyal : p.AsPirate;
    if (o.Winner == 0) {
      ++p.Draws;
      ++rec[2];
    } else if (winnerLevel == A) {
      ++p.WinA;
      ++rec[0];
    } else {
      ++p.WinB;
      ++rec[1];
    }
    // Any winner other than 1 or 2 is tallied in slot 0, as no result.
    ++sideWins[o.Winner == 1 || o.Winner == 2 ? o.Winner : 0];
    // Turn times are pooled per level, whichever side it commanded.
    for (double ms : o.Ms[1]) times[g.Royal].push_back(ms);
    for (double ms : o.Ms[2]) times[g.Pirate].push_back(ms);
    if (o.Verified) ++verified;
    if (!o.Error.empty()) errors.push_back(Fmt("bitva %d (%s): %s", o.Index, g.Map, o.Error));
  }

  std::cout << "\n"
            << Pad("dvojice A × B", 28) << Pad("bitev", 7, true) << Pad("výhry A", 9, true)
            << Pad("výhry B", 9, true) << Pad("remízy", 8, true) << "   A za Královské V-P-R"
            << "   A za Piráty V-P-R\n";
  for (const auto& [k, p] : pairs) {
    std::cout << Pad(LevelLabel(k.first) + " × " + LevelLabel(k.second), 28)
              << Pad(std::to_string(p.Games), 7, true) << Pad(std::to_string(p.WinA), 9, true)
              << Pad(std::to_string(p.WinB), 9, true) << Pad(std::to_string(p.Draws), 8, true)
              << Pad(Fmt("%d-%d-%d", p.AsRoyal[0], p.AsRoyal[1], p.AsRoyal[2]), 24, true)
              << Pad(Fmt("%d-%d-%d", p.AsPirate[0], p.AsPirate[1], p.AsPirate[2]), 21, true)
              << "\n";
  }
  std::cout << Fmt("\nstrany: Královští vyhráli %d, Piráti %d, bez výsledku %d\n", sideWins[1],
                   sideWins[2], sideWins[0]);
  std::cout << "\n"
            << Pad("úroveň", 16) << Pad("tahů", 7, true) << Pad("medián ms", 12, true)
            << Pad("nejhorší ms", 13, true) << "\n";
  for (int level : levels) {
    const std::vector<double>& v = times[level];
    const double worst = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    std::cout << Pad(LevelLabel(level), 16) << Pad(std::to_string(v.size()), 7, true)
              << Pad(Fmt("%.1f", Median(v)), 12, true) << Pad(Fmt("%.1f", worst), 13, true) << "\n";
  }
  std::cout << Fmt("\nzáznamy bitev ověřeny: %d/%d\n", verified, list.size());
  for (const std::string& e : errors) std::cout << "chyba: " << e << "\n";
  // Zero only when every game came back and none reported an error, whether from setup, replay
  // verification or saving.
  const bool complete = static_cast<int>(results.size()) == static_cast<int>(list.size());
  if (!complete) std::cout << Fmt("dohráno jen %d z %d bitev\n", results.size(), list.size());
  return complete && errors.empty() ? 0 : 1;
}

// A whole number 1..AMost.
CLI::Validator CountCheck(const std::string& option, int most) {
  // Accepts only a whole number from 1 to most; the empty string means the value is fine.
  return CzechCheck([option, most](const std::string& v) {
    const auto n = ParseInt(v);
    return n && *n >= 1 && *n <= most ? std::string()
                                      : Fmt("%s musí být 1..%d, ne %s", option, most, v);
  });
}

}  // namespace

TCommand AddLeague(CLI::App& app) {
  // Shared so the option bindings and the run lambda keep the same object alive after this
  // function returns.
  const auto a = std::make_shared<TLeagueArgs>();
  CLI::App* c = app.add_subcommand(
      "league", "každá dvojice úrovní na každé mapě za obě strany; výsledky, časy tahů, záznamy");
  c->add_option("--levels", a->Levels, "úrovně 0..5 oddělené čárkou, aspoň dvě různé")
      ->required()
      ->type_name("1,3,5");
  c->add_option("--maps", a->Maps, "mapy: rozsahy a seznamy misí (0-5, 0,2,4) a mapy kampaní")
      ->required()
      ->type_name("0-5");
  c->add_option("--games", a->Games, "her na mapu a stranu 1..1000")
      ->required()
      ->type_name("N")
      ->check(CountCheck("--games", 1000));
  c->add_option("--seed", a->Seed, "semínko ligy 1..4294967295 (jinak náhodné)")
      ->type_name("N")
      ->check(SeedCheck("--seed"));
  c->add_option("--jobs", a->Jobs, "počet pracovních procesů 1..64")
      ->type_name("J")
      ->check(CountCheck("--jobs", 64));
  c->add_flag("--no-budget", a->NoBudget, "bez časového limitu hledání");
  c->add_option("--replays", a->ReplayDir, "záznamy bitev uloží do složky")
      ->type_name("SLOŽKA")
      ->check(PathCheck("--replays"));
  return {c, [a] { return League(*a); }};
}

}  // namespace kel::cli
