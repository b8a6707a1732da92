// The battle HUD's texts and rules: turn and objective labels, wind and AP, the side
// banner, which bar buttons may be pressed, the ship card, the report card and its short
// form, ship traits and the captain's bonus. Pure functions of the battle state, so the
// bars and the painted cards only show what these decide.
#pragma once

#include <QRectF>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/battle_screen/battle_state.h"
#include "rules/catalog.h"

namespace kel {

// One trait of a ship type: icon resource (empty for none), card text, sentence.
struct TShipTrait {
  std::string Res;
  std::string Short;
  std::string Long;
};

// What the HUD remembers between updates and paints.
struct THudState {
  std::string FObjectiveText;
  bool FObjClickTarget = false;  // the next objective tap zooms to the hex (else the ship)
  std::string FApText = "AP —";
  std::string FReportShort;
  std::string FReportFor;  // the status text FReportShort belongs to
  std::string FShipCardTitle = "Loď: nevybrána";
  std::string FShipCardBody = "Klikni na loď pro detail";
  TColor FShipCardColor = 0xFF94A3B8;
  int FShipCardUnit = -1;
  bool FShipCardCollapsed = false;
  bool FLogCardCollapsed = false;
  QRectF FShipCardRect;
  QRectF FLogCardRect;
  int FHudHdrH = 24;
  Byte FSideShown = 0;
  std::string FSideAvatarRes;
};

// Traits of a ship type: "Bez děl" first for a type without cannon, then one per ability.
std::vector<TShipTrait> ShipTraits(int ATypeId);
std::vector<TShipTrait> ShipTraits(const TUnitType& AType);
// "Vlastnost: " / "Vlastnosti: " + the sentences joined with " · "; empty without traits.
std::string TraitsText(int ATypeId);
// What the captain's bonus of a level (0..5) gives, "bez bonusu" for none (kept with the
// end-of-battle rules, battle/game_over.cpp).
std::string CaptainBonusText(int ALevel);
// (Wins + network wins) div 3, at most 5.
int CaptainLevelOf(int AWins, int ANetWins);
// A long report cut to its first telling piece, without coordinates and bracket notes.
std::string ShortenReport(const std::string& AText);

// The turn label: "TAH %d" or "TAH %d/%d", then " · " + the tag; Alert (red, bold) near the
// round cap for the side that must reach the objective.
struct TTurnLabel {
  std::string Text;
  bool Alert = false;
};
TTurnLabel TurnLabel(const TSimState& AState, Byte ALocalSide, const std::string& ATag);
// The tag: hotseat the active player's name, network "Tvůj tah"/"Soupeř", against the
// computer "Piráti" on side 2's turn.
std::string TurnTag(const TBattleScreenState& AB, const std::string& AP1Name);
// Player names in hotseat: side 1 the captain, side 2 the second player ("Hráč 2").
std::string HotseatName(const TBattleScreenState& AB, Byte ASide, const std::string& AP1Name);

std::string ObjectiveLabelText(const TSimState& AState, Byte ALocalSide, bool ADetailed);
// The note of an objective tap (below its title "🎯 Cíl mise").
std::string ObjectiveInfoText(const TSimState& AState, Byte ALocalSide,
                              const std::string& AObjectiveText);
// Where an objective tap zooms: the guarded ship (alive) and the target hex; either may be
// missing (off the board).
struct TObjectiveFocus {
  THexCoord Ship{-1, -1};
  THexCoord Hex{-1, -1};
};
TObjectiveFocus ObjectiveFocus(const TSimState& AState);

std::string ApText(const TBattleScreenState& AB);
std::string WindText(const TSimState& AState, bool ADetailed);

// "Další loď (%d/%d)": ships of the active side that can still act with AP / its live ships.
std::string NextShipCaption(const TSimState& AState);

// Which bar buttons show and may be pressed.
struct THudButtons {
  bool MyTurn = false;
  bool ShipButtons = false;  // ⟲ ⟳ × Loď ukončit
  bool NextEnd = false;      // Další loď, Konec tahu
  bool Surrender = false;
  bool TakeOverVisible = false;  // "Převzít flotilu", the action row otherwise hidden
  bool FleetVisible = false;
  bool FleetEnabled = false;
  bool FleetLit = false;    // fleet mode armed or running
  bool NetVisible = false;  // turn clock and emoji button
};
THudButtons HudButtons(const TBattleScreenState& AB);

// The banner of the active side: avatar resource, name line and state line.
struct TSideBanner {
  Byte Side = 1;
  std::string Avatar;
  std::string Name;
  std::string State;
  TColor Color = 0;
};
struct TBannerPeople {
  std::string CaptainName;
  int CaptainAvatar = 0;
  std::string NetOppName;
  std::string NetOppAvatar;
  bool WaitingForNet = false;
};
TSideBanner SideBanner(const TBattleScreenState& AB, const TBannerPeople& APeople);
// Level face "FACE_AI_n" of a computer level (clamped to 1..5).
std::string LevelAvatar(int ALevel);

// The ship card of a ship index (an invalid or sunk one gives the empty card).
struct TShipCard {
  std::string Title;
  std::string Body;
  TColor Color = 0xFF94A3B8;
  int Unit = -1;
};
TShipCard ShipCardFor(const TBattleScreenState& AB, int AIndex);

// The report card's title and body for the status line as it stands.
std::string ReportCardTitle(const TBattleScreenState& AB);
TColor ReportCardTitleColor(const TBattleScreenState& AB);
std::string ReportCardBody(const TBattleScreenState& AB, const THudState& AHud,
                           const std::string& AStatus);

// Card body lines: "\r" dropped, split at "\n", words added while AMeasure stays within
// AWidth; at most AMaxLines.
std::vector<std::string> WrapCardText(const std::string& ABody, double AWidth,
                                      const std::function<double(std::string_view)>& AMeasure,
                                      int AMaxLines = 8);

// The bottom bar's two rows of 44 at width W (used from 200 points on).
struct TBottomBarGeometry {
  QRectF Avatar, RotRight, RotLeft, WindAP, Side;
  QRectF Surrender, Cancel, Wait, Next, EndTurn, TakeOver;
};
TBottomBarGeometry BottomBarLayout(double AWidth);
inline constexpr double BottomBarHeight = 106;

// Where a press on the board landed on the cards.
enum THudHit {
  hhNone = 0,     // not on a card
  hhSwallow = 1,  // on a card body: nothing happens
  hhShipToggle = 2,
  hhShipInfo = 3,  // the ⓘ of the ship card
  hhLogToggle = 4,
};
THudHit HudHitAt(const THudState& AHud, double AX, double AY);

}  // namespace kel
