// The online game service without sockets: a request (route, token, body, the time) in, a
// status and a JSON answer out, over the storage interface. The HTTP layer is a thin shell
// around it, and tests and the fuzz target drive it directly with their own clock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/db.h"
#include "server/referee.h"

namespace kel {

struct TServiceConfig {
  size_t MaxBody = 64 * 1024;  // larger bodies get "too_large"
  int MaxDepth = 16;           // deeper JSON gets "bad_json"
  int MissLimit = 2;           // consecutive missed half-turns that lose the game
  int GraceSeconds = 5;        // a half-turn passes this long after its deadline
  int OpenHostTimeoutS = 60;   // open games of a host not seen for this long are cancelled
  int OnlineS = 30;            // seen within this long counts as online
  int BotOnlineS = 90;         // a bot's heartbeat counts this long
  int MaxOpenGames = 5;
  int MaxFriends = 100;
  int MaxReplayData = 24000;  // the packed replay text the client may upload
  int ReplayDays = 30;
  double RatePerSecond = 20;  // requests per token (or address without one)
  double RateBurst = 60;
  double SignupPerSecond = 0.2;  // registrations per address
  double SignupBurst = 10;
  double UploadPerSecond = 0.02;  // replay uploads per account
  double UploadBurst = 20;
};

struct TRequest {
  std::string Method = "POST";
  std::string Route;
  std::string Token;
  std::string Body;
  std::string Peer;        // the client's address, for limits without a token
  std::int64_t NowMs = 0;  // the service's clock, milliseconds since 1970 UTC
};

struct TAnswer {
  int Status = 200;
  std::string Body;
};

// Milliseconds since 1970 as "yyyy-mm-ddThh:nn:ssZ".
std::string IsoUtc(std::int64_t AMs);
// Whether A is an older version text than B (digit runs compared as numbers).
int CompareVersions(const std::string& A, const std::string& B);
// A six-character code of A–Z and 0–9 from the cryptographic random source.
std::string RandomCode();
// A 32-character token of letters and digits from the cryptographic random source.
std::string RandomToken();
// The stored form of a token: its keyed-free BLAKE2b hash in hex.
std::string TokenHash(const std::string& AToken);

class TServiceCore {
 public:
  TServiceCore(std::string ADbUrl, TServiceConfig AConfig = {});
  ~TServiceCore();
  // Opens the database and brings its schema up to date.
  bool Open(std::string& AErr);

  TAnswer Handle(const TRequest& AReq);
  // Passes expired half-turns, cancels open games of hosts gone away, drops old replays.
  void Sweep(std::int64_t ANowMs);

  // Operator's commands (admin): false with a Czech message on failure.
  bool AdminBotAllow(const std::string& AName, int AElo, std::string& AOut);
  bool AdminBotMark(const std::string& ACallSign, int AElo, std::string& AOut);
  bool AdminBotList(std::string& AOut);
  bool AdminSet(const std::string& AKey, const std::string& AValue, std::string& AOut);
  bool AdminStats(std::int64_t ANowMs, std::string& AOut);

  TReferee& Referee() { return FReferee; }
  const TServiceConfig& Config() const { return FCfg; }

 private:
  struct TCtx;
  struct TGame;
  struct TSide;

  TServiceConfig FCfg;
  TDbPool FPool;
  TReferee FReferee;
  std::mutex FRateLock;
  struct TBucket {
    double Tokens = 0;
    std::int64_t At = 0;
    double Rate = 1, Burst = 1;
  };
  std::unordered_map<std::string, TBucket> FBuckets;
  std::int64_t FBucketsPruned = 0;
  // Presence seen since the last sweep, written in one transaction by the sweeper: a poll
  // stays a read.
  std::mutex FPresenceLock;
  std::unordered_map<std::int64_t, std::int64_t> FPresence;
  void FlushPresence(IDb& ADb);

  // Seconds to wait, 0 when the request may pass.
  int RateCheck(const std::string& AKey, double APerSecond, double ABurst, std::int64_t ANowMs);

  friend struct TServiceRoutes;
};

}  // namespace kel
