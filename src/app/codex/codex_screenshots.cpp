// The codex for --screenshots: the tiles, a ship, a terrain, the rules with diagrams, and a
// ship's page opened from the battle.
#include <functional>

#include "app/codex/codex_frame.h"
#include "app/shell/main_window.h"

namespace kel {

void RenderCodexScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.ShowCodex(false);
  TfrmCodex* c = w.Codex();
  if (!c) return;
  auto page = [&](const char* AKey, const char* AShot) {
    for (size_t i = 0; i < c->Items().size(); ++i)
      if (c->Items()[i].Key == AKey) {
        c->ShowDetail(static_cast<int>(i), QString(), QString());
        ASave(AShot);
        return;
      }
  };
  ASave("codex_index");
  c->ShowTab(ctRules);
  ASave("codex_rules");
  page("ship.0", "codex_ship");
  page("ship.3", "codex_ship_mortar");
  page("terr.1", "codex_terrain");
  page("rule.zones", "codex_rule_zones");
  page("rule.salvo", "codex_rule_salvo");
  page("rule.wind", "codex_rule_wind");
  page("rule.captain", "codex_rule_captain");
  c->ShowList();
  w.NewGame(0, 2);
  w.SetUIMode(1);
  w.ShowShipCodex(0);
  ASave("codex_from_battle");
  w.ShowMenu();
}

}  // namespace kel
