// The map editor for --screenshots: a map being drawn with the brush preview under the
// pointer, a ship brush and the objective tool, and the map list.
#include <functional>

#include "app/board/board_view.h"
#include "app/screens/news_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/widgets.h"
#include "app/tools/editor_frame.h"

namespace kel {

void RenderEditorScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.ShowMenu();
  w.OnMenuTile(8);
  TfrmEditor* ed = w.Editor();
  if (!ed || w.CurrentScreen() != ed) return;
  auto press = [ed](const char* AName) {
    if (TFlatButton* b = ed->Button(QString::fromUtf8(AName))) b->click();
  };
  // A strait between two islands: the Royal fleet in the west, the Pirates in the east.
  press("cluster");
  ed->ClickHex({9, 6});
  press("cluster");
  press("cluster");
  ed->ClickHex({10, 13});
  press("terrain");
  press("terrain");
  for (int r = 8; r <= 11; ++r) ed->ClickHex({8, r});
  press("ship");
  press("ship");
  ed->ClickHex({3, 8});
  press("ship");
  ed->ClickHex({3, 11});
  press("side");
  press("rotate");
  press("rotate");
  press("rotate");
  press("ship");
  press("ship");
  press("ship");
  press("ship");
  press("ship");
  ed->ClickHex({16, 9});
  ed->ClickHex({15, 12});
  press("objective");
  press("cluster");
  ed->Board()->OnHexHover({13, 5});
  ASave("editor");
  press("target");
  ed->ClickHex({13, 9});
  ed->Board()->OnHexHover({14, 10});
  ASave("editor_objective");
  w.EditorShowList();
  ASave("editor_maps");
  w.ShowMenu();
}

}  // namespace kel
