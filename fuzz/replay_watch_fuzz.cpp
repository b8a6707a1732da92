// A replay file as the viewer plays it: every half-turn's state goes into a battle session
// and every action lands only when the rules allow it, tick by tick to the end card.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "battle/replay_watch.h"
#include "rules/file_io.h"

namespace {

class TQueue final : public kel::IUiQueue {
 public:
  void Post(std::function<void()> AFn) override { FQueue.push_back(std::move(AFn)); }

 private:
  std::deque<std::function<void()>> FQueue;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, kel::kUtf8Bom.size()) == kel::kUtf8Bom)
    text.remove_prefix(kel::kUtf8Bom.size());
  kel::TReplay r;
  if (!r.FromJson(kel::JsonParse(text))) return 0;
  TQueue queue;
  kel::TInlineJobRunner jobs(queue);
  kel::TBattleSession session(queue, jobs);
  kel::TReplayWatch watch(session);
  if (!watch.Start(r)) return 0;
  // Every tick uses up an action or a half-turn (or passes sunk ships): this bounds it.
  const size_t ticks = r.Frames.size() + static_cast<size_t>(r.ActionCount()) * 2 + 4;
  for (size_t i = 0; i < ticks && !watch.Ended(); ++i) {
    const kel::TWatchStep s = watch.Tick();
    if (s.Kind == kel::wsAction) watch.ActionShown();
    if (s.Kind == kel::wsFrame) (void)watch.FrameCaption();
  }
  (void)watch.EndCardText();
  return 0;
}
