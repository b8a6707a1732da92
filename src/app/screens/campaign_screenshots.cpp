// The campaign screens for --screenshots: the tiles and a campaign's chart with a few maps
// won, one open and the rest locked.
#include <functional>

#include "app/shell/main_window.h"

namespace kel {

void RenderCampaignScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.LoadCampaigns();
  TPlayerProfile* cap = w.Profiles().GetActive();
  if (!cap || w.Campaigns().empty()) return;
  // Shown only, never saved: the captain's own progress stays as it is on disk.
  const std::string kept = cap->CampStars;
  const std::string id = w.Campaigns()[0].Id;
  cap->CampStars = id + "#0=3;" + id + "#1=2;";
  w.ShowCampaigns(-1);
  ASave("campaigns");
  w.ShowCampaigns(0);
  ASave("campaign_chart");
  cap->CampStars = kept;
  w.ShowMenu();
}

}  // namespace kel
