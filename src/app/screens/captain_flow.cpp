// The window's side of the captain screens and the settings: which captain is active,
// creating, editing, switching and deleting captains, the preferences the battle screen
// takes from the active captain, the screenshot crop, and saving the profiles with a
// message when the disk refuses.
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <algorithm>

#include "app/battle_screen/hud.h"
#include "app/board/assets.h"
#include "app/board/board_view.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_steps.h"
#include "app/screens/captain_frame.h"
#include "app/screens/captains_frame.h"
#include "app/screens/menu_frame.h"
#include "app/screens/settings_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/sound.h"
#include "app/shell/widgets.h"
#include "rules/format.h"
#include "rules/lang.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Display names of the ship colours, built once; the captain form shows the entry at the chosen
// flag index and an empty label past the end of this list.
const QStringList& FlagNames() {
  static const QStringList names = {QStringLiteral("Bílá"), QStringLiteral("Zlatá"),
                                    QStringLiteral("Mátová"), QStringLiteral("Světle modrá"),
                                    QStringLiteral("Růžová")};
  return names;
}

// Resource names for portraits 0 to 15 in index order, so a profile's AvatarIdx picks the same
// picture in both captain frames.
QStringList AvatarList() {
  QStringList res;
  for (int i = 0; i < 16; ++i) res << AvatarResName(i);
  return res;
}

}  // namespace

// Creates the captain form, the captain list and the settings page, wires their callbacks back
// into the window and adds each to the page stack; the frames only report clicks, and each profile
// change shown here happens in the window's handlers below.
void TFormMain::CreateCaptainFrames() {
  const QStringList avatars = AvatarList();
  FCaptain = new TfrmCaptain(FStack);
  FCaptain->Init(FGfx.get(), avatars, FlagNames(),
                 std::vector<TColor>(CaptainColors.begin(), CaptainColors.end()));
  FCaptain->OnDone = [this](bool AAccepted) { CaptainDone(AAccepted); };
  FCaptain->OnSettings = [this] {
    FSettingsFromCaptain = true;
    ShowSettings();
  };
  FCaptain->OnOnline = [this] { OnlineAccountClick(); };
  FStack->addWidget(FCaptain);

  FCaptains = new TfrmCaptains(FStack);
  FCaptains->Init(FGfx.get(), avatars);
  FCaptains->OnPick = [this](const std::string& AId) { CaptainPicked(AId); };
  FCaptains->OnDelete = [this](const std::string& AId) { OnCaptainsDelete(AId); };
  // While the second hotseat player is being picked, backing out of the list returns to the
  // hotseat setup instead of the menu.
  FCaptains->OnBack = [this] {
    if (FSelectingP2)
      HotseatSetupContinue();
    else
      ShowMenu();
  };
  // The new-captain card is offered only in second-player mode, so a captain made here goes
  // through the FSelectingP2 branch of CaptainDone.
  FCaptains->OnNew = [this] {
    FCaptain->ShowNew(false, FreeCaptainCode());
    FCaptain->SetTakenNames(CaptainNamesTaken(false));
    FCaptain->SetTitle(QStringLiteral("Hráč 2 — nový kapitán"));
    FStack->setCurrentWidget(FCaptain);
  };
  FStack->addWidget(FCaptains);

  FSettings = new TfrmSettings(FStack);
  FSettings->OnBack = [this] { SettingsBack(); };
  FSettings->OnCropChange = [this] { ApplyScreenCrop(); };
  FSettings->OnShareLog = [this] { btnCopyLogClick(); };
  FSettings->ShowGuideRows(true);
  FSettings->OnGuide = [this] { FGuide->Start("settings", SettingsTourSteps(), 8); };
  // The guide-again buttons leave the settings for the menu and start there; the settings
  // tour that may be explaining them gives way.
  auto leaveForGuide = [this](TProc AThen) {
    // Another running tour blocks the switch; only the settings tour gives way.
    if (FGuide->Active() && FGuide->SetKey() != "settings") return;
    FWelcomeChain = 0;
    SettingsBack();
    // SettingsBack may land on the battle or the captain form, so the chosen guide starts only
    // when the menu is really showing.
    if (FUIMode == 0 && CurrentPage() == pgMenu && !FCaptain->isVisible() &&
        !FCaptains->isVisible())
      AThen();
  };
  FSettings->OnWelcome = [this, leaveForGuide] {
    leaveForGuide([this] {
      FGuideSolo = true;
      StartWelcome();
    });
  };
  FSettings->OnGuideTraining = [this, leaveForGuide] { leaveForGuide([this] { PickTraining(); }); };
  // A changed volume is heard at once, with the bell.
  FSettings->OnSoundChange = [this](bool AOn, int AVolume) {
    FSound->Configure(AOn, AVolume);
    FSound->Play(scBell);
  };
  FStack->addWidget(FSettings);
}

bool TFormMain::SaveProfiles() {
  std::string err;
  // On failure the in-memory profiles keep the change, the error is logged and shown as a warning,
  // and false is returned; the calls in this file go on regardless.
  if (FProfiles.Save(err)) return true;
  // Memory keeps every change; the next successful save writes it all.
  AddLog("Kapitáni: profil nelze uložit: " + err);
  ShowInfo(QStringLiteral("⚠ Profil neuložen"),
           QStringLiteral("Profil kapitána se nepodařilo uložit:\n%1\n\nZměny platí, dokud hru "
                          "nezavřeš. Uvolni místo nebo povol zápis do složky a změň cokoli "
                          "znovu, pak se uloží vše.")
               .arg(Q(err)),
           0, mkWarning);
  return false;
}

bool TFormMain::CaptainScreenBusy() {
  // Profile changes are refused during a network game; true tells the caller to stop, and the user
  // sees a short notice.
  if (!FBattle.FNetGame) return false;
  ShowInfo(QStringLiteral("⚓ Kapitán"), QStringLiteral("Profil nelze měnit během síťové hry."), 3,
           mkInfo);
  return true;
}

// Gathers each profile's NetId and lets the free FreeCaptainCode pick the lowest code from 1 to 99
// not among them.
int TFormMain::FreeCaptainCode() const {
  std::vector<int> used;
  for (int i = 0; i < FProfiles.Count(); ++i) used.push_back(FProfiles.GetCopy(i).NetId);
  return kel::FreeCaptainCode(used);
}

QStringList TFormMain::CaptainNamesTaken(bool AEdit) const {
  // Every other captain's name is taken; an edited captain keeps its own.
  QStringList taken;
  for (int i = 0; i < FProfiles.Count(); ++i) {
    const TPlayerProfile p = FProfiles.GetCopy(i);
    // With AEdit false every name counts, so a new captain cannot reuse any existing one.
    if (!AEdit || p.Id != FProfiles.ActiveId()) taken << Q(p.Name);
  }
  return taken;
}

// Fills the captain form for a new captain or for editing the active one, then shows it; with no
// active profile the edit case leaves the page as it is.
void TFormMain::ShowCaptainScreen(int AMode) {
  if (CaptainScreenBusy()) return;
  FCaptain->SetTakenNames(CaptainNamesTaken(AMode == cmEdit));
  if (AMode == cmNew || AMode == cmFirstRun) {
    FCaptain->ShowNew(AMode == cmFirstRun, FreeCaptainCode());
  } else {
    const TPlayerProfile* p = FProfiles.GetActive();
    if (!p) return;
    const int level = CaptainLevelOf(p->Wins, p->NetWins);
    // A stored code outside 1..99, for example 0, is replaced by a free one so the form opens with
    // a valid code.
    const int code = p->NetId >= 1 && p->NetId <= 99 ? p->NetId : FreeCaptainCode();
    const QString info = Q(Fmt("ELO %d · úroveň %d", p->Elo, level));
    const QString stats =
        Q(Fmt("AI: %d výher / %d proher\nSíť: %d výher / %d proher\nBonus: %s", p->Wins, p->Losses,
              p->NetWins, p->NetLosses, CaptainBonusText(level)));
    FCaptain->ShowEdit(Q(p->Name), code, p->AvatarIdx, p->Lang, p->PrefFlag, info, stats);
    FCaptain->SetOnlineText(Q(CaptainOnlineLine(*p, OnlineKnownRating())));
  }
  FStack->setCurrentWidget(FCaptain);
}

// Builds the captain cards from all profiles in store order; the same list serves for picking the
// second hotseat player and for switching the active captain.
void TFormMain::ShowCaptainList() {
  if (CaptainScreenBusy()) return;
  std::vector<std::string> ids;
  std::vector<int> avatars;
  QStringList names, infos;
  for (int i = 0; i < FProfiles.Count(); ++i) {
    const TPlayerProfile p = FProfiles.GetCopy(i);
    ids.push_back(p.Id);
    names << Q(p.Name);
    avatars.push_back(p.AvatarIdx);
    // %.2d pads the code to two digits, so code 7 shows as 07.
    infos << Q(Fmt("ELO %d · kód %.2d · %d výher / %d proher", p.Elo, p.NetId, p.Wins, p.Losses));
  }
  if (FSelectingP2) {
    // Player one's card says who holds it and is disabled, so the first captain cannot also be
    // player two.
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == FP1Id) infos[static_cast<int>(i)] = QStringLiteral("Hráč 1 — Královští");
    FCaptains->DisabledId = FP1Id;
    FCaptains->ShowNewCard = true;
    FCaptains->SetHint(QStringLiteral("Klikni na kapitána = hráč 2 (Piráti)"));
    FCaptains->SetBackText(QStringLiteral("‹ Zpět"));
    FCaptains->SetList(QStringLiteral("Hráč 2 — Piráti"), ids, names, infos, avatars, FBattle.FP2Id,
                       false);
  } else {
    FCaptains->DisabledId.clear();
    FCaptains->ShowNewCard = false;
    FCaptains->SetHint(
        QStringLiteral("Klikni na kapitána = aktivní profil · 🗑 dvakrát = smazat"));
    FCaptains->SetBackText(QStringLiteral("‹ Menu"));
    // The last argument is true only with two or more captains, the same bound OnCaptainsDelete
    // checks.
    FCaptains->SetList(QStringLiteral("Změnit profil"), ids, names, infos, avatars,
                       FProfiles.ActiveId(), FProfiles.Count() >= 2);
  }
  FStack->setCurrentWidget(FCaptains);
}

// Runs AThen at once unless a rated battle is suspended and unfinished; in that case
// ConfirmDropSuspended receives AThen.
void TFormMain::ConfirmLeaveRatedBattle(TProc AThen) {
  // A suspended rated battle belongs to the captain who started it: it is given up (and
  // counted for that captain) before another captain takes over.
  if (FBattle.FBattleSuspended && FBattle.FRecordResult && !FBattle.FGameOver)
    ConfirmDropSuspended(std::move(AThen));
  else
    AThen();
}

// In second-player mode the pick only records player two's id, name and portrait; otherwise it
// makes the captain active, saves, applies the captain's preferences and returns to the menu.
void TFormMain::CaptainPicked(const std::string& AId) {
  if (FSelectingP2) {
    TPlayerProfile p;
    if (AId == FP1Id || !FProfiles.FindById(AId, p)) return;
    FBattle.FP2Id = p.Id;
    FBattle.FP2Name = p.Name;
    FBattle.FP2Avatar = p.AvatarIdx;
    HotseatSetupContinue();
    return;
  }
  if (FProfiles.IndexOfId(AId) < 0) return;
  auto pick = [this, AId] {
    FProfiles.SetActive(AId);
    SaveProfiles();
    CaptainChanged();
    AddLog("Kapitán: " + FProfiles.CurrentName());
    ShowMenu();
  };
  // Re-picking the active captain needs no confirmation since no battle changes hands.
  if (AId == FProfiles.ActiveId())
    pick();
  else
    ConfirmLeaveRatedBattle(pick);
}

// Deleting needs at least two captains; deleting the active one first goes through the
// rated-battle confirmation.
void TFormMain::OnCaptainsDelete(const std::string& AId) {
  if (FProfiles.Count() < 2 || FProfiles.IndexOfId(AId) < 0) return;
  auto drop = [this, AId] {
    // Checked again inside the closure, which may run after a confirmation.
    if (FProfiles.Count() < 2) return;
    FProfiles.DeletePlayer(AId);
    SaveProfiles();
    CaptainChanged();
    ShowCaptainList();
  };
  if (AId == FProfiles.ActiveId())
    ConfirmLeaveRatedBattle(drop);
  else
    drop();
}

// The form's values are read before any branch, so the closure below captures plain copies and
// does not read the form again.
void TFormMain::CaptainDone(bool AAccepted) {
  const TCaptainMode mode = FCaptain->Mode();
  const std::string name = FCaptain->CaptainName().toStdString();
  const int avatar = FCaptain->Avatar();
  const int lang = FCaptain->Lang();
  const int code = FCaptain->CaptainCode();
  const int flag = FCaptain->Flag();

  if (FSelectingP2) {
    if (AAccepted && mode == cmNew) {
      const std::string p1 = FP1Id;
      // The new captain starts at ELO 1200; the flag goes to whichever profile is active after
      // AddPlayer, and SetActive(p1) then makes player one active again before the save.
      const std::string id = FProfiles.AddPlayer(name, avatar, 1200, lang, false, code, false);
      if (TPlayerProfile* p = FProfiles.GetActive()) p->PrefFlag = flag;
      FProfiles.SetActive(p1);
      SaveProfiles();
      FBattle.FP2Id = id;
      FBattle.FP2Name = name;
      FBattle.FP2Avatar = avatar;
      AddLog("Hotseat: nový kapitán " + name);
    }
    HotseatSetupContinue();
    return;
  }
  if (!AAccepted) {
    ShowMenu();
    return;
  }
  auto store = [=, this] {
    if (mode == cmNew) {
      // New captains start at ELO 1200; an edit keeps the active captain's ConfirmMove and
      // AutoZoom and replaces name, portrait, language and code.
      FProfiles.AddPlayer(name, avatar, 1200, lang, false, code, false);
    } else if (TPlayerProfile* p = FProfiles.GetActive()) {
      FProfiles.UpdatePlayer(p->Id, name, avatar, lang, p->ConfirmMove, code, p->AutoZoom);
    }
    if (TPlayerProfile* p = FProfiles.GetActive()) p->PrefFlag = flag;
    SaveProfiles();
    // A new name or code: the call sign follows it on the service.
    if (mode != cmNew) OnlineSyncName();
    FFirstRun = false;
    SetCurrentLanguage(FProfiles.CurrentLang() == 1 ? 1 : 0);
    CaptainChanged();
    AddLog("Kapitán: " + name);
    ShowMenu();
  };
  // A new captain takes over from the active one.
  if (mode == cmNew)
    ConfirmLeaveRatedBattle(store);
  else
    store();
}

void TFormMain::CaptainChanged() {
  SetCurrentLanguage(0);  // the game speaks Czech whatever the profile holds
  ApplyCaptainPrefs();
  SetStatus(QStringLiteral("⚓ Kapitán: ") + Q(FProfiles.CurrentName()));
}

// Remembers player one, then offers the list when there are other captains, or goes straight to a
// new-captain form when player one is the only one.
void TFormMain::ChooseSecondCaptain() {
  FSelectingP2 = true;
  FP1Id = FProfiles.ActiveId();
  if (FProfiles.Count() > 1) {
    ShowCaptainList();
  } else {
    FCaptain->ShowNew(false, FreeCaptainCode());
    FCaptain->SetTakenNames(CaptainNamesTaken(false));
    FCaptain->SetTitle(QStringLiteral("Hráč 2 — nový kapitán"));
    FStack->setCurrentWidget(FCaptain);
  }
}

// Second-player mode is cleared before the hotseat setup shows again, so later list and form
// events behave normally.
void TFormMain::HotseatSetupContinue() {
  FSelectingP2 = false;
  ShowHotseatSetup();
}

// Sends a back action to the captain list, captain form or settings when one of them is the
// current page; false means none is, and the caller handles it.
bool TFormMain::CaptainScreensBack() {
  QWidget* cur = FStack->currentWidget();
  if (cur == FCaptains) {
    FCaptains->BtnBackClick();
    return true;
  }
  if (cur == FCaptain) {
    FCaptain->BackPressed();
    return true;
  }
  if (cur == FSettings) {
    SettingsBack();
    return true;
  }
  return false;
}

// Writes the battle's zoom level into the active profile only when FZoomDirty is set, so an
// unchanged zoom costs no save.
void TFormMain::SaveZoomLevel() {
  if (!FBattle.FZoomDirty) return;
  FBattle.FZoomDirty = false;
  if (TPlayerProfile* p = FProfiles.GetActive()) {
    p->PrefZoomLevel = FBattle.FZoomSelLevel;
    SaveProfiles();
  }
}

void TFormMain::ShowSettings() {
  // From the battle page the settings open only between animations, and remember to return to the
  // battle.
  if (FUIMode == 1 && FStack->currentWidget() == FGamePage) {
    if (FBattle.FAnimating) return;
    FSettingsFromBattle = true;
  }
  // A pending zoom change is stored before the page reads the profile's zoom level.
  SaveZoomLevel();
  if (const TPlayerProfile* p = FProfiles.GetActive()) {
    FSettings->SetValues(Q(p->Name), p->AutoZoom, p->PrefAnimShot, p->PrefDetailed,
                         p->PrefSpeedMine, p->PrefHudFont, p->PrefZoomLevel, p->PrefAutoEnd,
                         p->PrefAutoNext, !GuideIsOff(p->PrefGuide));
    FSettings->SetSpeedOpp(p->PrefSpeedOpp);
    FSettings->SetSound(p->PrefSound, p->PrefVolume);
  }
  if (FSettingsFromBattle) {
    FSettings->SetBackText(Q(LangText("settings.back.battle")));
    FSettings->SetPage(0);
  } else if (FSettingsFromCaptain) {
    FSettings->SetBackText(Q(LangText("settings.back.profile")));
  } else {
    FSettings->SetBackText(Q(LangText("common.menu")));
  }
  FSettings->ShowCropRow(FCropUnlocked);
  UpdateScreenInfo();
  FStack->setCurrentWidget(FSettings);
}

void TFormMain::SettingsBack() {
  // Leaving ends any tour (the settings tour points at rows no longer shown).
  if (FGuide->Active()) FGuide->Stop(false);
  // Copies every control back into the active profile, saves, and reapplies the preferences before
  // leaving, so the page returned to sees the new values.
  if (TPlayerProfile* p = FProfiles.GetActive()) {
    p->AutoZoom = FSettings->ZoomToShip();
    p->PrefZoomLevel = FSettings->ZoomLevel();
    p->PrefAutoEnd = FSettings->AutoEndTurn();
    p->PrefAutoNext = FSettings->AutoNext();
    p->PrefSpeedOpp = FSettings->SpeedOpp();
    // Only the switch bit: the guide's progress flags stay as they are.
    if (FSettings->GuideOn())
      p->PrefGuide &= ~gfGuideOff;
    else
      p->PrefGuide |= gfGuideOff;
    p->PrefAnimShot = FSettings->AnimShot();
    p->PrefDetailed = FSettings->DetailedReport();
    p->PrefSpeedMine = FSettings->Speed();
    p->PrefHudFont = FSettings->HudFont();
    p->PrefSound = FSettings->SoundOn();
    p->PrefVolume = FSettings->Volume();
    // The zoom level just came from the page, so a pending battle zoom is dropped rather than
    // saved over it later.
    FBattle.FZoomDirty = false;
    SaveProfiles();
    ApplyCaptainPrefs();
  }
  // Returns to whichever page opened the settings, clearing its flag on the way out.
  if (FSettingsFromBattle) {
    FSettingsFromBattle = false;
    FStack->setCurrentWidget(FGamePage);
    UpdateHud();
    Repaint();
  } else if (FSettingsFromCaptain) {
    FSettingsFromCaptain = false;
    FStack->setCurrentWidget(FCaptain);
  } else {
    ShowMenu();
  }
  // The welcome chain opened the settings: the training is offered next.
  if (FWelcomeChain == 1) {
    FWelcomeChain = 0;
    AskTraining();
  }
}

// Copies the active captain's preferences into the battle state, HUD and sound; speeds are held to
// 0..3 and the zoom level to 0..10, so out-of-range stored values cannot reach the battle.
void TFormMain::ApplyCaptainPrefs() {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p) return;
  FApplyingPrefs = true;
  FBattle.FAnimShotOn = p->PrefAnimShot;
  FBattle.FSpeedMine = std::clamp(p->PrefSpeedMine, 0, 3);
  FBattle.FSpeedOpp = std::clamp(p->PrefSpeedOpp, 0, 3);
  FAnimTimer.setInterval(20);
  // HUD font: setting 1 gives 14, 2 gives 16, anything else 12; the header is twice that, for
  // example 28 for setting 1.
  FBattle.FHudFont = p->PrefHudFont == 1 ? 14 : (p->PrefHudFont == 2 ? 16 : 12);
  FHud.FHudHdrH = 2 * FBattle.FHudFont;
  FBattle.FZoomToShip = p->AutoZoom;
  FBattle.FZoomSelLevel = std::clamp(p->PrefZoomLevel, 0, 10);
  FBattle.FAutoEndTurn = p->PrefAutoEnd;
  FBattle.FAutoNextShip = p->PrefAutoNext;
  FBattle.FFollowAI = p->PrefSpeedOpp > 0;
  FBattle.FDetailedReport = p->PrefDetailed;
  FSound->Configure(p->PrefSound, p->PrefVolume);
  FApplyingPrefs = false;
  Repaint();
}

// The window rectangle minus the layout's margins, which ApplyScreenCrop sets; without a layout,
// the whole window.
QRect TFormMain::UsableArea() const {
  const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
  return rect().marginsRemoved(m);
}

// Turns the crop mode into equal left/right and top/bottom margins, then fits the message layer,
// version label and guide to the remaining area.
void TFormMain::ApplyScreenCrop() {
  if (!layout()) return;
  const int mode = FSettings ? FSettings->CropMode() : 0;
  const TCropPad pad = CropPadding(mode, width(), height());
  const int h = static_cast<int>(pad.Horz), v = static_cast<int>(pad.Vert);
  layout()->setContentsMargins(h, v, h, v);
  const QRect area = UsableArea();
  if (FMsg) {
    FMsg->setGeometry(area);
    if (FMsg->isVisible()) FMsg->LayoutMessage(area.width(), area.height());
  }
  if (FVersion) {
    FVersion->adjustSize();
    // QRect right and bottom are inclusive, hence the +1; the label sits 6 px in from the right
    // edge and 2 px up from the bottom.
    FVersion->move(area.right() + 1 - FVersion->width() - 6,
                   area.bottom() + 1 - FVersion->height() - 2);
    FVersion->raise();
  }
  if (FGuide) {
    FGuide->Place(area);
    if (FGuide->isVisible()) FGuide->raise();
  }
  // Raised last so the message stays above the version label and the guide.
  if (FMsg) FMsg->raise();
  UpdateScreenInfo();
}

void TFormMain::UpdateScreenInfo() {
  if (!FSettings) return;
  const QRect area = UsableArea();
  // Skipped while the usable area has no width or height.
  if (area.width() <= 0 || area.height() <= 0) return;
  FSettings->SetScreenInfo(ScreenInfoText(area.width(), area.height(), devicePixelRatioF()));
}

// Shows a save error kept from start-up once and clears it, then opens the first-run captain form
// when FFirstRun is set.
void TFormMain::CaptainStartUp() {
  if (!FStartSaveError.empty()) {
    ShowInfo(QStringLiteral("⚠ Profil neuložen"),
             QStringLiteral("Profil kapitána se nepodařilo uložit:\n%1").arg(Q(FStartSaveError)), 0,
             mkWarning);
    FStartSaveError.clear();
  }
  if (FFirstRun) ShowCaptainScreen(cmFirstRun);
}

}  // namespace kel
