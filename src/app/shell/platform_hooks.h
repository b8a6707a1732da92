// What the game asks of the device it runs on: keep the display awake during a battle, and
// route the Back key of phones and tablets to the window's Back chain. Desktop Linux has
// neither, so its hooks do nothing; a phone build fills them in.
#pragma once

#include <functional>
#include <memory>

namespace kel {

class IPlatformHooks {
 public:
  virtual ~IPlatformHooks() = default;
  // On while a battle is shown, off otherwise; the window calls only on a change.
  virtual void SetKeepScreenOn(bool AOn) = 0;
  // The handler answers a Back press: true when it was consumed (the release is then
  // swallowed too), false to let the system act (it may close the app).
  virtual void SetBackHandler(std::function<bool()> AHandler) = 0;
};

// The hooks of this platform.
std::unique_ptr<IPlatformHooks> CreatePlatformHooks();

}  // namespace kel
