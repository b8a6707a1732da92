// A UI queue for a loop without a window (the command line, benchmarks): the owner pumps it
// and sleeps until something is posted, so a peer's line is handled as soon as it arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "rules/ui_queue.h"

namespace kel {

class TBlockingUiQueue final : public IUiQueue {
 public:
  void Post(std::function<void()> AFn) override {
    FItems.Post(std::move(AFn));
    {
      std::lock_guard<std::mutex> lock(FLock);
      FPosted = true;
    }
    FWake.notify_one();
  }
  // Runs what was posted so far (and what those calls post); the number run.
  int Pump() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FPosted = false;
    }
    return FItems.Pump();
  }
  // Waits until something is posted or ATimeout passed; true when something may wait.
  bool Wait(std::chrono::milliseconds ATimeout) {
    std::unique_lock<std::mutex> lock(FLock);
    return FWake.wait_for(lock, ATimeout, [this] { return FPosted; });
  }

 private:
  TPumpedUiQueue FItems;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FPosted = false;
};

}  // namespace kel
