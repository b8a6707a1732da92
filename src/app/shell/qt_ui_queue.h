// The UI-thread queue of the game window: background threads post closures, Qt runs them
// on the UI thread's event loop.
#pragma once

#include "rules/ui_queue.h"

namespace kel {

class TQtUiQueue final : public IUiQueue {
 public:
  // Queued to the application object, which outlives every window; the closures check
  // their own targets (TLifeWatch). Dropped when no application exists.
  void Post(std::function<void()> AFn) override;
};

// The queue of this process.
IUiQueue& AppUiQueue();

}  // namespace kel
