// The online worker: one background thread that owns the conversation with the service. It
// runs queued jobs one at a time, first in first out, and between jobs one periodic tick
// (the polling of the current online game). Requests are strictly sequential.
//
// The application keeps one worker (with one client) for its whole run; every online game
// gets a new TOnlineTransport on it, and the account, list and replay screens queue their
// own jobs (see online_account.h). A job never touches a screen: it posts its result to
// the UI thread's IUiQueue with a life watch of its target.
//
// Time: the clock and the sleeps are injected. Tests use a manual clock whose sleeps
// advance it, and a worker without a thread that they step with RunOnce.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/online_client.h"
#include "rules/ui_queue.h"

namespace kel {

class IOnlineClock {
 public:
  virtual ~IOnlineClock() = default;
  // Monotonic milliseconds.
  virtual std::int64_t NowMs() = 0;
  virtual void SleepMs(int AMs) = 0;
};

// The steady clock and real sleeps.
std::shared_ptr<IOnlineClock> RealOnlineClock();

// Tests: time moves only when someone sleeps or calls Advance.
class TManualClock final : public IOnlineClock {
 public:
  std::int64_t NowMs() override;
  void SleepMs(int AMs) override;
  void Advance(std::int64_t AMs);
  // Total time slept (not advanced), for checking retry waits.
  std::int64_t Slept() const;

 private:
  mutable std::mutex FLock;
  std::int64_t FNow = 1000000;
  std::int64_t FSlept = 0;
};

class TOnlineWorker {
 public:
  using TJob = std::function<void()>;

  // AStartThread false: no thread, the owner steps it with RunOnce (tests).
  explicit TOnlineWorker(std::unique_ptr<TOnlineClient> AClient,
                         std::shared_ptr<IOnlineClock> AClock = RealOnlineClock(),
                         bool AStartThread = true);
  // Stops the thread (a running request finishes or gives up first), joins it and drops the
  // jobs that did not run.
  ~TOnlineWorker();
  TOnlineWorker(const TOnlineWorker&) = delete;
  TOnlineWorker& operator=(const TOnlineWorker&) = delete;

  // Safe from any thread.
  void Enqueue(TJob AJob);
  // Runs AJob once ADelayMs have passed (a leave retried later).
  void EnqueueAfter(TJob AJob, int ADelayMs);
  void Wake();
  // Replaces the tick (one owner at a time) and restarts its stopwatch. A null tick or an
  // interval of 0 or less means no tick.
  void SetTick(const void* AOwner, TJob ATick, int AIntervalMs);
  // Removes the tick only when AOwner set it.
  void ClearTick(const void* AOwner);
  int TickIntervalMs() const;

  // Queues a marker and waits until the jobs queued before it ran, at most ATimeoutMs (real
  // time); false on time-out. Used when the window closes after a Leave. Not for RunOnce mode.
  bool Flush(int ATimeoutMs);

  // The client: on the worker thread only (inside jobs and the tick).
  TOnlineClient& Client() { return *FClient; }
  IOnlineClock& Clock() { return *FClock; }
  bool Stopping() const;
  // Sleeps in steps of 100 ms, stopping early when the worker is told to stop.
  void Sleep(int AMs);

  // One step of the loop without waiting: a job, or the tick when it is due. False when
  // nothing ran.
  bool RunOnce();

  // Expires when the worker is being destroyed: a transport outliving it (a closure still
  // queued to the UI thread) then leaves it alone.
  std::weak_ptr<const int> AliveWatch() const { return FAlive; }

  // Called on the worker thread (as is the client's OnLog): post the line to the UI queue.
  // Set both before queuing work.
  std::function<void(const std::string&)> OnLog;

 private:
  struct TDelayed {
    std::int64_t DueMs = 0;
    TJob Job;
  };
  void Loop();
  void Log(const std::string& ALine);
  // Under FLock: the wait until the next tick or delayed job, 10..500 ms.
  int WaitMsLocked();

  std::shared_ptr<const int> FAlive = std::make_shared<const int>(0);
  std::unique_ptr<TOnlineClient> FClient;
  std::shared_ptr<IOnlineClock> FClock;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  bool FWoken = false;
  bool FStop = false;
  std::deque<TJob> FJobs;
  std::deque<TDelayed> FDelayed;
  const void* FTickOwner = nullptr;
  TJob FTick;
  int FTickMs = 0;
  std::int64_t FTickSince = 0;
  std::thread FThread;
};

// How screens ask the service anything outside a game (account, lists, replays): ARun gets
// the client on the worker and returns a value; AOnResult gets that value on the owner's
// thread, only while AWatch's target lives. For example
//   RunOnlineJob(worker, queue, life.Watch(),
//                [id, name, num](TOnlineClient& c) { return RunRegister(c, id, name, num); },
//                [this](TRegisterOutcome o) { Show(ApplyRegister(profiles, o, logLine)); });
template <class FRun, class FDone>
void RunOnlineJob(TOnlineWorker& AWorker, IUiQueue& AQueue, TLifeWatch AWatch, FRun ARun,
                  FDone AOnResult) {
  AWorker.Enqueue([&AWorker, &AQueue, watch = std::move(AWatch), run = std::move(ARun),
                   done = std::move(AOnResult)]() mutable {
    PostResult(AQueue, std::move(watch), run(AWorker.Client()), std::move(done));
  });
}

}  // namespace kel
