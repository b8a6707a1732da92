// The guide overlay's arithmetic without Qt: which texts and buttons a step shows, how an
// anchor key splits, the panel's height and layout, where the panel stands, the bands of the
// dim layer, the drag arrow, the pointing hand and the nudge bubble. Lengths are points in
// the overlay's coordinates.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/guide/guide_steps.h"

namespace kel {

struct TGuidePt {
  double X = 0, Y = 0;
};

struct TGuideBox {
  double X = 0, Y = 0, W = 0, H = 0;
  double Right() const { return X + W; }
  double Bottom() const { return Y + H; }
  bool Empty() const { return W <= 0 || H <= 0; }
  bool operator==(const TGuideBox&) const = default;
};

// Both boxes overlap in an area, not just along an edge.
bool GuideBoxesOverlap(const TGuideBox& A, const TGuideBox& B);

// What the panel shows for a step. AText is the language table (a key is present when it
// gives back something other than the key).
struct TGuideStepTexts {
  std::string Name, Counter, Title, Text, Next, Skip, Wait;
  std::string Hand;  // the hand's instruction; empty: no hand
  bool ShowNext = false, ShowSkip = false, ShowCounter = false, ShowWait = false;
  bool DimTakesClicks = false;
};
using TGuideTextFunc = std::function<std::string(std::string_view)>;
TGuideStepTexts GuideStepTexts(std::string_view ASetKey, const std::vector<TGuideStep>& ASteps,
                               int AIdx, bool AClickThrough, const TGuideTextFunc& AText);

// An anchor as the overlay reads it: an "@" suffix names the hex the hand points at, a
// "drag:A>B" form two hexes with an arrow between them.
struct TGuideAnchorParts {
  std::string Proper;   // the anchor before the first "@"
  std::string HandHex;  // "col,row" after the first "@"; empty without one
  bool HasHand = false;
  bool Drag = false;  // Proper begins with "drag:" and splits into exactly two hexes
  std::string DragFrom, DragTo;
};
TGuideAnchorParts SplitGuideAnchor(std::string_view AAnchor);

// True when the spotlight is drawn as an ellipse ("ship:" and "hex:" keys).
bool GuideSpotRound(std::string_view AProper);

// The panel's height: text height at the text width (overlay width - 112) plus the frame,
// the check line's row when shown, limited to 124..260; 200 when the overlay is too narrow
// for text. AMeasure gives the text's height wrapped to a width.
double GuidePanelHeight(double AOverlayW, bool ACheck,
                        const std::function<double(double)>& AMeasure);

// The panel stands at the top when the spotlight lies in the band of the bottom panel or
// the anchor is a control right under it.
bool GuideTopMode(bool AHasSpot, const TGuideBox& ASpot, std::string_view AProper, double AOverlayW,
                  double AOverlayH, double AInset, double APanelH);

struct TGuideLayoutIn {
  double W = 0, H = 0;  // the overlay
  double PanelH = 0, Inset = 8;
  bool Top = false;
  bool Check = false;   // the check line shows
  bool Skip = false;    // the Skip button shows
  bool Counter = true;  // the step counter shows
  int NextChars = 0;    // characters of the Next caption
};
// Panel, medal and name plate in the overlay's coordinates; the rest relative to the panel.
struct TGuideLayout {
  TGuideBox Panel, Medal, Plate;
  TGuideBox Close, Title, Check, Text, Next, Skip, Counter, Wait;
  bool operator==(const TGuideLayout&) const = default;
};
TGuideLayout GuideLayout(const TGuideLayoutIn& AIn);
// The panel's top in its top place: under the top bar, but over it on a phone, where the
// board between the panel and the bottom bars is short.
double GuideTopPanelY(double AOverlayW);

// The dim layer round a spotlight: above, below, left and right of ASpot grown by 8,
// clipped to the layer; empty bands are left out.
std::vector<TGuideBox> GuideDimBands(double AW, double AH, const TGuideBox& ASpot);

// The drag arrow at pulse phase APulse: a ring round A, and (when A and B are more than 1
// apart) a shaft towards B ending short of it and a head of two strokes.
struct TGuideArrowShape {
  double Ring = 0;
  bool Shaft = false;
  TGuidePt From, End, Head1, Head2;
};
TGuideArrowShape GuideArrowShape(TGuidePt A, TGuidePt B, double ARadius, double APulse);

// The pointing hand: above its target pointing down, or below pointing up, and the
// instruction box beside it.
struct TGuideHandIn {
  bool Arrow = false;
  TGuidePt A, B;  // the arrow
  double HandT = 0;
  TGuideBox Target;
  double LayerW = 0, LayerH = 0;
  bool Top = false;
  double PanelTop = 0, PanelBottom = 0;  // the panel in the overlay's coordinates
  double Bob = 0;
  double TextW = 0;
  bool Repeated =
      false;  // the panel repeats the instruction (an await step)  // the instruction's own width
};
struct TGuideHand {
  TGuidePt P;  // the point pointed at
  bool Above = false;
  TGuideBox Glyph, Box;  // Box empty: the hand goes without its instruction
};
TGuideHand GuideHandPlace(const TGuideHandIn& AIn);

// The "tap Next" bubble: right edge in line with the Next button, above the bottom panel or
// below the top one. ANextRight is in the overlay's coordinates.
TGuideBox GuideNudgeBox(double ATextW, double ANextRight, bool ATop, double APanelTop,
                        double APanelBottom);

}  // namespace kel
