/*
 * Runs queued work on one background thread, or through RunOnce called by hand when no thread is
 * started, against a replaceable clock. Each RunOnce takes at most one job: first the FIFO queue,
 * then any delayed job whose due time has passed, then the single owner-tagged tick once its
 * interval has elapsed. Loop otherwise waits on FWake for the time WaitMsLocked gives. The queues
 * and the tick are guarded by FLock, and TManualClock advances only through Advance and SleepMs.
 */
#include "net/online_worker.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <typeinfo>

namespace kel {

namespace {

class TRealClock final : public IOnlineClock {
 public:
  std::int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(int AMs) override { std::this_thread::sleep_for(std::chrono::milliseconds(AMs)); }
};

std::string Why(const std::exception& e) {
  return std::string(typeid(e).name()) + " " + e.what();
}

}  // namespace

std::shared_ptr<IOnlineClock> RealOnlineClock() {
  static const auto clock = std::make_shared<TRealClock>();
  return clock;
}

std::int64_t TManualClock::NowMs() {
  std::lock_guard<std::mutex> lock(FLock);
  return FNow;
}

// Sleeping advances the manual time instead of blocking; negative durations count as 0.
void TManualClock::SleepMs(int AMs) {
  std::lock_guard<std::mutex> lock(FLock);
  FNow += std::max(0, AMs);
  FSlept += std::max(0, AMs);
}

void TManualClock::Advance(std::int64_t AMs) {
  std::lock_guard<std::mutex> lock(FLock);
  FNow += AMs;
}

std::int64_t TManualClock::Slept() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FSlept;
}

TOnlineWorker::TOnlineWorker(std::unique_ptr<TOnlineClient> AClient,
                             std::shared_ptr<IOnlineClock> AClock, bool AStartThread)
    : FClient(std::move(AClient)), FClock(std::move(AClock)) {
  // Tick intervals are measured from construction until SetTick resets the start.
  FTickSince = FClock->NowMs();
  if (AStartThread) FThread = std::thread([this] { Loop(); });
}

TOnlineWorker::~TOnlineWorker() {
  FAlive.reset();
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
    FWoken = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
  // Jobs hold their transports: drop them outside the lock, since a transport's last
  // reference going clears its tick here.
  std::deque<TJob> jobs;
  std::deque<TDelayed> delayed;
  TJob tick;
  {
    std::lock_guard<std::mutex> lock(FLock);
    jobs.swap(FJobs);
    delayed.swap(FDelayed);
    tick.swap(FTick);
  }
}

void TOnlineWorker::Enqueue(TJob AJob) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FJobs.push_back(std::move(AJob));
    FWoken = true;
  }
  FWake.notify_all();
}

void TOnlineWorker::EnqueueAfter(TJob AJob, int ADelayMs) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FDelayed.push_back({FClock->NowMs() + std::max(0, ADelayMs), std::move(AJob)});
    FWoken = true;
  }
  FWake.notify_all();
}

void TOnlineWorker::Wake() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FWoken = true;
  }
  FWake.notify_all();
}

// There is one tick slot: a new owner replaces any previous tick. Its first run comes a full
// interval after this call, and the old closure is destroyed outside the lock.
void TOnlineWorker::SetTick(const void* AOwner, TJob ATick, int AIntervalMs) {
  TJob old;
  {
    std::lock_guard<std::mutex> lock(FLock);
    old.swap(FTick);
    FTickOwner = AOwner;
    FTick = std::move(ATick);
    FTickMs = FTick ? AIntervalMs : 0;
    FTickSince = FClock->NowMs();
    FWoken = true;
  }
  FWake.notify_all();
}

// Another owner's tick is left untouched. old is declared before the guard, so it is destroyed
// after the lock is released.
void TOnlineWorker::ClearTick(const void* AOwner) {
  TJob old;
  std::lock_guard<std::mutex> lock(FLock);
  if (FTickOwner != AOwner) return;
  old.swap(FTick);
  FTickOwner = nullptr;
  FTickMs = 0;
}

int TOnlineWorker::TickIntervalMs() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FTick ? FTickMs : 0;
}

// Returns true once every job queued before this call has run; delayed jobs and the tick are not
// waited for.
bool TOnlineWorker::Flush(int ATimeoutMs) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> f = done->get_future();
  Enqueue([done] { done->set_value(); });
  return f.wait_for(std::chrono::milliseconds(ATimeoutMs)) == std::future_status::ready;
}

bool TOnlineWorker::Stopping() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FStop;
}

// Sleeps in steps of at most 100 ms, so a stop is noticed quickly; 250 ms becomes 100, 100 and 50.
void TOnlineWorker::Sleep(int AMs) {
  while (AMs > 0 && !Stopping()) {
    const int step = std::min(AMs, 100);
    FClock->SleepMs(step);
    AMs -= step;
  }
}

void TOnlineWorker::Log(const std::string& ALine) {
  if (OnLog) OnLog(ALine);
}

// Returns false when nothing is due. Exceptions from a job are logged and never reach the loop.
bool TOnlineWorker::RunOnce() {
  TJob job;
  bool isTick = false;
  {
    std::lock_guard<std::mutex> lock(FLock);
    const std::int64_t now = FClock->NowMs();
    if (!FJobs.empty()) {
      job = std::move(FJobs.front());
      FJobs.pop_front();
    } else if (auto it = std::find_if(FDelayed.begin(), FDelayed.end(),
                                      [now](const TDelayed& d) { return d.DueMs <= now; });
               it != FDelayed.end()) {
      job = std::move(it->Job);
      FDelayed.erase(it);
    } else if (FTick && FTickMs > 0 && now - FTickSince >= FTickMs) {
      FTickSince = now;
      job = FTick;  // a copy: the tick may replace itself while it runs
      isTick = true;
    }
  }
  if (!job) return false;
  try {
    job();
  } catch (const std::exception& e) {
    Log((isTick ? "worker tick: " : "worker: ") + Why(e));
  } catch (...) {
    Log(isTick ? "worker tick: ?" : "worker: ?");
  }
  return true;
}

// Caller holds FLock. Example: with a 2000 ms tick 1900 ms into its interval, this waits 100 ms.
// An overdue delayed job gives a negative value, which is clamped to 10 ms; with nothing pending,
// it waits 500 ms.
int TOnlineWorker::WaitMsLocked() {
  const std::int64_t now = FClock->NowMs();
  std::int64_t wait = 500;
  if (FTick && FTickMs > 0) wait = std::min<std::int64_t>(wait, FTickMs - (now - FTickSince));
  for (const TDelayed& d : FDelayed) wait = std::min(wait, d.DueMs - now);
  return static_cast<int>(std::clamp<std::int64_t>(wait, 10, 500));
}

void TOnlineWorker::Loop() {
  for (;;) {
    if (Stopping()) return;
    if (RunOnce()) continue;
    std::unique_lock<std::mutex> lock(FLock);
    if (FStop) return;
    const int wait = WaitMsLocked();
    // FWoken is cleared after each wait, so a wake that arrives while a job runs still stops the
    // next wait.
    FWake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return FWoken; });
    FWoken = false;
  }
}

}  // namespace kel
