// Background work of the battle screen (the computer's turn, later network workers). Each
// job runs on its own thread with a stop token, on a copy of whatever it needs, and hands
// its result back through the UI queue; the result is dropped when the owner is gone or
// the job was cancelled. StopAll asks every job to stop and joins it: the window calls it
// before it goes, so no thread outlives the screen it reports to.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

#include "rules/ui_queue.h"

namespace kel {

class TBackgroundJobs {
 public:
  explicit TBackgroundJobs(IUiQueue& AQueue) : FQueue(AQueue) {}
  ~TBackgroundJobs() { StopAll(); }
  TBackgroundJobs(const TBackgroundJobs&) = delete;
  TBackgroundJobs& operator=(const TBackgroundJobs&) = delete;

  // Runs AWork on a new thread; AOnDone gets its result on the UI thread unless the job
  // was stopped (StopAll) first. Call on the UI thread.
  template <class R>
  void Run(std::function<R(std::stop_token)> AWork, std::function<void(R)> AOnDone) {
    Reap();
    auto job = std::make_shared<TJob>();
    FJobs.push_back(job);
    TLifeWatch watch = FLife.Watch();
    IUiQueue* queue = &FQueue;
    job->Thread = std::jthread([job, watch, queue, work = std::move(AWork),
                                done = std::move(AOnDone)](std::stop_token st) mutable {
      R result = work(st);
      if (!st.stop_requested())
        PostResult(*queue, watch, std::move(result), [job, done = std::move(done)](R r) mutable {
          if (!job->Cancelled) done(std::move(r));
        });
      // Only now: a job counted as finished has handed over its result.
      job->Finished = true;
    });
  }

  // Jobs started and not yet joined.
  int Running() const;
  // Joins the jobs that have finished.
  void Reap();
  // Asks every job to stop, joins them all, and drops results already queued.
  void StopAll();

 private:
  struct TJob {
    std::jthread Thread;
    std::atomic<bool> Finished{false};
    bool Cancelled = false;  // UI thread only
  };
  IUiQueue& FQueue;
  TLifeToken FLife;
  std::list<std::shared_ptr<TJob>> FJobs;
};

}  // namespace kel
