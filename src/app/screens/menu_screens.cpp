// The window's side of the menu screens: the battle setup in its three modes, the choice
// of the second player, the about screen and the news list.
#include <QStackedWidget>

#include "ai/profiles.h"
#include "app/battle_screen/battle_end.h"
#include "app/board/assets.h"
#include "app/screens/about_frame.h"
#include "app/screens/menu_frame.h"
#include "app/screens/news_frame.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/map_v2.h"
#include "rules/resources.h"

namespace kel {

namespace {

// QString::fromStdString reads the bytes as UTF-8, so the Czech texts built with Fmt show as
// written.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Captain level from the wins, 0..5.
int LevelOf(const TPlayerProfile& p) {
  // Every three wins, local and network together, raise the level by one, capped at 5. For
  // example, 7 wins and 4 network wins give 11 / 3 = 3, and 15 or more wins give 5.
  return std::min(5, (p.Wins + p.NetWins) / 3);
}

// This is the release-notes text handed to the about screen by ShowAboutScreen, which reads it
// with QString::fromUtf8.
const char* kReleaseNotes =
    "0.11.9g — hlavní menu s obrázkovými dlaždicemi, výběr map podle velikosti a náhled mapy "
    "přes celou obrazovku, hotseat se dvěma kapitány.\n\n"
    "0.11.8 — kampaně s volnými mapami, záznamy bitev s kontrolou stavu, pět úrovní počítačového "
    "soupeře.\n\n"
    "0.11.7 — pravidla plavby, větru a boků děl, ostrovní pevnosti a mělčiny.";

// This is the team text of the about screen, also read as UTF-8 in ShowAboutScreen.
const char* kTeam =
    "Keelwright staví malá posádka nadšenců do plachet a šestiúhelníků: pravidla, počítačový "
    "soupeř, záznamy bitev, obrazovky i kresby lodí vznikly v našem týmu.\n\n"
    "Díky všem kapitánům, kteří hráli rozehrané verze a psali, co jim chybí.";

}  // namespace

// Builds the setup and about frames and adds both to the stack. Each callback captures this and
// leads back into a window method.
void TFormMain::CreateMenuScreens() {
  FSetup = new TfrmBattleSetup(FStack);
  // Eight face resource names are passed to Init in this order. Each of the last three is given as
  // two names through ResourceOr.
  const std::vector<QString> faces = {
      QStringLiteral("FACE_AI_1"),
      QStringLiteral("FACE_AI_2"),
      QStringLiteral("FACE_AI_3"),
      QStringLiteral("FACE_AI_4"),
      QStringLiteral("FACE_AI_5"),
      ResourceOr(QStringLiteral("FACE_AI_VS_AI"), QStringLiteral("AI_HOTSEAT")),
      ResourceOr(QStringLiteral("FACE_NET_HOST"), QStringLiteral("AI_SERVER")),
      ResourceOr(QStringLiteral("FACE_NET_JOIN"), QStringLiteral("AI_CLIENT"))};
  FSetup->Init(FGfx.get(), faces, false);
  FSetup->OnStart = [this](int APick) { OnSetupStart(APick); };
  FSetup->OnBack = [this] { OnSetupBack(); };
  FSetup->OnPickP2 = [this] { PickSecondPlayer(); };
  // A map picked in the setup is stored as the battle's custom mission with its facings.
  // OnSetupStart later sets FCustomActive again from the setup's custom map name.
  FSetup->OnPickMap = [this](const TMissionDef& AMission, const std::vector<Byte>& AFacings) {
    FBattle.FCustomMission = AMission;
    FBattle.FCustomFacings = AFacings;
    FBattle.FCustomActive = true;
  };
  FStack->addWidget(FSetup);

  FAbout = new TfrmAbout(FStack);
  FAbout->Init(FGfx.get());
  FAbout->OnBack = [this] { ShowMenu(); };
  FAbout->OnNews = [this] { ShowNews(); };
  // The about screen's secret action unlocks the screenshot crop and tells the player where to
  // find it.
  FAbout->OnSecret = [this] {
    SetCropUnlocked(true);
    ShowInfo(QStringLiteral("📷 Screenshot"), QStringLiteral("Výřez pro screenshot je v Nastavení."),
             3, mkInfo);
  };
  FStack->addWidget(FAbout);
}

// Reloads all tile icons. If a profile is active, tile 1 then gets that captain's avatar and name;
// without one, it keeps what LoadIcons gave it.
void TFormMain::RefreshMenuTiles() {
  FMenu->LoadIcons(FGfx.get());
  if (const TPlayerProfile* p = FProfiles.GetActive())
    FMenu->SetTileImage(1, FGfx.get(), AvatarResName(p->AvatarIdx), Q(p->Name));
}

QWidget* TFormMain::CurrentScreen() const {
  return FStack->currentWidget();
}

void TFormMain::ScreenComesLater(const QString& ATitle, const QString& AText) {
  ShowInfo(ATitle, AText, 3, mkInfo);
}

// Campaigns are loaded first, so the free function builds the list from the current campaign set.
std::vector<TSetupMapEntry> TFormMain::BuildSetupMapList() {
  LoadCampaigns();
  return kel::BuildSetupMapList(Campaigns());
}

void TFormMain::ShowMapsSetup() {
  FMenuBar->hide();
  // FSetupSrc records which of the three setup modes is open: 1 for maps, 2 for hotseat and 3 for
  // network.
  FBattle.FSetupSrc = 1;
  SetUIMode(0);
  if (const TPlayerProfile* p = FProfiles.GetActive()) {
    // A captain with 4 wins, 2 network wins and 3 losses shows "výhry 6", "prohry 3" and level 2.
    const int level = LevelOf(*p);
    FSetup->SetCaptain(
        AvatarResName(p->AvatarIdx), Q(p->Name),
        Q(Fmt("ELO %d · výhry %d · prohry %d\nÚroveň %d: %s", p->Elo, p->Wins + p->NetWins,
              p->Losses + p->NetLosses, level, CaptainBonusText(level))));
  } else {
    // Without an active profile, avatar 0 and a placeholder name stand in for the captain.
    FSetup->SetCaptain(AvatarResName(0), QStringLiteral("Kapitán"), QStringLiteral("bez profilu"));
  }
  FSetup->SetMapList(BuildSetupMapList());
  // All three modes share the one FSetup frame, so a note left by an earlier mode is cleared.
  FSetup->SetInfoNote(QString());
  // The last mission and AI level preselect the map and the opponent.
  FSetup->ShowMaps(FBattle.FCurrentMissionId, FBattle.FAILevel);
  FStack->setCurrentWidget(FSetup);
  SetStatus(QStringLiteral("Mapy — vyber misi a soupeře"));
}

void TFormMain::ShowHotseatSetup() {
  FMenuBar->hide();
  FBattle.FSetupSrc = 2;
  FSelectingP2 = false;
  SetUIMode(0);
  // FP1Id keeps player 1's profile id, so the remembered second player can be checked against it.
  FP1Id = FProfiles.ActiveId();
  if (const TPlayerProfile* p = FProfiles.GetActive()) {
    FSetup->SetCaptain(AvatarResName(p->AvatarIdx), QStringLiteral("Královští · ") + Q(p->Name),
                       Q(Fmt("Hráč 1 · ELO %d · úroveň %d", p->Elo, LevelOf(*p))));
  } else {
    FSetup->SetCaptain(AvatarResName(0), QStringLiteral("Královští · hráč 1"),
                       QStringLiteral("bez profilu"));
  }
  TPlayerProfile p2;
  TBattleScreenState& b = FBattle;
  // The remembered second player is kept only if set, different from player 1 and still found
  // among the profiles. Otherwise the id, name and avatar are reset and the slot shows the hotseat
  // face with a prompt.
  if (!b.FP2Id.empty() && b.FP2Id != FP1Id && FProfiles.FindById(b.FP2Id, p2)) {
    b.FP2Name = p2.Name;
    b.FP2Avatar = p2.AvatarIdx;
    FSetup->SetPlayer2(AvatarResName(p2.AvatarIdx), QStringLiteral("Piráti · ") + Q(p2.Name),
                       Q(Fmt("Hráč 2 · ELO %d · úroveň %d · klikni = změnit", p2.Elo, LevelOf(p2))),
                       true);
  } else {
    b.FP2Id.clear();
    b.FP2Name.clear();
    b.FP2Avatar = -1;
    FSetup->SetPlayer2(QStringLiteral("AI_HOTSEAT"), QStringLiteral("Piráti · hráč 2"),
                       QStringLiteral("Klikni a vyber kapitána (nebo založ nového)"), false);
  }
  FSetup->SetInfoNote(QString());
  FSetup->ShowHotseat(b.FCurrentMissionId);
  FStack->setCurrentWidget(FSetup);
  SetStatus(QStringLiteral("Hotseat — vyber misi a hráče 2"));
}

void TFormMain::ShowLanSetup() {
  FMenuBar->hide();
  FBattle.FSetupSrc = 3;
  SetUIMode(0);
  if (const TPlayerProfile* p = FProfiles.GetActive()) {
    FSetup->SetCaptain(AvatarResName(p->AvatarIdx), Q(p->Name),
                       Q(Fmt("Kód %.2d · ELO %d\nSíť: %d výher / %d proher", p->NetId, p->Elo,
                             p->NetWins, p->NetLosses)));
  } else {
    FSetup->SetCaptain(AvatarResName(0), QStringLiteral("Kapitán"), QStringLiteral("bez profilu"));
  }
  FSetup->SetInfoNote(QString());
  FSetup->ShowWifi(FBattle.FCurrentMissionId);
  FStack->setCurrentWidget(FSetup);
  SetStatus(QStringLiteral("WiFi — hostovat nebo se připojit"));
}

void TFormMain::PickSecondPlayer() {
  ChooseSecondCaptain();
}

void TFormMain::OnSetupStart(int APick) {
  TBattleScreenState& b = FBattle;
  // The setup's choices for the battle it starts.
  b.FCurrentMissionId = FSetup->MissionId();
  // A custom map counts only while the setup shows a custom map name. This replaces the flag that
  // OnPickMap set.
  b.FCustomActive = !FSetup->CustomMapName().isEmpty();
  b.FBonusesOn = FSetup->Bonuses();
  // Pick 9 alone carries two AI levels, one for each side. Other picks leave FVsRoyalLvl and
  // FAILevel as they were.
  if (APick == 9) {
    b.FVsRoyalLvl = FSetup->RoyalLevel();
    b.FAILevel = FSetup->PirateLevel();
  }
  OnAIPicked(APick);
}

void TFormMain::OnSetupBack() {
  // The local network setup is opened from the online lobby once that exists.
  ShowMenu();
}

// Handles back for the news, setup and about screens and returns true. It returns false for any
// other screen, leaving that screen to the caller.
bool TFormMain::MenuScreensBack() {
  QWidget* cur = FStack->currentWidget();
  if (FNewsView && cur == FNewsView) {
    // Returns to the screen the news was opened from, or to about when none was recorded.
    FStack->setCurrentWidget(FNewsBackTo ? FNewsBackTo : FAbout);
    return true;
  }
  if (cur == FSetup) {
    // A back first closes an open overlay of the setup. Only when none was open does it leave the
    // setup.
    if (!FSetup->CloseOverlay()) OnSetupBack();
    return true;
  }
  if (cur == FAbout) {
    ShowMenu();
    return true;
  }
  return false;
}

void TFormMain::ShowAboutScreen() {
  // The platform name is fixed in the version line, after the version and the build date.
  FAbout->ShowAbout(Q(Fmt("Verze %s (%s) · %s\nTahová námořní strategie", std::string(kAppVersion),
                          BuildDateText(), "Linux")),
                    QString::fromUtf8(kTeam), QString::fromUtf8(kReleaseNotes));
  SetUIMode(0);
  FMenuBar->hide();
  FStack->setCurrentWidget(FAbout);
  SetStatus(QStringLiteral("O hře"));
}

void TFormMain::ShowNews() {
  // A missing resource and a text that parses to no rows both end in the same error message.
  const std::optional<std::string_view> text = ResourceText("NEWS_CZ");
  const std::vector<TKelListRow> rows = text ? ParseNews(*text) : std::vector<TKelListRow>{};
  if (rows.empty()) {
    // A damaged or missing list changes nothing on screen.
    ShowInfo(Q(LangText("news.title")), QStringLiteral("Seznam novinek nejde přečíst."), 3,
             mkError);
    return;
  }
  // The list view is created once, on first use, and reused. Later calls only replace its rows.
  if (!FNewsView) {
    FNewsView = new TKelListView(FStack);
    FNewsView->SetHeader(Q(LangText("news.title")), Q(LangText("common.back")), QString());
    FNewsView->SetHint(QString());
    FNewsView->OnBack = [this] {
      // BackClick delivers OnBack on a later event-loop turn. This check ignores a back that
      // arrives after the stack has already moved elsewhere.
      if (FStack->currentWidget() == FNewsView)
        FStack->setCurrentWidget(FNewsBackTo ? FNewsBackTo : FAbout);
    };
    FStack->addWidget(FNewsView);
  }
  FNewsView->SetRows(rows);
  // The return target is recorded only when arriving from another screen. Reopening the news while
  // it is shown therefore keeps the original target.
  if (FStack->currentWidget() != FNewsView) FNewsBackTo = FStack->currentWidget();
  FStack->setCurrentWidget(FNewsView);
}

}  // namespace kel
