// The guide overlay as a player meets it: tours started, replaced and ended, awaited events,
// the panel's buttons and the close question, where the panel stands, which clicks the dim
// layer takes and which reach the window under it, and when nothing is dimmed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <map>

#include "app/guide/guide_overlay.h"
#include "app_fixture.h"
#include "rules/lang.h"

namespace kel {
namespace {

using testing::PumpUntil;

QString L(const char* AKey) {
  return QString::fromStdString(LangText(AKey));
}

// A window of 800 x 600 with a button filling it, and the overlay over it. Anchors resolve
// from a table the test fills.
class GuideOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = std::make_unique<QWidget>();
    Host->resize(800, 600);
    Below = new QPushButton(Host.get());
    Below->setGeometry(0, 0, 800, 600);
    QObject::connect(Below, &QPushButton::clicked, [this] { ++BelowClicks; });
    Guide = new TGuideOverlay(Host.get());
    Guide->Place(QRect(0, 0, 800, 600));
    Guide->OnResolveAnchor = [this](const std::string& AKey, QRectF& ARect) {
      const auto it = Anchors.find(AKey);
      if (it == Anchors.end()) return false;
      ARect = it->second;
      return true;
    };
    Guide->OnFocus = [this](const std::string& AKey) { Focused.push_back(AKey); };
    Guide->OnFinished = [this](bool ACompleted) { Finished.push_back(ACompleted); };
    Host->show();
    testing::Pump();
  }

  // A click where a player would click: the window decides which widget gets it.
  // The window routes a press to the topmost child there that takes clicks.
  void ClickAt(QPoint APos) {
    QWidget* w = Host->childAt(APos);
    if (!w) w = Host.get();
    const QPointF local = w->mapFrom(Host.get(), APos);
    const QPointF global = Host->mapToGlobal(QPointF(APos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    testing::Pump();
  }
  static void Wait(int AMs) {
    testing::PumpUntil([] { return false; }, AMs);
  }
  void ClickOn(QWidget* AWidget) {
    ASSERT_TRUE(AWidget->isVisible());
    ClickAt(AWidget->mapTo(Host.get(), AWidget->rect().center()));
  }

  static std::vector<TGuideStep> Tour(int AInfo, const char* ALastAwait = nullptr) {
    std::vector<TGuideStep> s;
    for (int i = 0; i < AInfo; ++i)
      s.push_back(MakeGuideStep("s" + std::to_string(i), "none", gmInfo));
    if (ALastAwait) s.push_back(MakeGuideStep("w", "none", gmAwait, ALastAwait));
    return s;
  }

  std::unique_ptr<QWidget> Host;
  QPushButton* Below = nullptr;
  TGuideOverlay* Guide = nullptr;
  int BelowClicks = 0;
  std::map<std::string, QRectF> Anchors;
  std::vector<std::string> Focused;
  std::vector<bool> Finished;
};

TEST_F(GuideOverlayTest, StartShowsTheFirstStepAndAnEmptyListChangesNothing) {
  Guide->Start("t", {}, 8);
  EXPECT_FALSE(Guide->Active());
  EXPECT_FALSE(Guide->isVisible());

  Anchors["ship:1"] = QRectF(300, 200, 60, 60);
  std::vector<TGuideStep> steps = Tour(2);
  steps[0].Anchor = "ship:1";
  steps[0].Allow = "unit:1";
  steps[0].Frame = "unit:1|hex:2,2";
  Guide->Start("t", steps, 8);
  ASSERT_TRUE(Guide->Active());
  EXPECT_TRUE(Guide->isVisible());
  EXPECT_TRUE(Guide->PanelWidget()->isVisible());
  EXPECT_EQ(Guide->SetKey(), "t");
  EXPECT_EQ(Guide->StepKey(), "s0");
  EXPECT_EQ(Guide->StepAllow(), "unit:1");
  EXPECT_EQ(Guide->StepFrame(), "unit:1|hex:2,2");
  EXPECT_EQ(Guide->TitleText(), "guide.t.s0.title");
  EXPECT_EQ(Guide->BodyText(), "guide.t.s0.text");
  EXPECT_EQ(Focused, std::vector<std::string>{"ship:1"});
  EXPECT_TRUE(Guide->HasSpot());
  EXPECT_EQ(Guide->Spot(), QRectF(300, 200, 60, 60));

  // An empty list leaves the running tour alone.
  Guide->Start("x", {}, 8);
  EXPECT_EQ(Guide->SetKey(), "t");
  EXPECT_EQ(Guide->StepKey(), "s0");

  // A new tour replaces it without telling the window the old one ended.
  Guide->NextClick();
  Guide->Start("u", Tour(1), 8);
  EXPECT_TRUE(Finished.empty());
  EXPECT_EQ(Guide->SetKey(), "u");
  EXPECT_EQ(Guide->Index(), 0);

  // Stopped, the step's fields read empty; a second Stop does nothing.
  Guide->Stop(false);
  Guide->Stop(true);
  EXPECT_EQ(Finished, std::vector<bool>{false});
  EXPECT_FALSE(Guide->isVisible());
  EXPECT_FALSE(Guide->PanelWidget()->isVisible());
  EXPECT_EQ(Guide->StepKey(), "");
  EXPECT_EQ(Guide->StepAllow(), "");
  EXPECT_EQ(Guide->SetKey(), "u");
}

TEST_F(GuideOverlayTest, AwaitedEventsAdvanceAfterAShortPause) {
  struct Case {
    const char* what;
    TGuideMode mode;
    const char* event;
    bool advances;
  } cases[] = {
      {"the awaited event in another case", gmAwait, "FIRE", true},
      {"the awaited event", gmAwait, "fire", true},
      {"another event", gmAwait, "move", false},
      {"an info step ignores events", gmInfo, "fire", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Guide->Start(
        "t", {MakeGuideStep("a", "none", c.mode, "fire"), MakeGuideStep("b", "none", gmInfo)}, 8);
    Guide->Notify(c.event);
    EXPECT_EQ(Guide->Pending(), c.advances);
    EXPECT_EQ(Guide->Index(), 0);
    if (c.advances) {
      // A second event while pending is ignored: one step, not two.
      Guide->Notify(c.event);
      EXPECT_TRUE(PumpUntil([&] { return !Guide->Pending(); }));
      EXPECT_EQ(Guide->Index(), 1);
      EXPECT_TRUE(Guide->Active());
    } else {
      Wait(450);
      EXPECT_EQ(Guide->Index(), 0);
    }
  }
  EXPECT_TRUE(Finished.empty());

  // The event of the last step ends the tour as completed.
  Guide->Start("t", Tour(1, "endturn"), 8);
  Guide->NextClick();
  Guide->Notify("endturn");
  EXPECT_TRUE(PumpUntil([&] { return !Guide->Active(); }));
  EXPECT_EQ(Finished, std::vector<bool>{true});
  EXPECT_FALSE(Guide->Pending());
}

TEST_F(GuideOverlayTest, AStopOrANewTourDuringThePauseOnlyClearsPending) {
  Guide->Start("t", Tour(0, "move"), 8);
  Guide->Notify("move");
  ASSERT_TRUE(Guide->Pending());
  Guide->Stop(false);
  EXPECT_TRUE(PumpUntil([&] { return !Guide->Pending(); }));
  EXPECT_EQ(Finished, std::vector<bool>{false});
  EXPECT_FALSE(Guide->Active());

  // A tour started meanwhile is not advanced by the old tour's event.
  Guide->Start("t", Tour(0, "move"), 8);
  Guide->Notify("move");
  Guide->Start(
      "u", {MakeGuideStep("a", "none", gmAwait, "fire"), MakeGuideStep("b", "none", gmInfo)}, 8);
  EXPECT_FALSE(Guide->Pending());
  Wait(450);
  EXPECT_EQ(Guide->Index(), 0);
  EXPECT_TRUE(Guide->Active());
}

TEST_F(GuideOverlayTest, NextSkipAndTheirCaptions) {
  Guide->Start("t", Tour(3), 8);
  EXPECT_EQ(Guide->NextCaption(), L("guide.next"));
  EXPECT_EQ(Guide->SkipCaption(), L("guide.skip"));
  EXPECT_EQ(Guide->CounterText(), "1 / 3");
  ClickOn(Guide->NextButton());
  EXPECT_EQ(Guide->Index(), 1);
  EXPECT_EQ(Guide->CounterText(), "2 / 3");
  ClickOn(Guide->NextButton());
  EXPECT_EQ(Guide->NextCaption(), L("guide.done"));
  ClickOn(Guide->NextButton());
  EXPECT_FALSE(Guide->Active());
  EXPECT_EQ(Finished, std::vector<bool>{true});
  EXPECT_FALSE(Guide->Closed());

  Guide->Start("t", Tour(3), 8);
  ClickOn(Guide->SkipButton());
  EXPECT_EQ(Finished, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Guide->Closed());
  EXPECT_EQ(BelowClicks, 0);
}

TEST_F(GuideOverlayTest, CloseAsksFirst) {
  Guide->Start("t", Tour(1, "move"), 8);
  Guide->NextClick();
  ASSERT_FALSE(Guide->NextShown());

  // "No": the await step again, waiting as before.
  ClickOn(Guide->CloseButton());
  EXPECT_TRUE(Guide->Confirming());
  EXPECT_EQ(Guide->TitleText(), L("guide.close.title"));
  EXPECT_EQ(Guide->BodyText(), L("guide.close.text"));
  EXPECT_EQ(Guide->NextCaption(), L("guide.close.yes"));
  EXPECT_EQ(Guide->SkipCaption(), L("guide.close.no"));
  EXPECT_TRUE(Guide->NextShown());
  EXPECT_TRUE(Guide->SkipShown());
  EXPECT_FALSE(Guide->WaitShown());
  EXPECT_FALSE(Guide->CounterShown());
  EXPECT_TRUE(Guide->DimTakesClicks());
  // Events wait while the question shows.
  Guide->Notify("move");
  EXPECT_FALSE(Guide->Pending());
  ClickOn(Guide->SkipButton());
  EXPECT_FALSE(Guide->Confirming());
  EXPECT_TRUE(Guide->Active());
  EXPECT_EQ(Guide->TitleText(), "guide.t.w.title");
  EXPECT_FALSE(Guide->NextShown());
  EXPECT_TRUE(Guide->WaitShown());
  EXPECT_FALSE(Guide->DimTakesClicks());

  // "Yes": the tour ends, closed and not completed.
  ClickOn(Guide->CloseButton());
  ClickOn(Guide->NextButton());
  EXPECT_FALSE(Guide->Active());
  EXPECT_TRUE(Guide->Closed());
  EXPECT_EQ(Finished, std::vector<bool>{false});
  // A new tour forgets it.
  Guide->Start("t", Tour(1), 8);
  EXPECT_FALSE(Guide->Closed());
}

TEST_F(GuideOverlayTest, TheBattleLessonOffersNoSkip) {
  Guide->Start("battle", BattleLessonSteps(), 60);
  while (Guide->Active()) {
    SCOPED_TRACE(Guide->StepKey());
    EXPECT_FALSE(Guide->SkipShown());
    EXPECT_NE(Guide->NextShown(), Guide->WaitShown());
    Guide->NextClick();
  }
  EXPECT_EQ(Finished, std::vector<bool>{true});
}

TEST_F(GuideOverlayTest, WhichClicksTheDimLayerTakes) {
  struct Case {
    const char* what;
    const char* set;
    TGuideMode mode;
    bool dimTakes;
  } cases[] = {
      {"info step", "t", gmInfo, true},
      {"await step", "t", gmAwait, false},
      {"settings tour", "settings", gmInfo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Guide->Start(
        c.set, {MakeGuideStep("a", "none", c.mode, "move"), MakeGuideStep("b", "none", gmInfo)}, 8);
    BelowClicks = 0;
    EXPECT_EQ(Guide->DimTakesClicks(), c.dimTakes);
    ClickAt(QPoint(400, 100));
    EXPECT_EQ(BelowClicks, c.dimTakes ? 0 : 1);
    // A click on the dim layer only shows the nudge bubble; the step stays.
    EXPECT_EQ(Guide->NudgeTicks(), c.dimTakes ? 30 : 0);
    EXPECT_EQ(Guide->Index(), 0);
    // The panel takes its own clicks in every case.
    ClickAt(Guide->PanelRect().center().toPoint());
    EXPECT_EQ(BelowClicks, c.dimTakes ? 0 : 1);
  }
  // The bubble lasts 30 ticks.
  Guide->Start("t", Tour(2), 8);
  Guide->DimClick();
  for (int i = 0; i < 29; ++i) Guide->TimerTick();
  EXPECT_EQ(Guide->NudgeTicks(), 1);
  Guide->TimerTick();
  EXPECT_EQ(Guide->NudgeTicks(), 0);
  Guide->TimerTick();
  EXPECT_EQ(Guide->NudgeTicks(), 0);
}

TEST_F(GuideOverlayTest, ThePanelMovesToTheTopForSpotsBelow) {
  Anchors["ship:1"] = QRectF(300, 100, 60, 60);
  Anchors["hex:2,2"] = QRectF(300, 500, 60, 60);
  Anchors["ctl:endturn"] = QRectF(700, 20, 80, 40);
  Anchors["ctl:nextship"] = QRectF(600, 20, 80, 40);
  struct Case {
    const char* anchor;
    bool top;
  } cases[] = {
      {"ship:1", false},      {"hex:2,2", true},      {"ctl:endturn", true},
      {"ctl:nextship", true}, {"ctl:missing", false}, {"none", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    Guide->Start("t", {MakeGuideStep("a", c.anchor, gmInfo)}, 8);
    EXPECT_EQ(Guide->TopMode(), c.top);
    const QRectF p = Guide->PanelRect();
    if (c.top)
      EXPECT_DOUBLE_EQ(p.top(), 56);
    else
      EXPECT_DOUBLE_EQ(p.bottom(), 600 - 8);
    EXPECT_DOUBLE_EQ(p.height(), Guide->PanelHeight());
  }
  // The bottom position the window plans its bar round, with the inset kept free.
  Guide->Start("t", {MakeGuideStep("a", "none", gmInfo)}, 70);
  EXPECT_DOUBLE_EQ(Guide->BottomPanelTop(), 600 - 70 - Guide->PanelHeight());
  EXPECT_DOUBLE_EQ(Guide->PanelRect().top(), Guide->BottomPanelTop());
}

TEST_F(GuideOverlayTest, PanelHeightWithinLimitsAndOnResize) {
  Guide->Start("t", Tour(2), 8);
  EXPECT_GE(Guide->PanelHeight(), 124);
  EXPECT_LE(Guide->PanelHeight(), 260);
  // The check line takes a row of its own.
  const double before = Guide->PanelHeight();
  Guide->ShowCheck(true, true);
  EXPECT_TRUE(Guide->CheckShown());
  EXPECT_EQ(Guide->CheckText(), "☑ " + L("guide.nostart"));
  EXPECT_GT(Guide->PanelHeight(), before);
  EXPECT_LE(Guide->PanelHeight(), before + 32);
  ClickOn(Guide->CheckLine());
  EXPECT_FALSE(Guide->Checked());
  EXPECT_EQ(Guide->CheckText(), "☐ " + L("guide.nostart"));
  EXPECT_TRUE(Guide->Active());

  // A narrow window: the panel's height is fixed, and it is laid out again at once.
  Guide->Place(QRect(0, 0, 170, 600));
  EXPECT_DOUBLE_EQ(Guide->PanelHeight(), 200);
  EXPECT_DOUBLE_EQ(Guide->PanelRect().width(), 170 - 54);
  EXPECT_DOUBLE_EQ(Guide->PanelRect().bottom(), 600 - 8);
}

TEST_F(GuideOverlayTest, DragArrowNeedsBothHexes) {
  Anchors["hex:9,12"] = QRectF(100, 100, 40, 40);
  Anchors["hex:8,11"] = QRectF(200, 80, 40, 40);
  Anchors["hex:7,7"] = QRectF(10, 10, 40, 40);
  struct Case {
    const char* anchor;
    bool spot, arrow, hand;
  } cases[] = {
      {"drag:9,12>8,11", true, true, false},  {"drag:9,12>8,11@7,7", true, true, true},
      {"drag:9,12>1,1", false, false, false}, {"drag:1,1>8,11", false, false, false},
      {"drag:9,12", false, false, false},     {"ship:5@7,7", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    Guide->Start("t", {MakeGuideStep("a", c.anchor, gmAwait, "pathedit")}, 8);
    EXPECT_EQ(Guide->HasSpot(), c.spot);
    EXPECT_EQ(Guide->HasArrow(), c.arrow);
    EXPECT_EQ(Guide->HandOn(), c.hand);
    // The window's camera gets the whole anchor.
    EXPECT_EQ(Focused.back(), c.anchor);
  }
  Guide->Start("t", {MakeGuideStep("a", "drag:9,12>8,11", gmAwait, "pathedit")}, 8);
  EXPECT_EQ(Guide->Spot(), QRectF(100, 80, 140, 60));
  EXPECT_EQ(Guide->ArrowFrom(), QPointF(120, 120));
  EXPECT_EQ(Guide->ArrowTo(), QPointF(220, 100));
  // Targets that move are followed on the next tick.
  Anchors["hex:8,11"] = QRectF(300, 80, 40, 40);
  Guide->TimerTick();
  EXPECT_EQ(Guide->ArrowTo(), QPointF(320, 100));
}

// The overlay's own pixels at a point (the panel is another widget).
QColor DimAt(TGuideOverlay* AGuide, QPoint APos) {
  QImage img(AGuide->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  AGuide->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
  return img.pixelColor(APos);
}

TEST_F(GuideOverlayTest, WhenTheWindowIsNotDimmed) {
  Anchors["ship:1"] = QRectF(300, 100, 60, 60);
  const QPoint far(20, 20), inSpot(330, 130);
  Guide->Start("t", {MakeGuideStep("a", "ship:1", gmInfo)}, 8);
  EXPECT_EQ(DimAt(Guide, far).alpha(), 0xB8);
  EXPECT_EQ(DimAt(Guide, inSpot).alpha(), 0);

  Guide->SetQuiet(true);
  EXPECT_EQ(DimAt(Guide, far).alpha(), 0);
  Guide->SetQuiet(false);
  EXPECT_EQ(DimAt(Guide, far).alpha(), 0xB8);

  // An await step dims less; the computer's turn not at all, while the panel stays.
  Guide->Start("t", {MakeGuideStep("a", "none", gmAwait, "move")}, 8);
  EXPECT_EQ(DimAt(Guide, far).alpha(), 0x80);
  Guide->Start("battle", {MakeGuideStep("aiturn", "ships:all", gmAwait, "myturn")}, 8);
  EXPECT_EQ(DimAt(Guide, far).alpha(), 0);
  EXPECT_TRUE(Guide->PanelWidget()->isVisible());

  // A new tour is never quiet from the start.
  Guide->SetQuiet(true);
  Guide->Start("t", Tour(1), 8);
  EXPECT_FALSE(Guide->Quiet());
}

TEST_F(GuideOverlayTest, CounterOnlyInInfoStepsOfLongerTours) {
  struct Case {
    const char* what;
    std::vector<TGuideStep> steps;
    bool counter;
  } cases[] = {
      {"info step of two", Tour(2), true},
      {"one step", Tour(1), false},
      {"await step", Tour(0, "move"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Guide->Start("t", c.steps, 8);
    EXPECT_EQ(Guide->CounterShown(), c.counter);
  }
}

TEST_F(GuideOverlayTest, TheMedalIsCroppedToTheFace) {
  // A 256 square with a red face square at (62, 8) of side 160 on blue.
  QImage src(512, 512, QImage::Format_ARGB32);
  src.fill(Qt::blue);
  QPainter p(&src);
  p.fillRect(QRect(124, 16, 320, 320), Qt::red);
  p.end();
  Guide->SetMedalBitmap(QPixmap());
  EXPECT_TRUE(Guide->Medal().isNull());
  Guide->SetMedalBitmap(QPixmap::fromImage(src));
  const QImage medal = Guide->Medal().toImage();
  ASSERT_EQ(medal.size(), QSize(320, 320));
  EXPECT_EQ(medal.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(medal.pixelColor(319, 319), QColor(Qt::red));
}

TEST_F(GuideOverlayTest, ThePanelStaysRightAboveTheDimLayer) {
  auto* later = new QWidget(Host.get());
  later->setGeometry(0, 0, 10, 10);
  Guide->Start("t", Tour(2), 8);
  const QObjectList& kids = Host->children();
  EXPECT_EQ(kids.indexOf(Guide->PanelWidget()), kids.indexOf(Guide) + 1);
  EXPECT_EQ(kids.back(), Guide->PanelWidget());
  // A frame raised later above the guide stays above both.
  later->raise();
  Guide->lower();
  EXPECT_EQ(kids.indexOf(Guide->PanelWidget()), kids.indexOf(Guide) + 1);
  EXPECT_EQ(kids.back(), later);
}

}  // namespace
}  // namespace kel
