/*
 * Turns a Qt key press into one of the battle screen's commands and gives the help's lines about
 * those keys.
 */
#include "app/battle_screen/battle_keys.h"

#include <Qt>

namespace kel {

// The modifier test comes first, so Ctrl+Q, Alt+Enter and the like yield bkNone whatever the key.
TBattleKey BattleKeyFor(int AKey, bool AModified) {
  if (AModified) return bkNone;
  switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return bkEndTurn;
    case Qt::Key_N:
    case Qt::Key_Tab:
      return bkNextShip;
    case Qt::Key_Space:
      return bkConfirm;
    case Qt::Key_Q:
      return bkTurnLeft;
    case Qt::Key_E:
      return bkTurnRight;
    case Qt::Key_F:
      return bkFleet;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return bkZoomIn;
    case Qt::Key_Minus:
      return bkZoomOut;
    case Qt::Key_Left:
      return bkPanLeft;
    case Qt::Key_Right:
      return bkPanRight;
    case Qt::Key_Up:
      return bkPanUp;
    case Qt::Key_Down:
      return bkPanDown;
    default:
      return bkNone;
  }
}

// Esc is listed here, but BattleKeyFor returns bkNone for it.
std::vector<std::string> BattleKeyHelp() {
  return {
      "Enter — konec tahu (se stejnými otázkami jako tlačítko)",
      "N nebo Tab — další loď",
      "Mezerník — provést naplánovanou plavbu nebo salvu",
      "Q / E — otočit loď vlevo / vpravo",
      "F — rozkaz celé flotile",
      "+ / − — přiblížit / oddálit",
      "Šipky — posunout mapu",
      "Esc — zrušit výběr, podruhé odejít do menu",
  };
}

}  // namespace kel
