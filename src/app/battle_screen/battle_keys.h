// The battle screen's keys: which command a key press means, and the help's lines about
// them. Escape and the platform's Back key go through the window's back chain instead.
#pragma once

#include <string>
#include <vector>

namespace kel {

enum TBattleKey {
  bkNone,
  bkEndTurn,    // Enter: as the "Konec tahu" button, with its questions
  bkNextShip,   // N or Tab
  bkConfirm,    // Space: sails or fires the plan that waits for its second click
  bkTurnLeft,   // Q
  bkTurnRight,  // E
  bkFleet,      // F: the fleet command
  bkZoomIn,     // + (also =)
  bkZoomOut,    // -
  bkPanLeft,
  bkPanRight,
  bkPanUp,
  bkPanDown,
};

// AKey is a Qt::Key value; keys held with Ctrl, Alt or Meta (AModified) mean nothing here.
TBattleKey BattleKeyFor(int AKey, bool AModified);

// The help's section on the keys, one "key — what it does" per line.
std::vector<std::string> BattleKeyHelp();

}  // namespace kel
