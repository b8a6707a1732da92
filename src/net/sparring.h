// Sparring bots: five computer players, one per level, that wait in the service's lobby and
// join a human's public game once the human has waited long enough for another human. Each
// bot is an ordinary client with its own account, worker and transport; its battle is a
// battle session with the computer on its own seat and the remote seat for the host, kept in
// step by TNetBattle. A bot shows nothing: it writes short lines to the pool's log.
//
// Threads: everything here runs on the owner's thread (the window's UI thread, the command
// line's loop), which also calls Tick about once a second. Requests run on each bot's own
// worker; turn searches on a thread of the bot; results come back through the owner's queue.
//
// Secrets: the account file holds the bots' tokens. It is written atomically and owner-only,
// and no log line carries a token.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/online_worker.h"
#include "rules/types.h"
#include "rules/ui_queue.h"

namespace kel {

enum TSparState : Byte { spOff, spLogin, spFree, spJoining, spPlaying, spAfter };

using TSparLog = std::function<void(const std::string&)>;

inline constexpr int kSparBots = 5;
// The account file's name in the documents folder.
inline constexpr const char* kSparAccountFile = "kel_online_bots.json";

// Level, fixed rating and registration name of bot 1..5.
struct TSparBotDef {
  int Level;
  std::int32_t FixedElo;
  const char* RegName;
};
const TSparBotDef& SparBotDef(int AIdx);

// Which bots to switch on, by number: "1-5", "2", "1,3,4"; false for anything else.
using TSparOn = std::array<bool, kSparBots + 1>;
bool ParseSparLevels(const std::string& AText, TSparOn& AOn);

// Where the pool runs; tests point each at their own.
struct TSparEnv {
  IUiQueue* Queue = nullptr;  // the owner's queue (required)
  std::string BaseUrl;        // the service endpoint ("…/?r=")
  std::string AccountFile;    // empty: DocumentsDir()/kel_online_bots.json
  std::string AppVersion;     // empty: this build's
  std::int32_t WaitS = 20;    // seconds a human has before a bot may join
  // The pool's own clock (states, heartbeats, lobby pacing); null: the steady clock.
  std::shared_ptr<IOnlineClock> Clock;
  // Each bot's worker clock (polling, back-off); null: the steady clock.
  std::shared_ptr<IOnlineClock> WorkerClock;
  // False: turn searches run at once on the owner's thread (tests).
  bool ThreadSearch = true;
  // False: the workers get no threads and the owner steps them (tests, see Worker).
  bool WorkerThreads = true;
  // How long a destroyed pool waits in all for its workers, in real milliseconds.
  int StopWaitMs = 5000;
};

// One line of the lobby as a bot sees it (what the choice needs).
struct TSparLobbyGame {
  std::string Code;
  std::string HostCallSign;
  std::int32_t HostElo = 0;
  std::string MapHash;
  bool BotOk = true;
  double Created = 0;  // service time (days), 0 unknown
};

// A free bot's rating, by bot number (1..5); 0 when the bot is not free.
using TSparFreeElo = std::array<std::int32_t, kSparBots + 1>;

// The choice of one lobby poll: for each joinable game in the answer's order, the free bot
// rated closest to the host (ties: the lower number), each bot at most once. Games whose
// code is in ATaken, whose host is one of ABotCallSigns (any case), that forbid bots, whose
// fingerprint is of other missions or without a version, or that are younger than AWaitS
// (when both times are known) are skipped.
struct TSparPick {
  int Bot = 0;
  TSparLobbyGame Game;
};
std::vector<TSparPick> ChooseSparGames(const std::vector<TSparLobbyGame>& AGames,
                                       const TSparFreeElo& AFree,
                                       const std::vector<std::string>& ABotCallSigns,
                                       const std::map<std::string, std::int64_t>& ATaken,
                                       const std::string& AOwnMapHash, std::int32_t AWaitS,
                                       double AServerNow);

// The account file: level key "1".."5" → call sign and token. A missing or unreadable file
// reads as empty; an entry without both texts is no account.
struct TSparAccount {
  std::string CallSign;
  std::string Token;  // a secret
};
TSparAccount ReadSparAccount(const std::string& APath, int ALevel);
TSparAccount SparAccountFromText(std::string_view AText, int ALevel);
// Replaces the level's entry and keeps the others; false with AError when writing failed.
bool WriteSparAccount(const std::string& APath, int ALevel, const TSparAccount& AAccount,
                      std::string& AError);

class TKelSparBot;

class TKelSparring {
 public:
  TKelSparring(TSparEnv AEnv, TSparLog ALog, std::function<void()> AOnChange);
  // Leaves every running game, waits a bounded time for the bots' workers and drops what
  // answers later.
  ~TKelSparring();
  TKelSparring(const TKelSparring&) = delete;
  TKelSparring& operator=(const TKelSparring&) = delete;

  // Bots are numbered 1..5; other numbers are ignored (false).
  void SetEnabled(int AIdx, bool AOn);
  bool Enabled(int AIdx) const;
  bool Active(int AIdx) const;
  bool AnyActive() const;
  TSparState State(int AIdx) const;
  std::string StatusText(int AIdx) const;
  std::string Summary() const;
  std::int32_t WaitS() const { return FEnv.WaitS; }
  void SetWaitS(std::int32_t AWaitS) { FEnv.WaitS = AWaitS; }

  // About once a second on the owner's thread.
  void Tick();

  // For the bots.
  void Log(const std::string& ALine) const;
  void Changed() const;
  const TSparEnv& Env() const { return FEnv; }
  std::int64_t NowMs() const;
  // Bot AIdx's worker (1..5), for tests that step workers without threads.
  TOnlineWorker& Worker(int AIdx);

 private:
  void LobbyPoll();
  void LobbyAnswer(int ABot, bool AOk, std::vector<TSparLobbyGame> AGames, double AServerNow,
                   std::int32_t AWaitS, std::string AOwnMapHash);

  TSparEnv FEnv;
  TSparLog FLog;
  std::function<void()> FOnChange;
  std::array<std::unique_ptr<TKelSparBot>, kSparBots + 1> FBots;
  bool FLobbyBusy = false;
  std::int64_t FLobbyAt = -1;
  std::map<std::string, std::int64_t> FTaken;  // game code → when a bot went for it (ms)
  TLifeToken FLife;
};

}  // namespace kel
