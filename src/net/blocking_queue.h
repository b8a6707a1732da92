// A UI queue for a loop without a window (the command line, benchmarks): the owner pumps it
// and sleeps until something is posted, so a peer's line is handled as soon as it arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "rules/ui_queue.h"

namespace kel {

class TBlockingUiQueue final : public IUiQueue {
 public:
  void Post(std::function<void()> AFn) override {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FItems.push_back(std::move(AFn));
    }
    FWake.notify_one();
  }
  // Runs what was posted so far (and what those calls post); the number run.
  int Pump() {
    int n = 0;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard<std::mutex> lock(FLock);
        if (FItems.empty()) return n;
        fn = std::move(FItems.front());
        FItems.pop_front();
      }
      fn();
      ++n;
    }
  }
  // Waits until something is posted or ATimeout passed; true when something waits.
  bool Wait(std::chrono::milliseconds ATimeout) {
    std::unique_lock<std::mutex> lock(FLock);
    return FWake.wait_for(lock, ATimeout, [this] { return !FItems.empty(); });
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FItems;
};

}  // namespace kel
