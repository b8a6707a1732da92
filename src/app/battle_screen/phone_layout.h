// The battle screen on a small or tall window: whether the cards start folded, where the
// two cards go so they leave the selected ship and its targets in sight, and how the side
// banner's name line fits its label. Calculators without widgets, so tables can try every
// window size.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <string>
#include <vector>

#include "app/battle_screen/battle_state.h"

namespace kel {

// A portrait window, or one too narrow for open cards beside the board: the cards start
// folded, since there the board is the game.
bool CardsStartFolded(double AWindowW, double AWindowH);

// A card's size open and folded (its header only).
struct TCardSize {
  double W = 0;
  double H = 0;
  double FoldedH = 0;
};

struct TCardSpot {
  QRectF Rect;
  bool Folded = false;
};

struct TCardSpots {
  TCardSpot Ship;
  TCardSpot Report;
};

// The ship card keeps to the top corners, the report card to the bottom ones (or the top
// under the ship card). Each takes the first place, open if the player left it open, else
// folded, that covers none of the discs (a centre and radius each: the selected ship, its
// targets, the end of its route) and not the other card; with no such place it shows
// folded in its usual corner.
TCardSpots PlaceCards(QSizeF ABoard, TCardSize AShip, bool AShipFolded, TCardSize AReport,
                      bool AReportFolded, const std::vector<QPointF>& AAvoid, double ARadius);

// What the cards must leave in sight: the selected ship, its targets, the end of its route
// and the locked target; without a selection the inspected ship.
std::vector<THexCoord> CardAvoidHexes(const TBattleScreenState& AB);

// The banner's name line for a label AWidth wide: whole at the label's size, else smaller
// down to AMinSize, else without the leading "Kapitán " (the avatar says it), else cut with
// "…". AMeasure gives a text's width at a font size.
struct TFittedLine {
  std::string Text;
  double Size = 0;
};
TFittedLine FitBannerLine(const std::string& ALine, double AWidth, double ASize, double AMinSize,
                          const std::function<double(const std::string&, double)>& AMeasure);

}  // namespace kel
