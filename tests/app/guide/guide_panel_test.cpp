// The guide panel's arithmetic: a step's texts and buttons, anchor keys, the panel's height,
// position and layout, the dim bands, the drag arrow, the hand and the nudge bubble.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "app/guide/guide_panel.h"

namespace kel {
namespace {

void ExpectBox(const TGuideBox& AGot, const TGuideBox& AWant) {
  EXPECT_NEAR(AGot.X, AWant.X, 1e-9);
  EXPECT_NEAR(AGot.Y, AWant.Y, 1e-9);
  EXPECT_NEAR(AGot.W, AWant.W, 1e-9);
  EXPECT_NEAR(AGot.H, AWant.H, 1e-9);
}

void ExpectPt(const TGuidePt& AGot, double AX, double AY) {
  EXPECT_NEAR(AGot.X, AX, 1e-9);
  EXPECT_NEAR(AGot.Y, AY, 1e-9);
}

// A small language table: shared texts and a few steps' own overrides.
std::string FakeText(std::string_view AKey) {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"guide.name", "Fešák"},        {"guide.step", "%d / %d"},
      {"guide.next", "Dál"},          {"guide.done", "Hotovo"},
      {"guide.skip", "Přeskočit"},    {"guide.wait", "Čekám"},
      {"guide.t.own.next", "Jasně"},  {"guide.t.own.skip", "Ne"},
      {"guide.t.noskip.skip", "-"},   {"guide.t.hand.do", "Klepni sem"},
      {"guide.t.a.title", "Titulek"},
  };
  const auto it = table.find(AKey);
  return it == table.end() ? std::string(AKey) : it->second;
}

TEST(GuidePanel, StepTextsAndButtons) {
  const std::vector<TGuideStep> tour = {
      MakeGuideStep("a", "none", gmInfo),
      MakeGuideStep("own", "none", gmInfo),
      MakeGuideStep("noskip", "none", gmInfo),
      MakeGuideStep("wait", "ship:1", gmAwait, "move"),
      MakeGuideStep("hand", "ship:1", gmAwait, "move"),
      MakeGuideStep("last", "none", gmInfo),
  };
  const std::vector<TGuideStep> one = {MakeGuideStep("a", "none", gmInfo)};
  const std::vector<TGuideStep> ownLast = {MakeGuideStep("a", "none", gmInfo),
                                           MakeGuideStep("own", "none", gmInfo)};
  struct Case {
    const char* what;
    const char* set;
    const std::vector<TGuideStep>* steps;
    int idx;
    bool clickThrough;
    const char* counter;
    const char* next;
    const char* skip;
    const char* wait;
    const char* hand;
    bool showNext, showSkip, showCounter, showWait, dimClicks;
  } cases[] = {
      {"first info step", "t", &tour, 0, false, "1 / 6", "Dál", "Přeskočit", "Čekám", "", true,
       true, true, false, true},
      {"own captions", "t", &tour, 1, false, "2 / 6", "Jasně", "Ne", "Čekám", "", true, true, true,
       false, true},
      {"skip hidden by \"-\"", "t", &tour, 2, false, "3 / 6", "Dál", "-", "Čekám", "", true, false,
       true, false, true},
      {"await step", "t", &tour, 3, false, "4 / 6", "Dál", "Přeskočit", "Čekám", "", false, false,
       false, true, false},
      {"await step with an instruction", "t", &tour, 4, false, "5 / 6", "Dál", "Přeskočit",
       "👉 Klepni sem", "Klepni sem", false, false, false, true, false},
      {"last step", "t", &tour, 5, false, "6 / 6", "Hotovo", "Přeskočit", "Čekám", "", true, true,
       true, false, true},
      {"last step with its own caption", "t", &ownLast, 1, false, "2 / 2", "Jasně", "Ne", "Čekám",
       "", true, true, true, false, true},
      {"one-step tour has no counter", "ask", &one, 0, false, "1 / 1", "Hotovo", "Přeskočit",
       "Čekám", "", true, true, false, false, true},
      {"battle lesson offers no skip", "battle", &tour, 0, false, "1 / 6", "Dál", "Přeskočit",
       "Čekám", "", true, false, true, false, true},
      {"settings tour lets clicks through", "settings", &tour, 0, true, "1 / 6", "Dál", "Přeskočit",
       "Čekám", "", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TGuideStepTexts t = GuideStepTexts(c.set, *c.steps, c.idx, c.clickThrough, FakeText);
    EXPECT_EQ(t.Name, "Fešák");
    EXPECT_EQ(t.Counter, c.counter);
    EXPECT_EQ(t.Next, c.next);
    EXPECT_EQ(t.Skip, c.skip);
    EXPECT_EQ(t.Wait, c.wait);
    EXPECT_EQ(t.Hand, c.hand);
    EXPECT_EQ(t.ShowNext, c.showNext);
    EXPECT_EQ(t.ShowSkip, c.showSkip);
    EXPECT_EQ(t.ShowCounter, c.showCounter);
    EXPECT_EQ(t.ShowWait, c.showWait);
    EXPECT_EQ(t.DimTakesClicks, c.dimClicks);
  }
  // Titles and texts come from the step's prefix; a missing one shows its key.
  const TGuideStepTexts t = GuideStepTexts("t", tour, 0, false, FakeText);
  EXPECT_EQ(t.Title, "Titulek");
  EXPECT_EQ(t.Text, "guide.t.a.text");
  // Outside the list nothing is shown.
  EXPECT_FALSE(GuideStepTexts("t", tour, 6, false, FakeText).ShowNext);
  EXPECT_FALSE(GuideStepTexts("t", tour, -1, false, FakeText).ShowWait);
}

TEST(GuidePanel, SplitsAnchors) {
  struct Case {
    const char* anchor;
    const char* proper;
    bool hasHand;
    const char* handHex;
    bool drag;
    const char* from;
    const char* to;
  } cases[] = {
      {"", "", false, "", false, "", ""},
      {"none", "none", false, "", false, "", ""},
      {"ship:2", "ship:2", false, "", false, "", ""},
      {"plan@12,13", "plan", true, "12,13", false, "", ""},
      {"hex:1,2@3,4@5,6", "hex:1,2", true, "3,4@5,6", false, "", ""},
      {"drag:9,12>8,11", "drag:9,12>8,11", false, "", true, "9,12", "8,11"},
      {"drag:9,12>8,11@7,7", "drag:9,12>8,11", true, "7,7", true, "9,12", "8,11"},
      {"drag:9,12", "drag:9,12", false, "", false, "", ""},
      {"drag:1,1>2,2>3,3", "drag:1,1>2,2>3,3", false, "", false, "", ""},
      {"drag:>8,11", "drag:>8,11", false, "", true, "", "8,11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    const TGuideAnchorParts p = SplitGuideAnchor(c.anchor);
    EXPECT_EQ(p.Proper, c.proper);
    EXPECT_EQ(p.HasHand, c.hasHand);
    EXPECT_EQ(p.HandHex, c.handHex);
    EXPECT_EQ(p.Drag, c.drag);
    EXPECT_EQ(p.DragFrom, c.from);
    EXPECT_EQ(p.DragTo, c.to);
  }
  EXPECT_TRUE(GuideSpotRound("ship:2"));
  EXPECT_TRUE(GuideSpotRound("hex:13,16"));
  EXPECT_FALSE(GuideSpotRound("ships:all"));
  EXPECT_FALSE(GuideSpotRound("ctl:endturn"));
}

TEST(GuidePanel, HeightFollowsTheTextWithinLimits) {
  struct Case {
    const char* what;
    double width, textH;
    bool check;
    double want;
    double measuredAt;  // the text width the text was wrapped to; -1 when not measured
  } cases[] = {
      {"one line", 800, 20, false, 124, 688},
      {"a few lines", 800, 60, false, 158, 688},
      {"with the check line", 800, 60, true, 190, 688},
      {"long text stops at 260", 800, 500, false, 260, 688},
      {"narrowest with text", 172, 20, false, 124, 60},
      {"too narrow for text", 171, 20, false, 200, -1},
      {"too narrow, check line or not", 100, 20, true, 200, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double at = -1;
    const double h = GuidePanelHeight(c.width, c.check, [&](double AW) {
      at = AW;
      return c.textH;
    });
    EXPECT_DOUBLE_EQ(h, c.want);
    EXPECT_DOUBLE_EQ(at, c.measuredAt);
  }
}

TEST(GuidePanel, TopModeForSpotsInTheBottomBandAndBottomControls) {
  // An 800 x 600 overlay, inset 8, panel 150: the band runs from y 434 to 592.
  struct Case {
    const char* what;
    bool hasSpot;
    TGuideBox spot;
    const char* anchor;
    bool top;
  } cases[] = {
      {"spot high up", true, {100, 100, 50, 50}, "ship:1", false},
      {"spot in the band", true, {100, 500, 50, 50}, "ship:1", true},
      {"spot reaching into the band", true, {100, 400, 50, 40}, "hex:1,1", true},
      {"spot ending where the band starts", true, {100, 384, 50, 50}, "hex:1,1", false},
      {"spot in the inset below the band", true, {100, 592, 50, 8}, "area:1,1", false},
      {"end-turn button up high", true, {700, 10, 60, 40}, "ctl:endturn", true},
      {"next-ship button", true, {700, 10, 60, 40}, "ctl:nextship", true},
      {"end-turn button not visible", false, {}, "ctl:endturn", false},
      {"nothing resolved", false, {100, 500, 50, 50}, "ship:1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GuideTopMode(c.hasSpot, c.spot, c.anchor, 800, 600, 8, 150), c.top);
  }
}

TEST(GuidePanel, LayoutAtTheBottomAndAtTheTop) {
  TGuideLayoutIn in;
  in.W = 800;
  in.H = 600;
  in.PanelH = 150;
  in.Inset = 20;
  in.Skip = true;
  in.NextChars = 5;  // n = 8.5 * 5 + 26 = 68.5, raised to 92
  TGuideLayout l = GuideLayout(in);
  const double p = 746, e = 106;
  ExpectBox(l.Panel, {46, 430, p, 150});
  ExpectBox(l.Medal, {4, 496, 84, 84});
  ExpectBox(l.Plate, {12, 566, 68, 22});
  ExpectBox(l.Close, {p - 40, 6, 32, 32});
  ExpectBox(l.Title, {46, 10, p - 92, 28});
  ExpectBox(l.Text, {46, 42, p - 58, e - 4 - 42});
  ExpectBox(l.Next, {p - 12 - 92, e, 92, 34});
  ExpectBox(l.Skip, {46, e, 100, 34});
  ExpectBox(l.Counter, {152, e, p - 12 - 92 - 6 - 152, 34});
  ExpectBox(l.Wait, {46, e, p - 58, 34});

  // At the top the portrait sits at the panel's top-left; the check line takes a row.
  in.Top = true;
  in.Check = true;
  in.Skip = false;
  in.NextChars = 40;  // 366, cut to 150
  l = GuideLayout(in);
  ExpectBox(l.Panel, {46, 56, p, 150});
  ExpectBox(l.Medal, {4, 56, 84, 84});
  ExpectBox(l.Plate, {12, 126, 68, 22});
  ExpectBox(l.Check, {46, e - 30, p - 58, 26});
  ExpectBox(l.Text, {46, 42, p - 58, e - 32 - 42});
  ExpectBox(l.Next, {p - 12 - 150, e, 150, 34});
  ExpectBox(l.Counter, {46, e, p - 12 - 150 - 6 - 46, 34});

  // A phone: Skip and a long Next leave no room between them, so the counter moves into the
  // title row left of the close button, and the title gives way.
  in.W = 360;
  in.Skip = true;
  in.NextChars = 12;  // 128
  l = GuideLayout(in);
  ExpectBox(l.Counter, {306 - 86, 10, 42, 28});
  // Its top place covers the top bar: the board below is short enough already.
  EXPECT_DOUBLE_EQ(l.Panel.Y, 8);
  ExpectBox(l.Title, {46, 10, 306 - 92 - 46, 28});
  // A question has no counter: its title keeps the whole row.
  in.Counter = false;
  l = GuideLayout(in);
  ExpectBox(l.Title, {46, 10, 306 - 92, 28});
  in.Counter = true;
  // A short Next ("Dál ›") leaves the counter its 44 between the buttons.
  in.NextChars = 5;
  l = GuideLayout(in);
  ExpectBox(l.Counter, {152, e, 44, 34});
  ExpectBox(l.Title, {46, 10, 306 - 92, 28});

  // A window too low for the panel keeps its top on screen.
  in.Top = false;
  in.W = 200;
  in.H = 150;
  l = GuideLayout(in);
  EXPECT_DOUBLE_EQ(l.Panel.Y, 8);
}

TEST(GuidePanel, DimBandsLeaveTheGrownSpotClear) {
  // Spot 100..150 x 200..260, grown to 92..158 x 192..268.
  std::vector<TGuideBox> b = GuideDimBands(800, 600, {100, 200, 50, 60});
  ASSERT_EQ(b.size(), 4u);
  ExpectBox(b[0], {0, 0, 800, 192});
  ExpectBox(b[1], {0, 268, 800, 332});
  ExpectBox(b[2], {0, 192, 92, 76});
  ExpectBox(b[3], {158, 192, 642, 76});

  // In the top-left corner the bands above and left vanish; the others are clipped.
  b = GuideDimBands(800, 600, {2, 3, 50, 60});
  ASSERT_EQ(b.size(), 2u);
  ExpectBox(b[0], {0, 71, 800, 529});
  ExpectBox(b[1], {60, 0, 740, 71});

  // A spot on fractional pixels: the bands meet on whole pixels, no seam between them.
  b = GuideDimBands(800, 600, {100.4, 200.6, 50, 60});
  ASSERT_EQ(b.size(), 4u);
  ExpectBox(b[0], {0, 0, 800, 193});
  ExpectBox(b[1], {0, 269, 800, 331});
  ExpectBox(b[2], {0, 193, 92, 76});
  ExpectBox(b[3], {158, 193, 642, 76});

  // A spot bigger than the layer leaves nothing to dim.
  EXPECT_TRUE(GuideDimBands(800, 600, {-10, -10, 900, 700}).empty());
}

TEST(GuidePanel, ArrowRingShaftAndHead) {
  // Pulse 0: the ring is 0.9 of the radius.
  TGuideArrowShape s = GuideArrowShape({100, 100}, {200, 100}, 20, 0);
  EXPECT_DOUBLE_EQ(s.Ring, 18);
  ASSERT_TRUE(s.Shaft);
  ExpectPt(s.From, 118, 100);
  ExpectPt(s.End, 190, 100);
  ExpectPt(s.Head1, 176, 108.4);
  ExpectPt(s.Head2, 176, 91.6);

  // Straight down, at the pulse's top.
  s = GuideArrowShape({0, 0}, {0, 100}, 10, std::numbers::pi / 2);
  EXPECT_NEAR(s.Ring, 10.5, 1e-9);
  ExpectPt(s.From, 0, 10.5);
  ExpectPt(s.End, 0, 95);
  ExpectPt(s.Head1, -8.4, 81);
  ExpectPt(s.Head2, 8.4, 81);

  // Neighbouring hexes on a phone: the head shrinks to 0.3 of the distance.
  s = GuideArrowShape({0, 0}, {30, 0}, 10, 0);
  ExpectPt(s.End, 25, 0);
  ExpectPt(s.Head1, 16, 5.4);
  ExpectPt(s.Head2, 16, -5.4);

  // Both ends (almost) on one point: only the ring.
  EXPECT_FALSE(GuideArrowShape({5, 5}, {5.5, 5.5}, 10, 0).Shaft);
}

TEST(GuidePanel, HandAboveOrBelowItsTarget) {
  TGuideHandIn base;
  base.LayerW = 800;
  base.LayerH = 600;
  base.PanelTop = 430;
  base.PanelBottom = 580;
  base.TextW = 72;  // box 100 wide

  struct Case {
    const char* what;
    TGuideHandIn in;
    bool above;
    TGuidePt p;
    TGuideBox glyph, box;
  };
  std::vector<Case> cases;
  {
    // Target low enough: the hand points down at its upper quarter.
    TGuideHandIn in = base;
    in.Target = {300, 200, 80, 80};
    cases.push_back(
        {"target low enough", in, true, {340, 220}, {310, 170, 60, 44}, {290, 134, 100, 32}});
  }
  {
    // Near the top: below it, pointing up at its lower quarter.
    TGuideHandIn in = base;
    in.Target = {300, 40, 80, 80};
    in.Bob = 5;
    cases.push_back(
        {"target near the top", in, false, {340, 100}, {310, 111, 60, 44}, {290, 159, 100, 32}});
  }
  {
    // A phone's await step: no box (the panel repeats it), so the hand fits above a target
    // only 50 below the top band; an info step there keeps its box and goes below.
    TGuideHandIn in = base;
    in.LayerW = 360;
    in.Target = {150, 100, 40, 40};
    in.Repeated = true;
    cases.push_back({"phone await step", in, true, {170, 110}, {140, 60, 60, 44}, {0, 0, 0, 0}});
    in.Repeated = false;
    cases.push_back(
        {"phone info step", in, false, {170, 130}, {140, 136, 60, 44}, {120, 184, 100, 32}});
  }
  {
    // A spot over half the layer: pointed at from just above its top edge.
    TGuideHandIn in = base;
    in.Target = {100, 150, 400, 300};
    cases.push_back(
        {"spot over the fleet", in, true, {300, 150}, {270, 100, 60, 44}, {250, 64, 100, 32}});
  }
  {
    // Panel at the top: the hand must stay below the panel's bottom.
    TGuideHandIn in = base;
    in.Top = true;
    in.PanelTop = 56;
    in.PanelBottom = 206;
    in.Target = {300, 250, 80, 80};
    cases.push_back(
        {"under a top panel", in, false, {340, 310}, {310, 316, 60, 44}, {290, 364, 100, 32}});
  }
  {
    // Along an arrow, halfway, with room below before the bottom panel.
    TGuideHandIn in = base;
    in.Arrow = true;
    in.A = {100, 200};
    in.B = {200, 200};
    in.HandT = 0.5;
    in.Target = {80, 180, 140, 40};
    cases.push_back(
        {"halfway along an arrow", in, false, {150, 200}, {120, 206, 60, 44}, {100, 254, 100, 32}});
    // Up an arrow: the hand bobs at B, its box waits under the arrow's lower end.
    in.A = {100, 260};
    in.B = {60, 200};
    in.HandT = 1;
    in.Bob = 5;
    cases.push_back({"up an arrow", in, false, {60, 200}, {30, 211, 60, 44}, {30, 314, 100, 32}});
  }
  {
    // Past the end the hand rests at B. Room below for the hand but not its box: no box.
    TGuideHandIn in = base;
    in.Arrow = true;
    in.A = {60, 350};
    in.B = {20, 350};
    in.HandT = 1.2;
    in.Target = {0, 330, 80, 40};
    cases.push_back(
        {"arrow near the panel", in, false, {20, 350}, {-10, 356, 60, 44}, {0, 0, 0, 0}});
    // No room even for the hand: it points down from above, still on the arrow, and its box
    // is kept 12 from the left edge.
    in.A = {60, 380};
    in.B = {20, 380};
    in.Target = {0, 360, 80, 40};
    cases.push_back(
        {"arrow on the panel", in, true, {20, 380}, {-10, 330, 60, 44}, {12, 294, 100, 32}});
  }
  {
    // A long instruction is cut to the layer less 24 and kept 12 from the right edge.
    TGuideHandIn in = base;
    in.TextW = 2000;
    in.Target = {700, 200, 80, 80};
    cases.push_back(
        {"long instruction", in, true, {740, 220}, {710, 170, 60, 44}, {12, 134, 776, 32}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TGuideHand h = GuideHandPlace(c.in);
    EXPECT_EQ(h.Above, c.above);
    ExpectPt(h.P, c.p.X, c.p.Y);
    ExpectBox(h.Glyph, c.glyph);
    ExpectBox(h.Box, c.box);
  }
}

TEST(GuidePanel, NudgeBubbleBesideThePanel) {
  ExpectBox(GuideNudgeBox(100, 700, false, 430, 580), {572, 390, 128, 32});
  ExpectBox(GuideNudgeBox(100, 700, true, 56, 206), {572, 214, 128, 32});
}

}  // namespace
}  // namespace kel
