#include "app/shell/platform_hooks.h"

namespace kel {

namespace {

// Desktop: no display lock to hold, no hardware Back key to route.
class TDesktopHooks final : public IPlatformHooks {
 public:
  void SetKeepScreenOn(bool) override {}
  void SetBackHandler(std::function<bool()>) override {}
};

}  // namespace

std::unique_ptr<IPlatformHooks> CreatePlatformHooks() {
  return std::make_unique<TDesktopHooks>();
}

}  // namespace kel
