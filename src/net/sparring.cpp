/*
 * Runs a pool of computer opponents that sign in to the online service, wait in its lobby and join
 * games that people host. Each TKelSparBot owns its own TOnlineWorker. While in a game, it also
 * owns a transport, job runner, battle session, session host and TNetBattle. Network jobs run on a
 * worker and post their results to the owner's queue, guarded by life watches. TKelSparring::Tick
 * steps each bot's state machine (off, login, free, joining, playing, after). When a bot is free,
 * Tick polls the lobby through one free bot's worker, and LobbyAnswer matches games to free bots
 * by ELO. Account tokens persist per level in a small JSON file.
 */
#include "net/sparring.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include "ai/profiles.h"
#include "battle/battle_session.h"
#include "net/net_battle.h"
#include "net/online_client.h"
#include "net/online_transport.h"
#include "net/session_host.h"
#include "records/json_writer.h"
#include "records/replay.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/format.h"

namespace kel {

namespace {

// Entry 0 is the fallback that SparBotDef returns for a bad index; entries 1 to kSparBots each
// give the level, fixed ELO and registration name.
constexpr TSparBotDef kDefs[kSparBots + 1] = {
    {0, 0, ""},
    {1, 1000, "AIBotPlavcik"},
    {2, 1150, "AIBotLodnik"},
    {3, 1300, "AIBotKapitan"},
    {4, 1600, "AIBotAdmiral"},
    {5, 1800, "AIBotNeptun"},
};

// The clock counts milliseconds; SecondsSince divides by this to get whole seconds.
constexpr std::int64_t kSecond = 1000;
// The account file holds five short entries; anything larger is not ours.
constexpr size_t kMaxAccountFileBytes = 64 * 1024;

bool ValidIdx(int AIdx) {
  return AIdx >= 1 && AIdx <= kSparBots;
}

std::string Lower(std::string_view AText) {
  std::string out(AText);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Strips the ":v" version suffix, so games from other app versions with the same fingerprint still
// match; for example, "abc:v1.2" becomes "abc" and a hash without the suffix is returned as is.
std::string BareFingerprint(const std::string& AMapHash) {
  const size_t v = AMapHash.find(":v");
  return v == std::string::npos ? AMapHash : AMapHash.substr(0, v);
}

// Accepts only a whole-string base-10 integer: "3" gives 3, while "3x", "" and " 3" give nothing,
// and so does a value too large for int.
std::optional<int> SmallInt(const std::string& AText) {
  int v = 0;
  const auto [p, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), v);
  if (ec != std::errc() || p != AText.data() + AText.size()) return std::nullopt;
  return v;
}

std::string LevelName(int ALevel) {
  return LevelShortName(GetLevelProfile(ALevel), 1);
}

class TSteadyClock final : public IOnlineClock {
 public:
  std::int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(int AMs) override { std::this_thread::sleep_for(std::chrono::milliseconds(AMs)); }
};

// The bot's turn search on a thread of its own; the result comes back through the owner's
// queue while the runner lives. One search at a time: a new one waits for the old thread.
class TBotSearchRunner final : public IJobRunner {
 public:
  explicit TBotSearchRunner(IUiQueue& AQueue) : FQueue(AQueue) {}
  // Revoking before the join means a search that finishes during shutdown posts its result behind
  // a dead watch, so AOnDone never reaches a destroyed owner.
  ~TBotSearchRunner() override {
    FLife.Revoke();
    if (FThread.joinable()) FThread.join();
  }
  void Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) override {
    // Joining the previous thread first keeps one search at a time; the caller blocks until that
    // search ends.
    if (FThread.joinable()) FThread.join();
    FThread = std::thread([q = &FQueue, w = FLife.Watch(), work = std::move(AWork),
                           done = std::move(AOnDone)]() mutable {
      TAITurn turn;
      try {
        turn = work();
      } catch (...) {
        // A failed search plays nothing; the turn then ends as it stands.
        turn = TAITurn{};
      }
      PostResult(*q, w, std::move(turn), std::move(done));
    });
  }

 private:
  IUiQueue& FQueue;
  TLifeToken FLife;
  std::thread FThread;
};

// The sign-in job's answer, carried from the worker to the queue; New marks a freshly registered
// account whose token must be saved.
struct TSignIn {
  bool Ok = false;
  bool New = false;
  std::string CallSign, Token, Msg;
  std::int32_t Elo = 0;
};

}  // namespace

// An out-of-range index gets the empty entry 0 instead of reading past the table.
const TSparBotDef& SparBotDef(int AIdx) {
  return kDefs[ValidIdx(AIdx) ? AIdx : 0];
}

// Walks the games in order and gives each eligible one to the free bot whose ELO is nearest the
// host's. A game is eligible when it allows bots, has a versioned map hash whose bare fingerprint
// equals ours, is not hosted by one of our bots (compared case-insensitively), is not already
// taken and is at least AWaitS seconds old. A picked bot's slot is zeroed, so it is used once.
std::vector<TSparPick> ChooseSparGames(const std::vector<TSparLobbyGame>& AGames,
                                       const TSparFreeElo& AFree,
                                       const std::vector<std::string>& ABotCallSigns,
                                       const std::map<std::string, std::int64_t>& ATaken,
                                       const std::string& AOwnMapHash, std::int32_t AWaitS,
                                       double AServerNow) {
  std::vector<std::string> bots;
  for (const std::string& cs : ABotCallSigns)
    if (!cs.empty()) bots.push_back(Lower(cs));
  const std::string own = BareFingerprint(AOwnMapHash);
  TSparFreeElo free = AFree;
  std::vector<TSparPick> picks;
  for (const TSparLobbyGame& g : AGames) {
    if (!g.BotOk || g.MapHash.find(":v") == std::string::npos) continue;
    if (BareFingerprint(g.MapHash) != own) continue;
    if (std::find(bots.begin(), bots.end(), Lower(g.HostCallSign)) != bots.end()) continue;
    if (ATaken.count(g.Code) != 0) continue;
    if (AServerNow != 0 && g.Created != 0) {
      // Created and AServerNow count days, so the difference times 86400 gives seconds; the
      // epsilon keeps a result like 29.9999999 from flooring to 29. A zero for either value skips
      // the age check.
      const double age = std::floor((AServerNow - g.Created) * 86400.0 + 1e-6);
      if (age < AWaitS) continue;
    }
    int best = 0;
    // Ties keep the lower index: with host ELO 1225 and free bots 2 (1150) and 3 (1300), both
    // differ by 75, so bot 2 wins.
    for (int b = 1; b <= kSparBots; ++b) {
      if (free[b] <= 0) continue;
      if (best == 0 || std::abs(free[b] - g.HostElo) < std::abs(free[best] - g.HostElo)) best = b;
    }
    // No free bot is left, so no later game can be picked.
    if (best == 0) break;
    picks.push_back({best, g});
    free[best] = 0;
  }
  return picks;
}

// Accepts comma-separated numbers and ranges within 1 to kSparBots; for example, "1,3-5" turns on
// 1, 3, 4 and 5. Any bad part clears every flag and returns false.
bool ParseSparLevels(const std::string& AText, TSparOn& AOn) {
  AOn.fill(false);
  bool any = false;
  size_t i = 0;
  // The <= lets a trailing comma yield an empty last part, which SmallInt rejects; for example,
  // "1," fails.
  while (i <= AText.size()) {
    const size_t comma = AText.find(',', i);
    const std::string part =
        AText.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    const size_t dash = part.find('-');
    const auto a = SmallInt(part.substr(0, dash));
    // Without a dash, b equals a, and part.substr(0, npos) is the whole part.
    const auto b = dash == std::string::npos ? a : SmallInt(part.substr(dash + 1));
    // Bounds both ends and rejects reversed ranges; for example, "4-2" and "0-3" fail.
    if (!a || !b || *a < 1 || *b > kSparBots || *a > *b) {
      AOn.fill(false);
      return false;
    }
    for (int n = *a; n <= *b; ++n) AOn[static_cast<size_t>(n)] = true;
    any = true;
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return any;
}

// The file is a JSON object keyed by the level number as text, each value holding call_sign and
// token strings. Oversized text, a missing level, a wrong type or an empty field gives an empty
// account.
TSparAccount SparAccountFromText(std::string_view AText, int ALevel) {
  if (AText.size() > kMaxAccountFileBytes) return {};
  const Json root = JsonParse(AText);
  if (!root.is_object()) return {};
  const auto it = root.find(std::to_string(ALevel));
  if (it == root.end() || !it->is_object()) return {};
  const auto cs = it->find("call_sign");
  const auto tok = it->find("token");
  if (cs == it->end() || tok == it->end() || !cs->is_string() || !tok->is_string()) return {};
  TSparAccount a{cs->get<std::string>(), tok->get<std::string>()};
  if (a.CallSign.empty() || a.Token.empty()) return {};
  return a;
}

TSparAccount ReadSparAccount(const std::string& APath, int ALevel) {
  std::string err;
  const auto bytes = ReadFileBytes(APath, err, kMaxAccountFileBytes);
  // A failed read gives an empty account, and its error text is dropped.
  return bytes ? SparAccountFromText(*bytes, ALevel) : TSparAccount{};
}

// Reads the existing file and replaces only this level's entry, so the other levels' tokens
// survive; unreadable or non-object content starts a fresh object. The write is atomic with
// owner-only permissions (0600).
bool WriteSparAccount(const std::string& APath, int ALevel, const TSparAccount& AAccount,
                      std::string& AError) {
  Json root = Json::object();
  std::string readErr;
  if (const auto bytes = ReadFileBytes(APath, readErr, kMaxAccountFileBytes)) {
    Json old = JsonParse(*bytes);
    if (old.is_object()) root = std::move(old);
  }
  const std::string key = std::to_string(ALevel);
  root.erase(key);
  Json entry = Json::object();
  entry["call_sign"] = AAccount.CallSign;
  entry["token"] = AAccount.Token;
  root[key] = std::move(entry);
  return WriteFileAtomic(APath, JsonDump(root), AError, 0600);
}

// ---- one bot ------------------------------------------------------------------------------

class TKelSparBot final : public IBattleObserver {
 public:
  // Each bot gets its own client and worker, so the bots' requests do not queue behind one
  // another. When env.WorkerThreads is false, the worker has no thread and its owner steps it.
  TKelSparBot(TKelSparring& AOwner, int AIdx)
      : Owner(AOwner),
        Idx(AIdx),
        Level(SparBotDef(AIdx).Level),
        Name(Fmt("Bot %d · %s", AIdx, LevelName(SparBotDef(AIdx).Level))),
        Elo(SparBotDef(AIdx).FixedElo) {
    const TSparEnv& env = Owner.Env();
    auto client = std::make_unique<TOnlineClient>("kel", env.BaseUrl);
    client->AppVer = env.AppVersion;
    Worker = std::make_unique<TOnlineWorker>(std::move(client),
                                             env.WorkerClock ? env.WorkerClock : RealOnlineClock(),
                                             env.WorkerThreads);
  }

  // Frees the battle without sending a leave; the pool's destructor sends leaves before this runs.
  ~TKelSparBot() override { FreeBattle(); }

  TKelSparring& Owner;
  const int Idx;
  const int Level;
  const std::string Name;
  std::string CallSign, Token;
  std::int32_t Elo;
  std::unique_ptr<TOnlineWorker> Worker;
  // State is the bot's actual phase and Enabled the requested one; a disabled bot in a game plays
  // on and turns off after spAfter. Dead is set by the pool's destructor so late results return
  // early. Busy marks an outstanding sign-in or heartbeat job. Since stamps when the current phase
  // began, and an HbAt of -1 asks for an immediate heartbeat.
  TSparState State = spOff;
  bool Enabled = false;
  bool Dead = false;
  bool Over = false;
  TTransportInfo LastInfo;
  std::string OppName;
  std::int64_t Since = 0, HbAt = 0, OverAt = 0;
  bool NotBot = false;
  bool Busy = false;
  bool LoginFail = false;
  int Games = 0, Wins = 0;
  std::string LastResult;
  TLifeToken Life;

  // The current battle, in the order it is torn down (last first).
  std::shared_ptr<TOnlineTransport> Transport;
  std::unique_ptr<IJobRunner> Runner;
  std::unique_ptr<TBattleSession> Session;
  std::unique_ptr<TSessionNetHost> Host;
  std::unique_ptr<TNetBattle> Battle;

  std::int64_t Now() const { return Owner.NowMs(); }
  std::int64_t SecondsSince(std::int64_t AAt) const { return (Now() - AAt) / kSecond; }
  std::string Shown(const std::string& ACallSign) const {
    return SafePeerName(FormatCallSign(ACallSign));
  }

  // An empty path in the environment means the account file in the documents directory.
  std::string AccountFile() const {
    const TSparEnv& env = Owner.Env();
    return env.AccountFile.empty() ? JoinPath(DocumentsDir(), kSparAccountFile) : env.AccountFile;
  }

  // On the worker, a stored token is tested with a ladder request. A missing or rejected token is
  // cleared and a new account is registered under the level's name. Any other error stops here
  // without registering, so an outage does not create a second account. The result goes to
  // SignedIn through the queue.
  void SignIn() {
    Busy = true;
    const TSparAccount stored = ReadSparAccount(AccountFile(), Level);
    const std::string reg = SparBotDef(Idx).RegName;
    TOnlineWorker* w = Worker.get();
    IUiQueue* q = Owner.Env().Queue;
    w->Enqueue([w, q, stored, reg, watch = Life.Watch(), self = this] {
      TOnlineClient& c = w->Client();
      TSignIn out;
      std::string msg;
      if (!stored.Token.empty()) {
        c.Token = stored.Token;
        std::vector<TOnlineLadderRow> top;
        TOnlineLadderRow me;
        bool found = false;
        const TOnlineResult r = c.Ladder(top, me, found);
        if (r.Ok) {
          out.Ok = true;
          out.Token = stored.Token;
          // A bot not found on the ladder keeps its stored call sign and reports ELO 0, which
          // SignedIn ignores.
          out.CallSign = found ? me.CallSign : stored.CallSign;
          out.Elo = found ? me.Elo : 0;
        } else if (r.Err == oeNoToken || r.Err == oeBadToken) {
          c.Token.clear();
        } else {
          msg = OnlineResultText(r);
        }
      }
      if (!out.Ok && msg.empty()) {
        std::int64_t id = 0;
        std::string cs, tok;
        std::int32_t elo = 0;
        const TOnlineResult r = c.Register(reg, 0, id, cs, tok, elo);
        if (r.Ok) {
          out.Ok = true;
          out.New = true;
          out.CallSign = cs;
          out.Token = tok;
          out.Elo = elo;
          c.Token = tok;
        } else {
          msg = reg + ": " + OnlineResultText(r);
        }
      }
      out.Msg = msg;
      PostResult(*q, watch, std::move(out), [self](TSignIn o) { self->SignedIn(o); });
    });
  }

  // Account data is taken even if the bot was turned off meanwhile, and a new token is written to
  // the file. State changes only while still in spLogin. A failure is logged once per run of
  // failures, and Tick retries it after 30 s.
  void SignedIn(const TSignIn& AOut) {
    if (Dead) return;
    Busy = false;
    if (AOut.Ok) {
      CallSign = AOut.CallSign;
      Token = AOut.Token;
      // An ELO of 0 keeps the fixed ELO from kDefs.
      if (AOut.Elo > 0) Elo = AOut.Elo;
      if (AOut.New) {
        std::string err;
        if (!WriteSparAccount(AccountFile(), Level, {CallSign, Token}, err))
          Owner.Log("Boti: token se neuložil — " + err);
        Owner.Log(Fmt("%s: nový účet %s — označ ho ve stats.php › AI boti (pevné ELO %d)", Name,
                      Shown(CallSign), SparBotDef(Idx).FixedElo));
      }
    }
    if (State != spLogin) return;
    if (AOut.Ok) {
      LoginFail = false;
      if (Enabled) {
        State = spFree;
        Since = Now();
        // -1 makes the next Tick send a heartbeat at once.
        HbAt = -1;
        Owner.Log(Fmt("%s: zapnut jako %s (ELO %d)", Name, Shown(CallSign), Elo));
      } else {
        State = spOff;
      }
    } else {
      if (!LoginFail) Owner.Log(Name + ": účet — " + AOut.Msg + " (zkusím znovu za 30 s)");
      LoginFail = true;
      Since = Now();
    }
    Owner.Changed();
  }

  // Sent while free, at most every 30 s, with the bot's index, the wait in seconds and its level.
  void Heartbeat() {
    Busy = true;
    HbAt = Now();
    TOnlineWorker* w = Worker.get();
    IUiQueue* q = Owner.Env().Queue;
    const std::int32_t waitS = Owner.WaitS();
    w->Enqueue([w, q, waitS, idx = Idx, level = Level, watch = Life.Watch(), self = this] {
      const TOnlineResult r =
          w->Client().Heartbeat(std::to_string(idx), waitS, std::to_string(level));
      PostResult(*q, watch, r, [self](TOnlineResult res) { self->HeartbeatDone(res); });
    });
  }

  // A not_bot answer is flagged and logged once until a later success clears it; any other error
  // only clears Busy.
  void HeartbeatDone(const TOnlineResult& AResult) {
    if (Dead) return;
    Busy = false;
    if (AResult.Ok) {
      if (NotBot) Owner.Log(Name + ": hlídka OK — účet je označený jako bot");
      NotBot = false;
    } else if (AResult.Err == oeNotBot) {
      if (!NotBot)
        Owner.Log(
            Fmt("%s: hlídka 403 not_bot — označ %s ve stats.php › AI boti", Name, Shown(CallSign)));
      NotBot = true;
      Owner.Changed();
    }
  }

  // Leaves and frees any previous battle first. It then builds the transport, runner, session,
  // host and battle, each on top of the ones before, and FreeBattle tears them down in reverse.
  // The local seat is the computer at the bot's level. The bot stays in spJoining until OnStarted
  // calls Started, or until Tick gives up.
  void Join(const TSparLobbyGame& AGame) {
    DropBattle(true);
    const TSparEnv& env = Owner.Env();
    Transport = TOnlineTransport::Create(*Worker, *env.Queue, 1, RulesFingerprint(), AGame.MapHash);
    if (env.ThreadSearch)
      Runner = std::make_unique<TBotSearchRunner>(*env.Queue);
    else
      Runner = std::make_unique<TInlineJobRunner>(*env.Queue);
    Session = std::make_unique<TBattleSession>(*env.Queue, *Runner);
    // Subscribing lets BattleOver mark the end of the session for PlayingTick.
    Session->Subscribe(this);
    Host = std::make_unique<TSessionNetHost>(*Session, *env.Queue);
    Battle = std::make_unique<TNetBattle>(*Host, *Transport);
    Battle->SetAppVersion(env.AppVersion);
    Host->Attach(Battle.get());
    const TAILevelProfile profile = GetLevelProfile(Level);
    Host->LocalSeat = TSeat{skComputer, Level, profile, LevelShortName(profile, 1)};
    Host->OnStarted = [this](const TNetStartInfo& AInfo) { Started(AInfo); };
    // Keeps the latest transport info, which the joining and playing checks read.
    Host->OnInfo = [this](const TTransportInfo& AInfo) { LastInfo = AInfo; };
    Over = false;
    OppName = AGame.HostCallSign;
    LastInfo = TTransportInfo{};
    State = spJoining;
    Since = Now();
    TNetSideInfo me;
    me.Lvl = Level;
    me.Rules = RulesFingerprint();
    me.Name = Fmt("AI Bot %d (%s)", Idx, LevelName(Level));
    const size_t v = AGame.MapHash.find(":v");
    // Takes the text after ":v" for the log; for example, "abc:v1.2" gives "1.2", and a hash
    // without the suffix gives "".
    const std::string version = v == std::string::npos ? "" : AGame.MapHash.substr(v + 2);
    Owner.Log(Fmt("%s: %s (ELO %d, v%s) → připojuji se ke hře %s", Name, Shown(AGame.HostCallSign),
                  AGame.HostElo, SafePeerName(version), AGame.Code));
    Battle->JoinGame(AGame.Code, me);
    Owner.Changed();
  }

  // Reached through Host->OnStarted once the session starts; the mission number is shown
  // one-based.
  void Started(const TNetStartInfo& AInfo) {
    if (Dead) return;
    Over = false;
    State = spPlaying;
    Since = Now();
    Owner.Log(Fmt("%s: hra s %s — mise %d, hraju za %s", Name, Shown(AInfo.OppName),
                  AInfo.MissionId + 1,
                  std::string(AInfo.LocalOwner == 1 ? "Královské" : "Piráty")));
    Owner.Changed();
  }

  // IBattleObserver
  void BattleOver(const TBattleEnd&) override {
    if (!Over) {
      Over = true;
      OverAt = Now();
    }
  }

  bool Void() const { return Battle && !Battle->VoidReason().empty(); }

  void DropBattle(bool ALeave) {
    if (ALeave && Battle) Battle->Leave("end");
    FreeBattle();
  }

  void FreeBattle() {
    // Unsubscribing first keeps the dying session from calling back here. The resets run in
    // reverse of construction, so each object goes before the ones it was built on.
    if (Session) Session->Unsubscribe(this);
    Battle.reset();
    Host.reset();
    Session.reset();
    Runner.reset();
    Transport.reset();
  }

  // One step of the pool's tick; true when the panel should be redrawn.
  bool Tick(bool& AFree) {
    const TSparState before = State;
    switch (State) {
      case spOff:
        break;
      case spLogin:
        // A failed sign-in is retried 30 s after the failure; a disabled bot leaves login only
        // when no sign-in job is outstanding.
        if (LoginFail && !Busy && Enabled && SecondsSince(Since) >= 30) {
          SignIn();
        } else if (!Enabled && !Busy) {
          State = spOff;
          LoginFail = false;
        }
        break;
      case spFree:
        if (!Enabled) {
          State = spOff;
          break;
        }
        AFree = true;
        if (!Busy && (HbAt < 0 || SecondsSince(HbAt) >= 30)) Heartbeat();
        break;
      case spJoining: {
        // Joining gives up on a transport error, a finished or void game, a missing battle, or
        // after 75 s.
        const bool waiting = Battle && LastInfo.State != tsError && LastInfo.Status != gsFinished &&
                             LastInfo.Status != gsVoid && SecondsSince(Since) < 75;
        if (!waiting) {
          Owner.Log(Fmt("%s: připojení nevyšlo (%s %s) — zpět do Lobby", Name,
                        SafePeerName(LastInfo.Reason), SafePeerName(LastInfo.EndReason)));
          DropBattle(true);
          State = spFree;
          Since = Now();
        }
        break;
      }
      case spPlaying:
        PlayingTick();
        break;
      case spAfter:
        // The result is shown for 6 s; after that, a leave is sent only when the game was not
        // voided.
        if (SecondsSince(Since) >= 6) {
          DropBattle(!Void() && LastInfo.Status != gsVoid);
          if (Enabled) {
            State = spFree;
          } else {
            State = spOff;
            Owner.Log(Name + ": vypnut");
          }
          Since = Now();
          HbAt = -1;
        }
        break;
    }
    return State != before || State == spPlaying;
  }

  // The game counts as ended on a finished, void or error report, a void battle, or 60 s after the
  // session ended without such a report. Only a finished game whose winner is our side counts as a
  // win. Any other finished game is a loss, and every other end keeps the cancelled label.
  void PlayingTick() {
    if (Battle && Battle->Active() && Battle->CatchUpOwnExpired())
      Owner.Log(Name + ": tah propadl");
    // Catches a session that ended without BattleOver reaching this bot, so the 60 s grace still
    // starts.
    if (Session && Session->Over() && !Over) BattleOver({});
    const bool finished = !Battle || LastInfo.Status == gsFinished || LastInfo.Status == gsVoid ||
                          LastInfo.State == tsError || Void() ||
                          (Over && SecondsSince(OverAt) >= 60);
    if (!finished) return;
    ++Games;
    std::string outcome = "zrušeno";
    if (LastInfo.Status == gsFinished) {
      if (Battle && LastInfo.WinnerSide == Battle->MySide()) {
        outcome = "výhra";
        ++Wins;
      } else {
        outcome = "prohra";
      }
    }
    LastResult = Fmt("konec: %s (%s)", outcome, SafePeerName(LastInfo.EndReason));
    const std::string why = LastInfo.EndReason.empty() ? LastInfo.Reason : LastInfo.EndReason;
    Owner.Log(Fmt("%s: hra s %s skončila — %s, %s, tah %d", Name, Shown(OppName), outcome,
                  SafePeerName(why), Session ? Session->State().TurnNumber : 0));
    State = spAfter;
    Since = Now();
  }

  std::string StatusText() const {
    std::string s = Fmt("🤖 %d %s\n", Idx, LevelName(Level));
    switch (State) {
      case spOff:
        s += "⚪ vypnuto";
        break;
      case spLogin:
        s += "⏳ účet…";
        break;
      case spFree:
        s += Fmt("🟢 čeká · %d her", Games);
        break;
      case spJoining:
        s += "⏳ připojuje se";
        break;
      case spPlaying:
        s += Fmt("⚔ %s · tah %d", Shown(OppName), Session ? Session->State().TurnNumber : 0);
        break;
      case spAfter:
        s += LastResult;
        break;
    }
    if (NotBot) s += " ⚠";
    // Marks a disabled bot that is still finishing a game.
    if (!Enabled && State != spOff) s += " (dohraje)";
    return s;
  }
};

// ---- the pool -----------------------------------------------------------------------------

TKelSparring::TKelSparring(TSparEnv AEnv, TSparLog ALog, std::function<void()> AOnChange)
    : FEnv(std::move(AEnv)), FLog(std::move(ALog)), FOnChange(std::move(AOnChange)) {
  // An empty version falls back to the app's own, and a missing clock falls back to the steady
  // clock.
  if (FEnv.AppVersion.empty()) FEnv.AppVersion = std::string(kAppVersion);
  if (!FEnv.Clock) FEnv.Clock = std::make_shared<TSteadyClock>();
  // Slot 0 stays empty, so bot numbers index FBots directly.
  for (int i = 1; i <= kSparBots; ++i) FBots[i] = std::make_unique<TKelSparBot>(*this, i);
}

// Dead and the revoked tokens make every queued result drop before the battles are torn down.
// Leaves go out for games that were not voided. Every worker is then flushed within one shared
// StopWaitMs deadline. For example, with 3000 ms, if the first flush takes 2500 ms, the rest share
// 500. Thread-less workers are not flushed.
TKelSparring::~TKelSparring() {
  FLife.Revoke();
  for (int i = 1; i <= kSparBots; ++i) {
    TKelSparBot& b = *FBots[i];
    b.Dead = true;
    b.Life.Revoke();
    b.DropBattle(!b.Void() && b.LastInfo.Status != gsVoid);
  }
  // The leaves go out first; a worker that does not finish in time is stopped by its
  // destructor, which drops the jobs it did not run.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(FEnv.StopWaitMs);
  for (int i = 1; i <= kSparBots && FEnv.WorkerThreads; ++i) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    FBots[i]->Worker->Flush(static_cast<int>(left));
  }
  for (int i = 1; i <= kSparBots; ++i) FBots[i].reset();
}

TOnlineWorker& TKelSparring::Worker(int AIdx) {
  // An invalid index falls back to bot 1.
  return *FBots[ValidIdx(AIdx) ? AIdx : 1]->Worker;
}

std::int64_t TKelSparring::NowMs() const {
  return FEnv.Clock->NowMs();
}

void TKelSparring::Log(const std::string& ALine) const {
  if (FLog) FLog(ALine);
}

void TKelSparring::Changed() const {
  if (FOnChange) FOnChange();
}

// Turning on a bot that is off starts sign-in at once. Turning off a bot in login or free stops it
// at once. A bot in a game finishes that game, and Tick then turns it off.
void TKelSparring::SetEnabled(int AIdx, bool AOn) {
  if (!ValidIdx(AIdx)) return;
  TKelSparBot& b = *FBots[AIdx];
  b.Enabled = AOn;
  if (AOn && b.State == spOff) {
    b.State = spLogin;
    b.Since = NowMs();
    b.LoginFail = false;
    b.SignIn();
  } else if (!AOn && (b.State == spLogin || b.State == spFree)) {
    b.State = spOff;
    Log(b.Name + ": vypnut");
  } else if (!AOn && b.State != spOff) {
    Log(b.Name + ": dohraje a vypne se");
  }
  Changed();
}

bool TKelSparring::Enabled(int AIdx) const {
  return ValidIdx(AIdx) && FBots[AIdx]->Enabled;
}

bool TKelSparring::Active(int AIdx) const {
  return ValidIdx(AIdx) && FBots[AIdx]->State != spOff;
}

bool TKelSparring::AnyActive() const {
  for (int i = 1; i <= kSparBots; ++i)
    if (Active(i)) return true;
  return false;
}

TSparState TKelSparring::State(int AIdx) const {
  return ValidIdx(AIdx) ? FBots[AIdx]->State : spOff;
}

std::string TKelSparring::StatusText(int AIdx) const {
  return ValidIdx(AIdx) ? FBots[AIdx]->StatusText() : std::string();
}

std::string TKelSparring::Summary() const {
  int on = 0, games = 0, wins = 0;
  for (int i = 1; i <= kSparBots; ++i) {
    if (FBots[i]->State != spOff) ++on;
    games += FBots[i]->Games;
    wins += FBots[i]->Wins;
  }
  return Fmt(
      "🤖 Boti: zapnuto %d / %d · odehráno %d (výhry botů %d) · lidé mají přednost %d s",
      on, kSparBots, games, wins, FEnv.WaitS);
}

void TKelSparring::Tick() {
  bool changed = false, anyFree = false;
  // Tick comes first in the expression so every bot is stepped even after changed is true.
  for (int i = 1; i <= kSparBots; ++i) changed = FBots[i]->Tick(anyFree) || changed;
  if (changed) Changed();
  const std::int64_t now = NowMs();
  // An answer missing for 30 s frees the lobby flag, so a lost job cannot stop polling for good.
  if (FLobbyBusy && now - FLobbyAt >= 30 * kSecond) FLobbyBusy = false;
  // The lobby is polled at most every 3 s and only while some bot is free; a negative FLobbyAt
  // means it has never been polled.
  if (anyFree && !FLobbyBusy && (FLobbyAt < 0 || now - FLobbyAt >= 3 * kSecond)) LobbyPoll();
}

// The first free and idle bot's worker carries the request. The server time falls back to the
// client's last known value when the answer has none.
void TKelSparring::LobbyPoll() {
  int bot = 0;
  for (int i = 1; i <= kSparBots && bot == 0; ++i)
    if (FBots[i]->State == spFree && !FBots[i]->Busy) bot = i;
  if (bot == 0) return;
  FLobbyBusy = true;
  FLobbyAt = NowMs();
  TOnlineWorker* w = FBots[bot]->Worker.get();
  IUiQueue* q = FEnv.Queue;
  const std::int32_t waitS = FEnv.WaitS;
  const std::string own = MissionSetFingerprint(FEnv.AppVersion);
  w->Enqueue([w, q, bot, waitS, own, watch = FLife.Watch(), self = this] {
    TOnlineClient& c = w->Client();
    std::vector<TOnlineLobbyGame> games;
    const TOnlineResult r = c.Lobby(RulesFingerprint(), games);
    struct TAnswer {
      bool Ok;
      std::vector<TSparLobbyGame> Games;
      double Now;
    } a{r.Ok, {}, r.ServerNow != 0 ? r.ServerNow : c.LastServerNow};
    for (const TOnlineLobbyGame& g : games)
      a.Games.push_back({g.Code, g.HostCallSign, g.HostElo, g.MapHash, g.BotOk, g.Created});
    PostResult(*q, watch, std::move(a), [self, bot, waitS, own](TAnswer x) {
      self->LobbyAnswer(bot, x.Ok, std::move(x.Games), x.Now, waitS, own);
    });
  });
}

void TKelSparring::LobbyAnswer(int ABot, bool AOk, std::vector<TSparLobbyGame> AGames,
                               double AServerNow, std::int32_t AWaitS, std::string AOwnMapHash) {
  // The pool's destructor sets Dead; checking it skips any answer that arrives during teardown.
  if (FBots[ABot]->Dead) return;
  FLobbyBusy = false;
  if (!AOk) return;
  const std::int64_t now = NowMs();
  // Claims older than 60 s expire, so a game that never started can be picked again.
  for (auto it = FTaken.begin(); it != FTaken.end();)
    it = now - it->second > 60 * kSecond ? FTaken.erase(it) : std::next(it);
  TSparFreeElo free{};
  std::vector<std::string> callSigns;
  for (int i = 1; i <= kSparBots; ++i) {
    const TKelSparBot& b = *FBots[i];
    // Every bot's call sign is passed, so bots never join a game that another bot hosts.
    if (!b.CallSign.empty()) callSigns.push_back(b.CallSign);
    // The floor of 1 keeps a bot counted as free, because ChooseSparGames treats 0 as no bot.
    if (b.State == spFree && !b.Busy) free[i] = std::max<std::int32_t>(b.Elo, 1);
  }
  for (const TSparPick& p :
       ChooseSparGames(AGames, free, callSigns, FTaken, AOwnMapHash, AWaitS, AServerNow)) {
    FTaken[p.Game.Code] = now;
    FBots[p.Bot]->Join(p.Game);
  }
}

}  // namespace kel
