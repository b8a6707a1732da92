#include "app/shell/background_jobs.h"

namespace kel {

int TBackgroundJobs::Running() const {
  int n = 0;
  for (const auto& j : FJobs)
    if (!j->Finished) ++n;
  return n;
}

void TBackgroundJobs::Reap() {
  for (auto it = FJobs.begin(); it != FJobs.end();) {
    if ((*it)->Finished) {
      if ((*it)->Thread.joinable()) (*it)->Thread.join();
      it = FJobs.erase(it);
    } else {
      ++it;
    }
  }
}

void TBackgroundJobs::StopAll() {
  for (auto& j : FJobs) {
    j->Cancelled = true;
    j->Thread.request_stop();
  }
  for (auto& j : FJobs)
    if (j->Thread.joinable()) j->Thread.join();
  FJobs.clear();
  // Results posted before the stop still sit in the queue: they must find no one.
  FLife.Renew();
}

}  // namespace kel
