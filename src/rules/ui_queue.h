// Handing results of background work to the UI thread. Background threads never touch a
// screen or a live battle: they post a closure that carries their result by value, and the
// closure runs later on the UI thread, only while its target still lives. No UI here: the
// game window implements the queue with Qt's queued calls, tests with a queue they pump.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace kel {

class IUiQueue {
 public:
  virtual ~IUiQueue() = default;
  // Runs AFn later on the UI thread, never inside this call. Safe from any thread.
  virtual void Post(std::function<void()> AFn) = 0;
};

// Whether the target of a queued result still lives. Read on the UI thread only.
class TLifeWatch {
 public:
  TLifeWatch() = default;
  explicit TLifeWatch(std::weak_ptr<const int> AAlive) : FAlive(std::move(AAlive)) {}
  bool Alive() const { return !FAlive.expired(); }

 private:
  std::weak_ptr<const int> FAlive;
};

// Held by the target (a window, a battle); watches of it report dead once it is revoked
// or destroyed. Revoke on the UI thread.
class TLifeToken {
 public:
  TLifeToken() : FAlive(std::make_shared<const int>(0)) {}
  TLifeToken(const TLifeToken&) = delete;
  TLifeToken& operator=(const TLifeToken&) = delete;

  TLifeWatch Watch() const { return TLifeWatch(FAlive); }
  void Revoke() { FAlive.reset(); }
  // A fresh life: watches taken before stay dead (a new battle ignores the old one's work).
  void Renew() { FAlive = std::make_shared<const int>(0); }

 private:
  std::shared_ptr<const int> FAlive;
};

// Posts AOnResult(AValue) to the UI thread; it runs only while AWatch's target lives.
template <class T, class F>
void PostResult(IUiQueue& AQueue, TLifeWatch AWatch, T AValue, F AOnResult) {
  AQueue.Post([w = std::move(AWatch), v = std::move(AValue), f = std::move(AOnResult)]() mutable {
    if (w.Alive()) f(std::move(v));
  });
}

// A queue the owner pumps on its own thread: tests and command-line tools.
class TPumpedUiQueue final : public IUiQueue {
 public:
  void Post(std::function<void()> AFn) override {
    std::lock_guard<std::mutex> lock(FLock);
    FItems.push_back(std::move(AFn));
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

 private:
  std::mutex FLock;
  std::deque<std::function<void()>> FItems;
};

}  // namespace kel
