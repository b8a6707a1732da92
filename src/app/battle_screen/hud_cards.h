// The two HUD cards painted over the board: the ship card (top left, with the trait panel
// of its type) and the report card (bottom left). Each remembers where it was drawn, so a
// press can be matched against it (HudHitAt).
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <string>

#include "app/battle_screen/hud.h"
#include "app/battle_screen/phone_layout.h"

class QPainter;

namespace kel {

// One card: header of AHdrH with the title, the collapse mark and optionally the ⓘ; the
// body wrapped below it unless collapsed. Anchored to the bottom it grows upward from AY.
QRectF DrawCard(QPainter& ACanvas, double AX, double AY, double AWidth, bool AAnchorBottom,
                const QString& ATitle, const QString& ABody, TColor ATitleColor, bool ACollapsed,
                bool AInfoButton, int AFont, int AHdrH);

// Height of a card's header and wrapped body, as DrawCard draws it.
double CardHeight(const QString& ABody, double AWidth, bool ACollapsed, int AFont, int AHdrH);

// The cards' sizes open and folded (the ship card with its trait panel); the ship card's
// fields are brought up to date first.
TCardSize ShipCardSize(THudState& AHud, const TBattleScreenState& AB, QSizeF ABoard);
TCardSize ReportCardSize(const THudState& AHud, const TBattleScreenState& AB,
                         const std::string& AStatus, QSizeF ABoard);

// The ship card of the selected (else the inspected) ship; sets the card fields and
// FShipCardRect. At ASpot (folded as it says) when given, else top left as the player left it.
void DrawShipCard(QPainter& ACanvas, THudState& AHud, const TBattleScreenState& AB, QSizeF ABoard,
                  const TCardSpot* ASpot = nullptr);
// The report card for the status line as it stands; sets FLogCardRect. At ASpot when given,
// else bottom left.
void DrawReportCard(QPainter& ACanvas, THudState& AHud, const TBattleScreenState& AB,
                    const std::string& AStatus, QSizeF ABoard, const TCardSpot* ASpot = nullptr);

// The card of the ship under the pointer (HoverCardFor), beside it and inside the board.
void DrawHoverCard(QPainter& ACanvas, const TBattleScreenState& AB, const QPointF& AShip,
                   QSizeF ABoard);

// The ship card fields for the selected ship, else the inspected one.
void UpdateShipCard(THudState& AHud, const TBattleScreenState& AB);

}  // namespace kel
