// The two HUD cards painted over the board: the ship card (top left, with the trait panel
// of its type) and the report card (bottom left). Each remembers where it was drawn, so a
// press can be matched against it (HudHitAt).
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <string>

#include "app/battle_screen/hud.h"

class QPainter;

namespace kel {

// One card: header of AHdrH with the title, the collapse mark and optionally the ⓘ; the
// body wrapped below it unless collapsed. Anchored to the bottom it grows upward from AY.
QRectF DrawCard(QPainter& ACanvas, double AX, double AY, double AWidth, bool AAnchorBottom,
                const QString& ATitle, const QString& ABody, TColor ATitleColor, bool ACollapsed,
                bool AInfoButton, int AFont, int AHdrH);

// The ship card of the selected (else the inspected) ship; sets the card fields and
// FShipCardRect.
void DrawShipCard(QPainter& ACanvas, THudState& AHud, const TBattleScreenState& AB, QSizeF ABoard);
// The report card for the status line as it stands; sets FLogCardRect.
void DrawReportCard(QPainter& ACanvas, THudState& AHud, const TBattleScreenState& AB,
                    const std::string& AStatus, QSizeF ABoard);

// The card of the ship under the pointer (HoverCardFor), beside it and inside the board.
void DrawHoverCard(QPainter& ACanvas, const TBattleScreenState& AB, const QPointF& AShip,
                   QSizeF ABoard);

// The ship card fields for the selected ship, else the inspected one.
void UpdateShipCard(THudState& AHud, const TBattleScreenState& AB);

}  // namespace kel
