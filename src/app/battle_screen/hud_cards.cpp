/*
 * Paints the battle HUD's cards with QPainter: the ship card with its trait panel, the report card
 * and the hover card, all through the shared DrawCard. The texts come from hud.cpp. The size
 * functions use the same line wrapping and height rules as drawing, so layout can place cards
 * before they are painted. Drawing the ship and report cards stores their final rectangles in
 * THudState for HudHitAt. Ship card sizing and drawing first refresh the card's cached text from
 * the current selection.
 */
#include "app/battle_screen/hud_cards.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/battle_screen/battle_feedback.h"
#include "app/board/assets.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {

constexpr TColor kCardFill = 0xEB0B132B;
constexpr TColor kCardLine = 0xFF38BDF8;
constexpr TColor kCardText = 0xFFE2E8F0;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

void CardBox(QPainter& p, const QRectF& r) {
  p.setPen(QPen(Col(kCardLine), 1));
  p.setBrush(Col(kCardFill));
  // The half-pixel inset keeps the 1-pixel border on whole pixels.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

std::vector<std::string> CardLines(const QString& ABody, double AWidth, bool ACollapsed,
                                   int AFont) {
  // A folded card wraps no lines, so its height is the header alone.
  if (ACollapsed) return {};
  const QFontMetricsF fm(SizedFont(AFont, false));
  // The 16 matches the 8-point padding on each side that DrawCard uses for rows.
  return WrapCardText(ABody.toStdString(), AWidth - 16, [&](std::string_view s) {
    return fm.horizontalAdvance(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
  });
}

double LinesHeight(size_t ALines, int AFont, int AHdrH) {
  // The line pitch is the font size times 1.45, rounded. For font 12 the pitch is 17, and three
  // lines under a 24 header give 24 + 51 + 8 = 83.
  const double l = std::round(AFont * 1.45);
  // The 8 is 4 above and 4 below the rows. A card with no lines has no body at all.
  return AHdrH + (ALines == 0 ? 0 : static_cast<double>(ALines) * l + 8);
}

int CardFont(const TBattleScreenState& AB) {
  // The card font never goes below 6.
  return std::max(6, AB.FHudFont);
}

double ShipCardWidth(QSizeF ABoard) {
  // At most 240, or 55 % of a narrower board: a 300-wide board gives 165.
  return std::min(240.0, 0.55 * ABoard.width());
}

double ReportCardWidth(QSizeF ABoard) {
  return std::min(360.0, ABoard.width() - 12);
}

// The trait panel under an open ship card: its rows' height and its own.
double TraitRowHeight(int AFont) {
  // Font 12 gives rows of round(20.4) = 20; three traits give a panel of 3 × 24 + 4 = 76.
  return std::round(AFont * 1.7);
}
double TraitPanelHeight(size_t ATraits, int AFont) {
  return static_cast<double>(ATraits) * (TraitRowHeight(AFont) + 4) + 4;
}

}  // namespace

double CardHeight(const QString& ABody, double AWidth, bool ACollapsed, int AFont, int AHdrH) {
  return LinesHeight(CardLines(ABody, AWidth, ACollapsed, AFont).size(), AFont, AHdrH);
}

QRectF DrawCard(QPainter& p, double AX, double AY, double AWidth, bool AAnchorBottom,
                const QString& ATitle, const QString& ABody, TColor ATitleColor, bool ACollapsed,
                bool AInfoButton, int AFont, int AHdrH) {
  const QFont font = SizedFont(AFont, false);
  const double l = std::round(AFont * 1.45);
  const std::vector<std::string> lines = CardLines(ABody, AWidth, ACollapsed, AFont);
  const double h = LinesHeight(lines.size(), AFont, AHdrH);
  // With bottom anchoring, AY is the card's lower edge and the card grows upward.
  const QRectF r(AX, AAnchorBottom ? AY - h : AY, AWidth, h);

  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  CardBox(p, r);

  const double markW = 22;
  // The title leaves room for the fold mark, and for the info circle too when it is shown.
  const double titleRight = r.right() - (AInfoButton ? 2 * markW : markW);
  const QRectF titleBox(r.left() + 8, r.top(), std::max(0.0, titleRight - r.left() - 8), AHdrH);
  const QFont bold = SizedFont(AFont, true);
  p.setFont(bold);
  p.setPen(Col(ATitleColor));
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(bold).elidedText(ATitle, Qt::ElideRight, titleBox.width()));

  p.setFont(font);
  p.setPen(Col(0xFF94A3B8));
  p.drawText(QRectF(r.right() - markW, r.top(), markW, AHdrH), Qt::AlignCenter,
             ACollapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
  if (AInfoButton) {
    // The circled "i" drawn, not typed: not every font has the glyph.
    const QPointF c(r.right() - 1.5 * markW, r.top() + AHdrH / 2.0);
    // The circle sits in the second 22-wide slot from the right, the strip HudHitAt treats as the
    // info press.
    const double rad = std::min(8.0, AHdrH * 0.32);
    p.setPen(QPen(Col(kCardLine), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, rad, rad);
    p.setFont(SizedFont(rad * 1.4, true));
    p.drawText(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), Qt::AlignCenter,
               QStringLiteral("i"));
  }

  if (!lines.empty()) {
    // The separator and rows are drawn only for an open card that has lines.
    p.setPen(QPen(Col(0xFF1E3A5F), 1));
    p.drawLine(QPointF(r.left() + 1, r.top() + AHdrH), QPointF(r.right() - 1, r.top() + AHdrH));
    p.setPen(Col(kCardText));
    p.setFont(font);
    for (size_t i = 0; i < lines.size(); ++i) {
      const QRectF row(r.left() + 8, r.top() + AHdrH + 4 + static_cast<double>(i) * l,
                       r.width() - 16, l);
      p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, Q(lines[i]));
    }
  }
  p.restore();
  return r;
}

void UpdateShipCard(THudState& AHud, const TBattleScreenState& AB) {
  // The selected ship wins; without a selection the inspected ship is shown.
  const TShipCard c = ShipCardFor(AB, AB.FSelected >= 0 ? AB.FSelected : AB.FInspectedUnitIdx);
  AHud.FShipCardTitle = c.Title;
  AHud.FShipCardBody = c.Body;
  AHud.FShipCardColor = c.Color;
  AHud.FShipCardUnit = c.Unit;
}

TCardSize ShipCardSize(THudState& AHud, const TBattleScreenState& AB, QSizeF ABoard) {
  // Refreshes the cached card first so the measured text matches what DrawShipCard will paint.
  UpdateShipCard(AHud, AB);
  const int font = CardFont(AB);
  const double w = ShipCardWidth(ABoard);
  // Width, open height and header height. The fold state is ignored, so this is the card's
  // unfolded size.
  TCardSize c{w, CardHeight(Q(AHud.FShipCardBody), w, false, font, AHud.FHudHdrH),
              static_cast<double>(AHud.FHudHdrH)};
  if (AHud.FShipCardUnit >= 0) {
    const size_t traits =
        ShipTraits(AB.FState.Units[static_cast<size_t>(AHud.FShipCardUnit)].TypeId).size();
    // The trait panel sits 2 below the card, so its height and that gap are added.
    if (traits > 0) c.H += 2 + TraitPanelHeight(traits, font);
  }
  return c;
}

TCardSize ReportCardSize(const THudState& AHud, const TBattleScreenState& AB,
                         const std::string& AStatus, QSizeF ABoard) {
  const double w = ReportCardWidth(ABoard);
  return {w,
          CardHeight(Q(ReportCardBody(AB, AHud, AStatus)), w, false, CardFont(AB), AHud.FHudHdrH),
          static_cast<double>(AHud.FHudHdrH)};
}

void DrawShipCard(QPainter& p, THudState& AHud, const TBattleScreenState& AB, QSizeF ABoard,
                  const TCardSpot* ASpot) {
  UpdateShipCard(AHud, AB);
  const int font = CardFont(AB);
  const double w = ShipCardWidth(ABoard);
  // A given spot overrides both position and fold state; otherwise the card is drawn at (6,6) with
  // the stored fold state.
  const bool folded = ASpot ? ASpot->Folded : AHud.FShipCardCollapsed;
  const QPointF at = ASpot ? ASpot->Rect.topLeft() : QPointF(6, 6);
  QRectF r = DrawCard(p, at.x(), at.y(), w, false, Q(AHud.FShipCardTitle), Q(AHud.FShipCardBody),
                      AHud.FShipCardColor, folded, AHud.FShipCardUnit >= 0, font, AHud.FHudHdrH);
  // The trait panel shows only on an open card that shows a ship.
  if (!folded && AHud.FShipCardUnit >= 0) {
    const TUnit& u = AB.FState.Units[static_cast<size_t>(AHud.FShipCardUnit)];
    const std::vector<TShipTrait> traits = ShipTraits(u.TypeId);
    if (!traits.empty()) {
      const double t = TraitRowHeight(font);
      const QRectF panel(r.left(), r.bottom() + 2, w, TraitPanelHeight(traits.size(), font));
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      CardBox(p, panel);
      p.setFont(SizedFont(font, false));
      const QFontMetricsF fm(p.font());
      for (size_t i = 0; i < traits.size(); ++i) {
        const double top = panel.top() + 4 + static_cast<double>(i) * (t + 4);
        const QPointF icon(panel.left() + t / 2 + 8, top + t / 2);
        // Traits without a resource get no icon but keep the icon's space, so their text stays
        // aligned.
        if (!traits[i].Res.empty())
          TKelAssetManager::DrawFxFmx(p, Q(traits[i].Res), icon, t, 0, 1.0);
        const double tx = icon.x() + t / 2 + 6;
        const QRectF box(tx, top, std::max(0.0, panel.right() - 8 - tx), t);
        p.setPen(Col(kCardText));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(Q(traits[i].Short), Qt::ElideRight, box.width()));
      }
      p.restore();
      // The stored rect covers card and panel together for hit-testing.
      r = r.united(panel);
    }
  }
  AHud.FShipCardRect = r;
}

void DrawReportCard(QPainter& p, THudState& AHud, const TBattleScreenState& AB,
                    const std::string& AStatus, QSizeF ABoard, const TCardSpot* ASpot) {
  // The report card is anchored by its lower edge, 6 above the board's bottom by default.
  const QPointF at = ASpot ? ASpot->Rect.bottomLeft() : QPointF(6, ABoard.height() - 6);
  AHud.FLogCardRect =
      DrawCard(p, at.x(), at.y(), ReportCardWidth(ABoard), true, Q(ReportCardTitle(AB)),
               Q(ReportCardBody(AB, AHud, AStatus)), ReportCardTitleColor(AB),
               ASpot ? ASpot->Folded : AHud.FLogCardCollapsed, false, CardFont(AB), AHud.FHudHdrH);
}

void DrawHoverCard(QPainter& p, const TBattleScreenState& AB, const QPointF& AShip, QSizeF ABoard) {
  const THoverCard c = HoverCardFor(AB, AB.FHoverHex);
  if (!c.Show) return;
  const double w = std::min(300.0, ABoard.width() - 12);
  // Right of the ship when there is room, else left of it; kept inside the board.
  double x = AShip.x() + 28;
  // Example: a ship at x 500 on a 700-wide board with w 300 gives 528. Since 828 > 694, the card
  // moves left to x = 172.
  if (x + w > ABoard.width() - 6) x = AShip.x() - 28 - w;
  x = std::clamp(x, 6.0, std::max(6.0, ABoard.width() - 6 - w));
  // The top is kept between 6 and 160 above the board's bottom.
  const double y = std::clamp(AShip.y() - 20, 6.0, std::max(6.0, ABoard.height() - 160));
  // The header height is fixed at 24 here. The hover card's rect is not stored, so presses never
  // hit it.
  DrawCard(p, x, y, w, false, Q(c.Title), Q(c.Body), c.Color, false, false,
           std::max(6, AB.FHudFont), 24);
}

}  // namespace kel
