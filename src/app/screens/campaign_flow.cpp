// Campaigns on the window: reading the built-in campaigns, the tile list and the chart of
// one campaign, the stars a captain has won and what they unlock, starting a campaign map
// and the campaign's line on the result screen.
#include <QStackedWidget>
#include <algorithm>

#include "ai/profiles.h"
#include "app/guide/guide_lesson.h"
#include "app/screens/campaign_frame.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "records/campaign_progress.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(std::string_view s) {
  // Uses the view's explicit length, so views that are not null-terminated still convert
  // correctly.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The hold / survive / round-limit part of a map's objective line; empty when none.
std::string ObjectiveLimitText(const TObjective& AObj) {
  switch (AObj.Kind) {
    case vkHoldHex:
      // A hold objective passes both its turn limit and the game-turn limit derived from it to the
      // text.
      return LangFormat("camp.hold", {AObj.TurnLimit, AObj.GameTurnLimit()});
    case vkSurviveTurns:
      return LangFormat("camp.survive", {AObj.TurnLimit});
    default:
      // Other kinds mention a round limit only when it is positive.
      return AObj.TurnLimit > 0 ? LangFormat("camp.turns", {AObj.TurnLimit}) : std::string();
  }
}

std::string ObjectiveText(const TObjective& AObj) {
  // The text key is built from the objective kind's number, so each kind needs its own camp.obj.N
  // text.
  return LangText("camp.obj." + std::to_string(static_cast<int>(AObj.Kind)));
}

// "CAMPIMG_" + the file's base name in capitals; empty for no file.
QString CampPictureName(const std::string& AFile) {
  if (AFile.empty()) return {};
  QString base = Q(AFile);
  // Keeps what follows the last slash (the whole string when there is none) and drops the
  // extension unless the dot comes first. So "maps/north.png" gives CAMPIMG_NORTH and ".png" gives
  // CAMPIMG_.PNG.
  base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) base.truncate(dot);
  return QStringLiteral("CAMPIMG_") + base.toUpper();
}

int CampCaptainLevel(const TPlayerProfile* AProfile) {
  // One level per three wins, local and network together, capped at 5. For example, 7 wins plus 2
  // network wins give level 3, and no profile gives 0.
  return AProfile ? std::min(5, (AProfile->Wins + AProfile->NetWins) / 3) : 0;
}

}  // namespace

void TFormMain::LoadCampaigns() {
  // Campaigns are read once per run; later calls return at once.
  if (FCampsLoaded) return;
  FCampsLoaded = true;
  // Repair, hidden ones last and campaigns without maps left out happen in the reader.
  FCampaigns = LoadBuiltInCampaigns();
  for (const std::string& line : BuiltInCampaignLog()) AddLog(line);
}

bool TFormMain::CampaignVisible() const {
  // True only when the campaign view exists and is the page on top.
  return FCampView && FStack->currentWidget() == FCampView;
}

void TFormMain::CreateCampaignView() {
  FCampView = new TfrmCampaigns(FStack);
  FCampView->Init(FGfx.get());
  FCampView->OnTile = [this](int i) { CampaignPick(i); };
  FCampView->OnPoint = [this](int i) { CampaignPick(i); };
  FCampView->OnBack = [this] { CampaignBack(); };
  FStack->addWidget(FCampView);
}

bool TFormMain::CampaignScreenBack() {
  // Refused while a question box is open, so a back press does not leave the screen from under it.
  if (!CampaignVisible() || FMsg->IsQuestion()) return false;
  CampaignBack();
  return true;
}

void TFormMain::ShowCampaigns(int ASel) {
  LoadCampaigns();
  ShowMenu();
  // Any index out of range, including -1, shows the tile list instead of a chart.
  FCampSel = ASel >= 0 && ASel < static_cast<int>(FCampaigns.size()) ? ASel : -1;
  FStack->setCurrentWidget(FCampView);
  BuildCampaignScreen();
}

void TFormMain::BuildCampaignScreen() {
  if (!FCampView) return;
  if (FCampSel < 0) {
    FCampView->SetHeader(Q(LangText("camp.title")), Q(LangText("common.menu")), QString());
    // Tile 0 is the guide's training; then every visible campaign, in the order read.
    std::vector<TCampTile> tiles;
    // FCampTiles maps tile position i (from 1) to the campaign index at FCampTiles[i-1], skipping
    // hidden campaigns. CampaignPick reads it back.
    FCampTiles.clear();
    {
      const TPlayerProfile* p = FProfiles.GetActive();
      TCampTile t;
      t.Title = Q(LangText("guide.training"));
      t.Sub = p && (p->PrefGuide & gfTrainingWon) ? QStringLiteral("✔") : QStringLiteral("▶");
      t.Icon = QStringLiteral("🦜");
      tiles.push_back(std::move(t));
    }
    for (size_t c = 0; c < FCampaigns.size(); ++c) {
      const TCampaignV2& camp = FCampaigns[c];
      if (camp.Hidden) continue;
      const int idx = static_cast<int>(c);
      const int maps = static_cast<int>(camp.Maps.size());
      int won = 0, stars = 0;
      for (int m = 0; m < maps; ++m) {
        // A map counts as won from one star, and each map is worth at most three. Four maps with
        // 3, 2, 0 and 0 stars show "2 / 4 · ★ 5 / 12".
        const int s = CampStarsGet(idx, m);
        won += s > 0;
        stars += s;
      }
      TCampTile t;
      t.Title = Q(camp.NameCZ);
      t.Sub = QStringLiteral("%1 / %2 · ★ %3 / %4").arg(won).arg(maps).arg(stars).arg(3 * maps);
      t.Icon = QStringLiteral("🗺️");
      t.Res = CampPictureName(camp.TileImage);
      tiles.push_back(std::move(t));
      FCampTiles.push_back(idx);
    }
    FCampView->ShowTiles(Q(LangText("camp.hint")), tiles);
    return;
  }
  const TCampaignV2& camp = FCampaigns[static_cast<size_t>(FCampSel)];
  FCampView->SetHeader(Q(camp.NameCZ), Q(LangText("camp.back")), QString());
  std::vector<TCampPoint> pts;
  for (size_t m = 0; m < camp.Maps.size(); ++m) {
    const TMapV2& map = camp.Maps[m];
    const int mi = static_cast<int>(m);
    TCampPoint p;
    p.X = map.MapX;
    p.Y = map.MapY;
    p.Title = Q(map.NameCZ);
    p.Locked = !CampMapUnlocked(FCampSel, mi);
    // The lock text is built for every map, but the view shows it only for locked ones.
    p.LockText = Q(LangFormat("camp.need", {CampStarsNeeded(FCampSel, mi), mi}));
    std::string sub = ObjectiveText(map.Mission.Objective) + " · " +
                      LevelShortName(GetLevelProfile(MapAILevel(map)), 1);
    const std::string limit = ObjectiveLimitText(map.Mission.Objective);
    if (!limit.empty()) sub += " · " + limit;
    p.Sub = Q(sub);
    std::string story = map.StoryCZ;
    // The campaign's intro is put before the story of the first map only.
    if (m == 0 && !camp.IntroCZ.empty()) story = camp.IntroCZ + "\n\n" + story;
    p.Story = Q(story);
    p.Stars = CampStarsGet(FCampSel, mi);
    pts.push_back(std::move(p));
  }
  // Coming-soon points are paired up to the shorter of the two coordinate lists. They carry no
  // title, story or stars.
  for (size_t i = 0; i < camp.SoonX.size() && i < camp.SoonY.size(); ++i) {
    TCampPoint p;
    p.X = camp.SoonX[i];
    p.Y = camp.SoonY[i];
    p.Soon = true;
    pts.push_back(std::move(p));
  }
  FCampView->ShowMap(CampPictureName(camp.MapImage), pts);
}

void TFormMain::CampaignPick(int AIndex) {
  if (FCampSel < 0) {
    // Tile 0 starts the training, and tile i from 1 opens campaign FCampTiles[i-1]. Any other
    // index is ignored.
    if (AIndex == 0)
      PickTraining();
    else if (AIndex > 0 && AIndex <= static_cast<int>(FCampTiles.size()))
      ShowCampaigns(FCampTiles[static_cast<size_t>(AIndex - 1)]);
    return;
  }
  const TCampaignV2& camp = FCampaigns[static_cast<size_t>(FCampSel)];
  if (AIndex < 0 || AIndex >= static_cast<int>(camp.Maps.size())) return;
  // An unlocked map starts at once. A locked one only shows how many stars it needs.
  if (CampMapUnlocked(FCampSel, AIndex)) {
    StartCampaignMap(FCampSel, AIndex);
    return;
  }
  ShowInfo(QStringLiteral("🔒 ") + Q(camp.Maps[static_cast<size_t>(AIndex)].NameCZ),
           Q(LangFormat("camp.need", {CampStarsNeeded(FCampSel, AIndex), AIndex})), 0, mkInfo);
}

void TFormMain::CampaignBack() {
  // From a campaign's chart, back leads to the tile list. From the tile list it leads to the menu.
  if (FCampSel >= 0) {
    ShowCampaigns(-1);
    return;
  }
  ShowMenu();
}

int TFormMain::CampStarsGet(int ACamp, int AMap) {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p || ACamp < 0 || ACamp >= static_cast<int>(FCampaigns.size())) return 0;
  // Stars are stored under the campaign's Id, not its position in the list.
  return CampStarsRead(p->CampStars, FCampaigns[static_cast<size_t>(ACamp)].Id, AMap);
}

void TFormMain::CampStarsSet(int ACamp, int AMap, int AStars) {
  TPlayerProfile* p = FProfiles.GetActive();
  if (!p || ACamp < 0 || ACamp >= static_cast<int>(FCampaigns.size())) return;
  // Profiles are saved only when CampStarsWrite reports that it wrote.
  if (!CampStarsWrite(p->CampStars, FCampaigns[static_cast<size_t>(ACamp)].Id, AMap, AStars))
    return;
  SaveProfiles();
}

int TFormMain::CampStarsNeeded(int ACamp, int AMap) const {
  if (ACamp < 0 || ACamp >= static_cast<int>(FCampaigns.size())) return 0;
  return CampStarsNeededFor(static_cast<int>(FCampaigns[static_cast<size_t>(ACamp)].Maps.size()),
                            AMap);
}

bool TFormMain::CampMapUnlocked(int ACamp, int AMap) {
  // The first map is always open. Each later map needs enough stars on the map before it.
  if (AMap == 0) return true;
  return CampStarsGet(ACamp, AMap - 1) >= CampStarsNeeded(ACamp, AMap);
}

std::string TFormMain::CampaignResultText(int AStars) {
  const int c = FBattle.FCampIdx, m = FBattle.FCampMap;
  // Returns empty for a battle that is not part of any campaign.
  if (c < 0 || c >= static_cast<int>(FCampaigns.size())) return {};
  // Stars are stored before the next map is checked, so a result that earns enough stars already
  // reports that map as unlocked.
  CampStarsSet(c, m, AStars);
  std::string text = LangFormat("camp.result", {StarString(AStars)}) + " ";
  const int maps = static_cast<int>(FCampaigns[static_cast<size_t>(c)].Maps.size());
  if (m + 1 >= maps)
    text += LangText("camp.done");
  else if (CampMapUnlocked(c, m + 1))
    text += LangText("camp.unlocked");
  else
    text += LangFormat("camp.need", {CampStarsNeeded(c, m + 1), m + 1});
  return text;
}

bool TFormMain::CampaignHasNext() {
  const int c = FBattle.FCampIdx, m = FBattle.FCampMap;
  // A network battle never offers a next campaign map.
  if (FBattle.FNetGame || c < 0 || c >= static_cast<int>(FCampaigns.size())) return false;
  return m + 1 < static_cast<int>(FCampaigns[static_cast<size_t>(c)].Maps.size()) &&
         CampMapUnlocked(c, m + 1);
}

void TFormMain::CampaignNext() {
  if (!CampaignHasNext()) return;
  StartCampaignMap(FBattle.FCampIdx, FBattle.FCampMap + 1);
}

void TFormMain::StartCampaignMap(int ACamp, int AMap) {
  TBattleScreenState& b = FBattle;
  // Refused while an action animates, the computer thinks, or a network battle runs.
  if (b.FAnimating || b.FAIThinking || b.FNetGame) return;
  if (ACamp < 0 || ACamp >= static_cast<int>(FCampaigns.size())) return;
  if (AMap < 0 || AMap >= static_cast<int>(FCampaigns[static_cast<size_t>(ACamp)].Maps.size()))
    return;
  if (b.FBattleSuspended) {
    // A suspended battle must first be confirmed as dropped. The callback then re-enters this
    // method with the same map, and TrainingGate below works the same way when it returns true.
    ConfirmDropSuspended([this, ACamp, AMap] { StartCampaignMap(ACamp, AMap); });
    return;
  }
  if (TrainingGate([this, ACamp, AMap] { StartCampaignMap(ACamp, AMap); })) return;
  // Copies: a new battle must not hold references into the list.
  const TCampaignV2& camp = FCampaigns[static_cast<size_t>(ACamp)];
  const TMapV2 map = camp.Maps[static_cast<size_t>(AMap)];
  const std::string campName = camp.NameCZ;

  // Mission and facings are set before NewGame is called. The flags below switch off hotseat,
  // computer-against-computer, auto-finish and bonuses.
  b.FCustomActive = true;
  b.FCustomMission = map.Mission;
  b.FCustomFacings = map.Facings;
  b.FHotseat = false;
  b.FAIvsAI = false;
  b.FAutoFinish = false;
  b.FBonusesOn = false;
  const int level = MapAILevel(map);
  SetUIMode(1);
  ShowBoardPage();
  NewGame(0, level);

  b.FCampIdx = ACamp;
  b.FCampMap = AMap;
  b.FRecordResult = true;

  const int capLevel = CampCaptainLevel(FProfiles.GetActive());
  // The captain's bonus goes to side 1 and the pirates' ship bonus to side 2. Both change the
  // state before StartSession is called.
  const std::string capBonus = ApplyCaptainBonus(b.FState, 1, capLevel);
  if (!capBonus.empty())
    AddLog(Fmt("Bonus kapitána úr. %d (%s): %s", capLevel, "Královští", capBonus));
  const std::string aiBonus = ApplyAIShipBonus(b.FState, 2, b.FAIProfile);
  if (!aiBonus.empty()) AddLog("Piráti — " + aiBonus);
  StartSession();

  const std::string levelName = LevelShortName(b.FAIProfile, 1);
  AddLog(Fmt("Kampaň: %s — %s (soupeř %s)", campName, map.NameCZ, levelName));
  SetStatus(QStringLiteral("🗺️ ") + Q(map.NameCZ));
  Repaint();

  std::string goal = "🎯 " + ObjectiveText(map.Mission.Objective);
  const std::string limit = ObjectiveLimitText(map.Mission.Objective);
  if (!limit.empty()) goal += " · " + limit;
  // The map's story comes first, then a blank line, then the goal with its limit.
  if (!map.StoryCZ.empty()) goal = map.StoryCZ + "\n\n" + goal;
  ShowInfo(QStringLiteral("🗺️ ") + Q(map.NameCZ), Q(goal), 0, mkInfo);
}

}  // namespace kel
