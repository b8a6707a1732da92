// The guide's decisions around the tours and trainings: the captain's guide flags, when the
// welcome and the training gate show, which hexes a lesson lets the player click, and the
// battle training's extra pirate. Plain calculators without Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/types.h"

namespace kel {

// Bits of a captain's guide flags.
enum : int {
  gfWelcomeDone = 1,   // the welcome tour has been finished once
  gfTrainingWon = 2,   // the battle training has been won
  gfGuideOff = 4,      // the guide is switched off
  gfGateDeclined = 8,  // the training was declined at the gate
};

inline bool GuideIsOff(int AFlags) {
  return (AFlags & gfGuideOff) != 0;
}
// The welcome finished: welcomed, and switched off exactly when its check box is ticked.
inline int FlagsAfterWelcome(int AFlags, bool AOffTicked) {
  return (AOffTicked ? AFlags | gfGuideOff : AFlags & ~gfGuideOff) | gfWelcomeDone;
}
inline int FlagsAfterGateDeclined(int AFlags) {
  return AFlags | gfGateDeclined;
}
inline int FlagsAfterTrainingWon(int AFlags) {
  return AFlags | gfTrainingWon;
}

// What the menu knows when it considers the welcome.
struct TWelcomeSituation {
  bool HasCaptain = false;
  std::string CaptainId;
  int Flags = 0;
  bool MenuShowing = false;
  bool GuideRunning = false;
  bool MessageShown = false;
  bool CaptainScreensShowing = false;  // the captain screen, the captain list or the settings
  std::string WelcomedId;              // the captain welcomed since start-up
};
// Once per captain per run, while the guide is on and nothing else is in the way.
bool WelcomeShows(const TWelcomeSituation& AS);

// Whether the gate holds a battle start back to offer the training first.
inline bool TrainingGateHolds(bool AHasCaptain, int AFlags, bool AGuideRunning) {
  return AHasCaptain && (AFlags & (gfTrainingWon | gfGateDeclined)) == 0 && !AGuideRunning;
}

// Whether a board click on AHex is taken. ALesson: the battle lesson runs; APending: the
// guide waits for its own animation; AAllow: the step's allow text ("" any hex, "none" no
// hex, otherwise a key list naming the allowed hexes).
bool LessonAllowsHex(bool ALesson, bool APending, std::string_view AAllow, const TSimState& AState,
                     int ASelected, const std::vector<THexCoord>& ARoute, const THexCoord& AHex);

// The battle lesson's drag step: a waypoint may be held only at that step while the guide
// is not waiting, and only an inner one may move, onto the hex the step shows.
// The frigate's planned hex and the waypoint the step drags onto LessonDragHex.
inline constexpr THexCoord LessonPlanHex{9, 11};
inline constexpr THexCoord LessonDragFrom{9, 12};
inline constexpr THexCoord LessonDragHex{8, 11};
inline bool LessonHoldsWaypoint(bool ALesson, std::string_view AStep, bool APending) {
  return !ALesson || (AStep == "fr_drag" && !APending);
}
inline bool LessonMovesWaypoint(bool ALesson, int AIdx, size_t ARouteLen, const THexCoord& ATo) {
  return !ALesson ||
         (AIdx >= 1 && static_cast<size_t>(AIdx) + 1 < ARouteLen && ATo == LessonDragHex);
}

// The battle training's extra pirate.
inline constexpr THexCoord TrainingSpawnCentre{11, 9};
// The first preferred hex free of live ships and passable, else the first such hex at
// distance 1, 2, then 3 from the centre (columns, then rows within each); none when full.
std::optional<THexCoord> TrainingSpawnHex(const TSimState& AState);
// The sloop that joins on AHex.
TUnit TrainingPirate(const THexCoord& AHex);
// Adds the pirate when due (not joined yet, exactly three ships, a spawn hex): the log line,
// or empty when nothing happened. AJoined is set once it has joined.
std::string TrainingReinforce(TSimState& AState, bool& AJoined);

// The battle training's pirate (ship 2) sails 4 hexes a turn, so the lesson's steps fit.
void PrepareTrainingBattle(TSimState& AState);
// The ship training's live pirates start weakened (ShipTrainingHP).
void PrepareShipTraining(TSimState& AState);
// The ship training's end-turn warning: a live ship of ALocalSide could still fire, and a
// live enemy has one of its live ships within reach of its guns.
bool ShipTrainingWarns(const TSimState& AState, Byte ALocalSide);

// How far a lesson keeps its panel clear at the bottom: above the end-turn button when that
// lies well inside the guide (its top in the guide's coordinates), else a fixed band.
inline int LessonInset(bool AEndTurnVisible, int AEndTurnTop, int AGuideHeight) {
  return AEndTurnVisible && AEndTurnTop > 100 && AEndTurnTop < AGuideHeight
             ? AGuideHeight - AEndTurnTop + 6
             : 110;
}

// The ship training's enemies start at three quarters of their strength, rounded up.
inline int ShipTrainingHP(int AMaxHP) {
  return (AMaxHP * 3 + 3) / 4;
}

}  // namespace kel
