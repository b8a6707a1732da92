// The way back after a battle: every start (a campaign map, the single-battle and hotseat
// setups, the command line) and every end (won, lost, given up, left) lands where the
// player came from, whichever setup happened to be open before.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"

namespace kel {
namespace {

using testing::Pump;

// The screen the window shows, in words.
std::string Where(TFormMain& W) {
  if (W.Msg()->IsOpen() && W.Msg()->IsQuestion()) return "question";
  if (W.CampaignVisible()) return "chart";
  if (W.CurrentScreen() == W.Setup())
    return W.Setup()->Mode() == 1 ? "hotseat setup"
                                  : (W.Setup()->Mode() == 2 ? "lan setup" : "maps setup");
  switch (W.CurrentPage()) {
    case pgMenu:
      return "menu";
    case pgGame:
      return W.Battle().FGameOver ? "board (over)" : "battle";
    case pgResult:
      return "result";
    default:
      return "other";
  }
}

void Sink(TFormMain& W, Byte ASide) {
  for (TUnit& u : W.Battle().FState.Units)
    if (u.Owner == ASide) u.Alive = false;
  W.CheckGameOver(vtImmediate);
}

class WayBack : public testing::TWindowTest {};

TEST_F(WayBack, EveryBattleGoesBackWhereItWasStarted) {
  struct TStart {
    const char* Name;
    std::function<void(TFormMain&)> Go;
    // Where each end below leads: won then "Zpět do menu", lost then the same, won then
    // "Znovu", given up, left for the menu.
    std::array<const char*, 5> Want;
  };
  const TStart starts[] = {
      {"campaign",
       [](TFormMain& w) {
         w.LoadCampaigns();
         w.StartCampaignMap(0, 0);
       },
       {"chart", "chart", "battle", "chart", "menu"}},
      {"maps",
       [](TFormMain& w) {
         w.ShowMapsSetup();
         w.OnAIPicked(2);
       },
       {"menu", "menu", "battle", "maps setup", "menu"}},
      {"hotseat",
       [](TFormMain& w) {
         w.ShowHotseatSetup();
         w.OnAIPicked(6);
       },
       {"menu", "menu", "hotseat setup", "hotseat setup", "menu"}},
      {"command line",
       [](TFormMain& w) {
         w.Battle().FSetupSrc = 0;
         w.OnAIPicked(2);
       },
       {"menu", "menu", "battle", "menu", "menu"}},
  };
  struct TEnd {
    const char* Name;
    std::function<void(TFormMain&)> Do;
  };
  const TEnd ends[] = {
      {"won, back",
       [](TFormMain& w) {
         Sink(w, 2);
         w.CloseResult(false);
       }},
      {"lost, back",
       [](TFormMain& w) {
         Sink(w, 1);
         w.CloseResult(false);
       }},
      {"won, again",
       [](TFormMain& w) {
         Sink(w, 2);
         w.CloseResult(true);
       }},
      {"given up",
       [](TFormMain& w) {
         w.SurrenderBattle();
         w.Msg()->PressYes();
       }},
      {"left",
       [](TFormMain& w) {
         w.TrySuspendBattle();
         w.Msg()->PressYes();
       }},
  };
  static_assert(std::size(ends) == std::tuple_size_v<decltype(TStart::Want)>);
  for (const TStart& s : starts) {
    for (size_t i = 0; i < std::size(ends); ++i) {
      const TEnd& e = ends[i];
      SCOPED_TRACE(std::string(s.Name) + " / " + e.Name);
      // The last setup open was the local network's: it must not be where anything returns.
      W->ShowLanSetup();
      s.Go(*W);
      W->Msg()->CloseOverlay();
      ASSERT_EQ(Where(*W), "battle");
      testing::InstantActions(W->Battle());
      e.Do(*W);
      Pump();
      W->Msg()->CloseOverlay();
      EXPECT_EQ(Where(*W), s.Want[i]);
      // Whatever is left suspended is dropped before the next start.
      W->Battle().FBattleSuspended = false;
    }
  }
}

}  // namespace
}  // namespace kel
