// The service on HTTP: POST to the base path with ?r=ROUTE, the token in X-Token; every
// answer, errors of the HTTP library included, is the core's JSON.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/service_core.h"

namespace httplib {
class Server;
}

namespace kel {

// The wall clock in milliseconds since 1970 UTC.
std::int64_t WallClockMs();

class THttpService {
 public:
  // AClock gives the time of each request (tests inject theirs).
  THttpService(TServiceCore& ACore, std::function<std::int64_t()> AClock = WallClockMs,
               int AThreads = 96);
  ~THttpService();
  // Binds AHost:APort (0: a free port) and serves on its own thread; false with AErr.
  bool Start(const std::string& AHost, int APort, std::string& AErr);
  int Port() const { return FPort; }
  // Stops accepting, finishes the requests in flight, joins the thread.
  void Stop();

 private:
  TServiceCore& FCore;
  std::function<std::int64_t()> FClock;
  std::unique_ptr<httplib::Server> FServer;
  std::thread FThread;
  int FPort = 0;
  int FListenSocket = -1;
};

}  // namespace kel
