// Which of the guide's tours starts when: the welcome at the menu, the questions that chain
// it into the settings tour and the training, and the gate before the first real battle.
#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QStackedWidget>

#include "app/board/gfx_helper.h"
#include "app/guide/guide_keys.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/screens/captain_frame.h"
#include "app/screens/captains_frame.h"
#include "app/screens/menu_frame.h"
#include "app/screens/settings_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/message_frame.h"
#include "rules/format.h"

namespace kel {

namespace {

// The part of AW on screen in global coordinates, clipped by its ancestors (a row scrolled
// out of its list shows nothing); empty unless AW is visible with all parents and wider
// than 0.
QRect ShownGlobalRect(const QWidget* AW) {
  if (!AW || !AW->isVisible() || AW->width() <= 0) return {};
  QRect r(AW->mapToGlobal(QPoint(0, 0)), AW->size());
  for (const QWidget* p = AW->parentWidget(); p && !r.isEmpty(); p = p->parentWidget()) {
    r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    if (p->isWindow()) break;
  }
  return r;
}

bool MenuShowing(const TFormMain& W) {
  return W.UIMode() == 0 && W.CurrentPage() == pgMenu && W.Menu()->isVisible();
}

// The captain screen, the captain list or the settings cover the menu.
bool CaptainScreensShowing(const TFormMain& W) {
  return W.CaptainFrame()->isVisible() || W.CaptainsFrame()->isVisible() ||
         W.SettingsFrame()->isVisible();
}

}  // namespace

void TFormMain::CreateGuide() {
  FGuide = new TGuideOverlay(this);
  // The parrot's portrait, cropped to the face by the overlay.
  FGuide->SetMedalBitmap(QPixmap::fromImage(FGfx->LoadBmpRes(QStringLiteral("FACE_PIRATE_05"))));
  FGuide->OnResolveAnchor = [this](const std::string& AKey, QRectF& ARect) {
    return GuideAnchorRect(AKey, ARect);
  };
  FGuide->OnFocus = [this](const std::string& AKey) { GuideFocus(AKey); };
  FGuide->OnFinished = [this](bool ACompleted) { GuideFinished(ACompleted); };
}

bool TFormMain::MenuAnchorRect(const std::string& AKey, QRectF& ARect) {
  ARect = QRectF();
  if (!FGuide) return false;
  const TGuideKey key = ReadGuideKey(AKey);
  QWidget* c = nullptr;
  if (key.Kind == gkSet) {
    if (!FSettings->isVisible()) return false;
    const int page = FSettings->Page();
    c = FSettings->GuideRow(key.Name);
    if (!c) return false;
    // A page just switched has its rows placed by the pending layout requests.
    if (FSettings->Page() != page)
      for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The row ends above the guide's panel, with a little air.
    const double panelTop = FGuide->BottomPanelTop() - 12;
    const QPoint limit = FGuide->mapTo(FSettings->window(), QPoint(0, static_cast<int>(panelTop)));
    FSettings->GuideScrollTo(c, limit.y());
  } else if (key.Kind == gkTile) {
    if (!MenuShowing(*this)) return false;
    c = FMenu->TileControl(key.A);
  } else {
    return false;
  }
  const QRect shown = ShownGlobalRect(c);
  if (shown.isEmpty()) return false;
  ARect = QRectF(QPointF(FGuide->mapFromGlobal(shown.topLeft())), QSizeF(shown.size()));
  return true;
}

void TFormMain::WelcomeCheck() {
  const TPlayerProfile* p = FProfiles.GetActive();
  TWelcomeSituation s;
  s.HasCaptain = p != nullptr;
  if (p) {
    s.CaptainId = p->Id;
    s.Flags = p->PrefGuide;
  }
  s.MenuShowing = MenuShowing(*this);
  s.GuideRunning = FGuide->Active();
  s.MessageShown = FMsg->IsOpen();
  s.CaptainScreensShowing = CaptainScreensShowing(*this);
  s.WelcomedId = FWelcomeDone;
  if (!WelcomeShows(s)) return;
  FWelcomeDone = p->Id;
  // The start-up timing is logged for the first welcome only.
  if (FStartMs >= 0) {
    AddLog(Fmt("Start: Fešák za %d ms", static_cast<long long>(FClock.elapsed() - FStartMs)));
    FStartMs = -1;
  }
  StartWelcome();
}

void TFormMain::StartWelcome() {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p) return;
  FGuide->Start("welcome", WelcomeTourSteps(), 8);
  FGuide->ShowCheck(true, GuideIsOff(p->PrefGuide));
}

void TFormMain::GuideFinished(bool ACompleted) {
  const std::string set = FGuide->SetKey();
  const bool closed = FGuide->Closed();
  // A ship lesson left early must not keep its ship's reach on the board.
  if (set == "ships" && FBattle.FGuideShowUnit >= 0) {
    FBattle.FGuideShowUnit = -1;
    Repaint();
  }
  if (set != "ask") {
    if (set == "settings" && closed) FWelcomeChain = 0;
    if (set == "welcome") {
      if (TPlayerProfile* p = FProfiles.GetActive()) {
        p->PrefGuide = FlagsAfterWelcome(p->PrefGuide, FGuide->Checked());
        SaveProfiles();
      }
      if (!closed && !FGuideSolo)
        RunAfter(
            [this] {
              // Only where the welcome left the captain: not over a battle begun meanwhile.
              if (MenuShowing(*this) && !FGuide->Active()) AskSettingsTour();
            },
            200);
      FGuideSolo = false;
    }
    return;
  }
  const int kind = FAskKind;
  FAskKind = 0;
  if (closed) {
    if (kind == 3) {
      TProc then = std::move(FGateThen);
      FGateThen = nullptr;
      RunAfter(
          [this, then] {
            // The player closed the question: the battle starts and the gate asks again
            // next time.
            FGatePassing = true;
            if (then) then();
            FGatePassing = false;
          },
          150);
    }
    return;
  }
  RunAfter(
      [this, kind, ACompleted] {
        switch (kind) {
          case 1:
            if (ACompleted)
              OpenWelcomeSettings();
            else
              AskTraining();
            break;
          case 2:
            if (ACompleted) {
              StartTraining();
            } else if (MenuShowing(*this) && !FGuide->Active()) {
              // Where the trainings wait: the campaign tile.
              FGuide->Start("ask", {MakeGuideStep("later", "tile:4", gmInfo)}, 8);
            }
            break;
          case 3: {
            TProc then = std::move(FGateThen);
            FGateThen = nullptr;
            if (ACompleted) {
              // The training takes the board; the setup or campaign screen goes with it.
              StartTraining();
              break;
            }
            if (TPlayerProfile* p = FProfiles.GetActive()) {
              p->PrefGuide = FlagsAfterGateDeclined(p->PrefGuide);
              SaveProfiles();
            }
            FGatePassing = true;
            if (then) then();
            FGatePassing = false;
            break;
          }
          default:
            break;
        }
      },
      150);
}

void TFormMain::AskSettingsTour() {
  FAskKind = 1;
  FGuide->Start("ask", QuestionSteps("settings"), 8);
}

void TFormMain::OpenWelcomeSettings() {
  FWelcomeChain = 1;
  FSettingsFromBattle = false;
  FSettingsFromCaptain = false;
  ShowSettings();
  RunAfter(
      [this] {
        if (FSettings->isVisible()) FGuide->Start("settings", SettingsTourSteps(), 8);
      },
      250);
}

void TFormMain::AskTraining() {
  if (!MenuShowing(*this) || FGuide->Active()) return;
  FAskKind = 2;
  FGuide->Start("ask", QuestionSteps("training"), 8);
}

bool TFormMain::TrainingGate(TProc AThen) {
  if (FGatePassing) return false;
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!TrainingGateHolds(p != nullptr, p ? p->PrefGuide : 0, FGuide->Active())) return false;
  FGateThen = std::move(AThen);
  FAskKind = 3;
  FGuide->Start("ask", QuestionSteps("gate"), 8);
  return true;
}

}  // namespace kel
