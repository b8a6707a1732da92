// The battle HUD on the window: builds and wires the bars, refreshes them from the battle,
// paints the cards over the board and handles taps on the cards, the banner and the
// objective.
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/battle_end.h"
#include "app/battle_screen/hud_cards.h"
#include "app/battle_screen/phone_layout.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app/shell/widgets.h"
#include "rules/catalog.h"
#include "rules/format.h"

namespace kel {

namespace {

// Converts a std::string to QString with QString::fromStdString, which reads it as UTF-8, so the
// rules' texts can go straight into widgets.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// Creates the top bar, the status line and the bottom bar on APage, connects each button to its
// window handler, and installs the board's HUD paint and press hooks. It must run before UpdateHud
// or UpdateSideBanner, which both return early while the bars are null.
void TFormMain::BuildBattleBars(QWidget* APage) {
  FTopBar = new TBattleTopBar(APage);
  connect(FTopBar->Menu(), &QAbstractButton::clicked, this, [this] { BattleMenuClick(); });
  connect(FTopBar->Help(), &QAbstractButton::clicked, this, [this] { btnHelpClick(); });
  connect(FTopBar->Log(), &QAbstractButton::clicked, this, [this] { LogTopClick(); });
  connect(FTopBar->Fleet(), &QAbstractButton::clicked, this, [this] { FleetTopClick(); });
  // The objective widget reports presses through its OnClick callback rather than through a Qt
  // clicked signal.
  FTopBar->Objective()->OnClick = [this] { ObjectiveClick(); };

  // FGameBar stacks the status line directly above the bottom bar, with no margins and no spacing.
  FGameBar = new QWidget(APage);
  auto* col = new QVBoxLayout(FGameBar);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  FStatus = new QLabel(FGameBar);
  FStatus->setFont(SizedFont(12, false));
  FStatus->setStyleSheet(QStringLiteral("color: #CBD5E1; background: #0B1628; padding: 3px 8px;"));
  FStatus->setWordWrap(true);
  FStatus->setTextFormat(Qt::PlainText);  // it may carry a peer's name
  // Ignored horizontally so a long status wraps to the bar's width instead of widening the layout.
  // The 24 px minimum keeps one line of room even when the status is empty.
  FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FStatus->setMinimumHeight(24);
  FBottomBar = new TBattleBottomBar(FGameBar);
  col->addWidget(FStatus);
  col->addWidget(FBottomBar);

  // Each bottom-bar button is paired with its handler and connected in the loop below. The two
  // rotate buttons share btnRotateClick, with directions -1 and +1.
  const std::pair<QAbstractButton*, std::function<void()>> presses[] = {
      {FBottomBar->RotLeft(), [this] { btnRotateClick(-1); }},
      {FBottomBar->RotRight(), [this] { btnRotateClick(1); }},
      {FBottomBar->Wait(), [this] { btnWaitClick(); }},
      {FBottomBar->Cancel(), [this] { btnCancelClick(); }},
      {FBottomBar->Next(), [this] { NextShipClick(); }},
      {FBottomBar->EndTurn(), [this] { btnEndTurnClick(); }},
      {FBottomBar->Surrender(), [this] { SurrenderBattle(); }},
      {FBottomBar->TakeOver(), [this] { btnAIVsAIClick(); }},
  };
  for (const auto& [button, press] : presses)
    connect(button, &QAbstractButton::clicked, this, press);
  FBottomBar->OnBannerClick = [this] { SideAvatarClick(); };

  // Runs on each board repaint. Both card sizes are measured first; ShipCardSize also refreshes
  // the ship card's fields. PlaceCards then chooses spots clear of the screen points of
  // CardAvoidHexes. Only then are the cards drawn, so each draw records the rect that HudHitTest
  // later matches presses against.
  FBoard->OnPaintHud = [this](QPainter& p, QSizeF ASize) {
    // The cards step aside (or fold) rather than cover the ship being commanded.
    const std::string status = Status().toStdString();
    const TBoardCamera& cam = FBoard->Camera();
    std::vector<QPointF> avoid;
    for (const THexCoord& h : CardAvoidHexes(FBattle)) {
      const TPt c = cam.HexToScreen(h);
      avoid.emplace_back(c.X, c.Y);
    }
    const TCardSpots spots = PlaceCards(
        ASize, ShipCardSize(FHud, FBattle, ASize), FHud.FShipCardCollapsed,
        ReportCardSize(FHud, FBattle, status, ASize), FHud.FLogCardCollapsed, avoid, cam.Radius());
    DrawShipCard(p, FHud, FBattle, ASize, &spots.Ship);
    DrawReportCard(p, FHud, FBattle, status, ASize, &spots.Report);
    // The hover card is skipped while an animation runs or when the pointer hex is off the board.
    // It is drawn after both cards, so it paints over them.
    if (FBattle.FHoverHex.OnBoard() && !FBattle.FAnimating) {
      const TPt c = FBoard->Camera().HexToScreen(FBattle.FHoverHex);
      DrawHoverCard(p, FBattle, QPointF(c.X, c.Y), ASize);
    }
  };
  // The board's press hook returns HudHitTest's answer, which is true when the press landed on the
  // HUD.
  FBoard->OnHudPress = [this](QPointF APt) { return HudHitTest(APt.x(), APt.y()); };
  FHud.FHudHdrH = 24;
}

// Refreshes the bars and the HUD texts from FBattle. FApText must be set before UpdateSideBanner,
// which puts it under the wind text in the banner. FObjectiveText is kept so that ObjectiveClick
// can reuse it.
void TFormMain::UpdateHud() {
  if (!FTopBar || !FBottomBar) return;
  const TBattleScreenState& b = FBattle;
  const TSimState& st = b.FState;
  FTopBar->SetTurn(TurnLabel(st, b.FLocalSide, TurnTag(b, FProfiles.CurrentName())));
  FHud.FObjectiveText = ObjectiveLabelText(st, b.FLocalSide, b.FDetailedReport);
  FTopBar->SetObjective(Q(FHud.FObjectiveText));
  FHud.FApText = ApText(b);
  UpdateSideBanner();
  UpdateShipCard(FHud, b);
}

// Builds the banner's people from the active profile and the network peer. It stores the side and
// avatar the banner shows, because SideAvatarClick reads FSideShown. It then sets the bottom
// buttons and the fleet button. When the net section is hidden, the clock is cleared with -1.
void TFormMain::UpdateSideBanner() {
  if (!FTopBar || !FBottomBar) return;
  const TBattleScreenState& b = FBattle;
  TBannerPeople people;
  people.CaptainName = FProfiles.CurrentName();
  if (const TPlayerProfile* p = FProfiles.GetActive()) people.CaptainAvatar = p->AvatarIdx;
  people.NetOppName = FNetRemoteName;
  people.NetOppAvatar = FNetRemoteAvatar;
  people.WaitingForNet = FNetWaiting;
  const TSideBanner banner = SideBanner(b, people);
  FHud.FSideShown = banner.Side;
  FHud.FSideAvatarRes = banner.Avatar;
  FBottomBar->SetBanner(banner, Q(WindText(b.FState, b.FDetailedReport) + "\n" + FHud.FApText));

  const THudButtons buttons = HudButtons(b);
  FBottomBar->SetButtons(buttons, Q(NextShipCaption(b.FState)));
  THudButton* fleet = FTopBar->Fleet();
  fleet->setVisible(buttons.FleetVisible);
  fleet->setEnabled(buttons.FleetEnabled);
  fleet->SetFillOverride(buttons.FleetLit ? 0xFFB45309 : 0);
  FTopBar->Emoji()->setVisible(buttons.NetVisible);
  if (!buttons.NetVisible) FTopBar->SetClock(-1, false);
}

// Matches a press at (AX, AY) against the rects recorded by the last paint. hhNone lets the press
// through by returning false, and hhSwallow takes it with no effect. The toggles and the info
// button act, then repaint the board so a fold shows at once.
bool TFormMain::HudHitTest(double AX, double AY) {
  switch (HudHitAt(FHud, AX, AY)) {
    case hhNone:
      return false;
    case hhSwallow:
      return true;
    case hhShipToggle:
      FHud.FShipCardCollapsed = !FHud.FShipCardCollapsed;
      break;
    case hhLogToggle:
      FHud.FLogCardCollapsed = !FHud.FLogCardCollapsed;
      break;
    // The unit index is copied now, so the deferred call opens the codex of the ship the card
    // showed at the moment of the press.
    case hhShipInfo: {
      // After the press: the codex must not take the press that opened it.
      const int i = FHud.FShipCardUnit;
      RunAfter([this, i] { ShowShipCodex(i); }, 0);
      break;
    }
  }
  if (FBoard) FBoard->update();
  return true;
}

// Shows who commands the side in the banner, falling back to the active player when FSideShown is
// 0. The cases are tried in order: hotseat; any side played by the AI (all of AI vs AI, or the
// non-local side outside a net game); the local captain; and otherwise the network opponent.
void TFormMain::SideAvatarClick() {
  const TBattleScreenState& b = FBattle;
  const Byte side = FHud.FSideShown ? FHud.FSideShown : b.FState.ActivePlayer;
  if (b.FHotseat) {
    ShowInfo(QStringLiteral("⚓ ") + Q(HotseatName(b, side, FProfiles.CurrentName())),
             side == 1 ? QStringLiteral("Královská flotila · hotseat")
                       : QStringLiteral("Pirátská flotila · hotseat"),
             4, mkInfo);
    return;
  }
  if (b.FAIvsAI || (side != b.FLocalSide && !b.FNetGame)) {
    // In AI vs AI, side 1 uses the royal profile; every other AI case uses FAIProfile.
    const TAILevelProfile& p = side == 1 && b.FAIvsAI ? b.FAIProfileRoyal : b.FAIProfile;
    ShowInfo(QStringLiteral("🤖 ") + Q(p.NameShortCZ),
             Q(Fmt("ELO %d", p.AIElo) + "\n" + p.DescriptionCZ), 5, mkInfo);
    return;
  }
  if (side == b.FLocalSide) {
    const TPlayerProfile* p = FProfiles.GetActive();
    // Without an active profile, the card shows 0 wins, 0 losses and an ELO of 1200.
    const int wins = p ? p->Wins : 0, losses = p ? p->Losses : 0;
    const int level = CaptainLevelOf(p);
    ShowInfo(QStringLiteral("⚓ Kapitán ") + Q(FProfiles.CurrentName()),
             Q(Fmt("ELO %d · výhry %d · prohry %d", p ? p->Elo : 1200, wins, losses) + "\n" +
               Fmt("Úroveň %d: %s", level, CaptainBonusText(level))),
             5, mkInfo);
    return;
  }
  // The network opponent, by the name it gave (plain text).
  ShowInfo(QStringLiteral("⚓ Soupeř ") + Q(FNetRemoteName),
           Q(std::string("Síťová hra po WiFi · bez ELO") + "\n" +
             (b.FBonusesOn ? "Bitva s bonusy kapitánů" : "Bitva bez bonusů")),
           5, mkInfo);
}

// Shows the objective text, then zooms the board to the objective's focus. When both a ship and a
// hex are on the board, successive clicks alternate between them. With FObjClickTarget false the
// click goes to the ship, then the flag flips so the next click goes to the hex.
void TFormMain::ObjectiveClick() {
  const TSimState& st = FBattle.FState;
  ShowInfo(QStringLiteral("🎯 Cíl mise"),
           Q(ObjectiveInfoText(st, FBattle.FLocalSide, FHud.FObjectiveText)), 5, mkInfo);
  const TObjectiveFocus f = ObjectiveFocus(st);
  const bool ship = f.Ship.OnBoard(), hex = f.Hex.OnBoard();
  if (!ship && !hex) return;
  THexCoord target = ship ? f.Ship : f.Hex;
  if (ship && hex) {
    target = FHud.FObjClickTarget ? f.Hex : f.Ship;
    FHud.FObjClickTarget = !FHud.FObjClickTarget;
  }
  TBoardCamera& cam = FBoard->Camera();
  // The camera is laid out first, so the scale limits read next come from the board's current
  // size.
  FBoard->LayoutCamera(FBoard->size());
  // A chosen zoom level above 0 is mapped into the camera's scale range. Otherwise the current
  // scale is kept and only the view moves.
  const float scale =
      FBattle.FZoomSelLevel > 0
          ? ZoomLevelToScale(FBattle.FZoomSelLevel, cam.MinBoardScale(), cam.MaxBoardScale())
          : cam.Scale();
  FBoard->ZoomToHex(target, scale, true);
}

}  // namespace kel
