// The message frame (notes, questions, input, the queue behind an open question) and the
// result frame's layout.
#include <gtest/gtest.h>
#include <QAbstractButton>

#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "app/screens/result_frame.h"
#include "app/shell/message_frame.h"
#include "app_fixture.h"

namespace kel {
namespace {

using testing::Pump;

// Width grows with the caption length: 70 is the floor up to 4 characters, 5 gives 71, 10 gives
// 119, and from 14 characters it is capped at 150.
TEST(MessageLayout, ButtonWidthFollowsTheCaption) {
  const struct {
    int Length;
    int Width;
  } cases[] = {{0, 70}, {3, 70}, {4, 70}, {5, 71}, {10, 119}, {13, 147}, {14, 150}, {20, 150}};
  for (const auto& c : cases) EXPECT_EQ(MessageButtonWidth(c.Length), c.Width) << c.Length;
}

// Panel height traced from the cases: text height plus 12, but at least 65, plus 180, plus 44 with
// an input field, and never more than the window height less 24.
TEST(MessageLayout, PanelSizeAndNarrowedButtons) {
  const struct {
    double A, B, TextH;
    bool Input;
    std::vector<int> Buttons;
    int W, H;
    std::vector<int> Want;
  } cases[] = {
      // Wide window: 440 wide; short text: at least 65 + 180.
      {1600, 900, 20, false, {70, 70}, 440, 245, {70, 70}},
      // Text of 100: 112 + 180; the input field adds 44.
      {1600, 900, 100, false, {70}, 440, 292, {70}},
      {1600, 900, 100, true, {70, 90}, 440, 336, {70, 90}},
      // Phone: 360 - 24 wide; three wide buttons no longer fit 306 and shrink together.
      {360, 640, 40, false, {150, 150, 70}, 336, 245, {116, 116, 54}},
      // A very long text is cut to the window less 24.
      {360, 640, 2000, false, {70}, 336, 616, {70}},
  };
  for (const auto& c : cases) {
    // Want holds the button widths after narrowing; buttons that fit are returned unchanged.
    const TMessageLayout l = LayoutMessageBox(c.A, c.B, c.TextH, c.Input, c.Buttons);
    EXPECT_EQ(l.PanelW, c.W) << c.A << "x" << c.B << " text " << c.TextH;
    EXPECT_EQ(l.PanelH, c.H) << c.A << "x" << c.B << " text " << c.TextH;
    EXPECT_EQ(l.ButtonW, c.Want) << c.A << "x" << c.B;
  }
}

// Each test gets a shown 400 x 700 host; Msg is created with the host as parent and is never
// deleted by the fixture itself.
class MessageFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    FHost = std::make_unique<QWidget>();
    FHost->resize(400, 700);
    FHost->show();
    Msg = new TfrmMessage(FHost.get());
  }
  std::unique_ptr<QWidget> FHost;
  TfrmMessage* Msg = nullptr;

  // Builds a yes/no question whose three callbacks append "title:yes", ":no" or ":alt" to ALog,
  // which is captured by reference and must outlive the answer.
  void Ask(const QString& ATitle, std::vector<std::string>& ALog, const QString& AAlt = {}) {
    TMessageRequest r;
    r.Title = ATitle;
    r.Text = "?";
    r.Confirm = true;
    r.Yes = "Ano";
    r.No = "Ne";
    r.Alt = AAlt;
    r.OnYes = [&ALog, ATitle] { ALog.push_back(ATitle.toStdString() + ":yes"); };
    r.OnNo = [&ALog, ATitle] { ALog.push_back(ATitle.toStdString() + ":no"); };
    r.OnAlt = [&ALog, ATitle] { ALog.push_back(ATitle.toStdString() + ":alt"); };
    Msg->Show(std::move(r));
  }
};

// An earlier question is answered and pumped first, so its cleared callbacks would show up in the
// log if the note ran them again.
TEST_F(MessageFrame, ANoteCountsDownAndClosesWithoutACallback) {
  std::vector<std::string> log;
  Ask("earlier", log);
  Msg->PressNo();
  Pump();
  log.clear();
  // True means the note opened at once; 3000 shows as a count of 3, and each tick takes one off
  // until the third tick closes it.
  EXPECT_TRUE(Msg->ShowMsg("Pozor", "Text", 3000, false));
  EXPECT_TRUE(Msg->IsOpen());
  EXPECT_FALSE(Msg->IsQuestion());
  EXPECT_FALSE(Msg->YesVisible());
  EXPECT_EQ(Msg->CloseCaption(), QString("OK (3)"));
  Msg->CountdownTick();
  EXPECT_EQ(Msg->CloseCaption(), QString("OK (2)"));
  Msg->CountdownTick();
  EXPECT_EQ(Msg->CloseCaption(), QString("OK (1)"));
  EXPECT_TRUE(Msg->IsOpen());
  Msg->CountdownTick();
  EXPECT_FALSE(Msg->IsOpen());
  Pump();
  EXPECT_TRUE(log.empty());  // the earlier question's callbacks are not run again
}

// With a timeout of 0 the caption carries no count and nothing closes the note but a press.
TEST_F(MessageFrame, ANoteWithoutTimeoutStaysAndLetsPressesThrough) {
  Msg->ShowMsg("Info", "Text", 0, false);
  EXPECT_EQ(Msg->CloseCaption(), QString("OK"));
  EXPECT_EQ(Msg->SecsLeft(), 0);
  // Only the panel takes presses; the screen around it is reachable.
  EXPECT_EQ(Msg->mask(), QRegion(Msg->PanelRect()));
  // The host has no child under a point outside the panel, so clicks there reach the screen
  // behind.
  EXPECT_EQ(FHost->childAt(5, 5), nullptr);
  Msg->PressNo();
  EXPECT_FALSE(Msg->IsOpen());
}

// A question covers the whole window, and its callback runs only once the event loop is pumped,
// not inside the press.
TEST_F(MessageFrame, AQuestionBlocksAndAnswersAfterThePress) {
  std::vector<std::string> log;
  Ask("Q", log, "Vzdát");
  EXPECT_TRUE(Msg->IsQuestion());
  EXPECT_TRUE(Msg->mask().isEmpty());  // the whole window is covered
  EXPECT_TRUE(Msg->YesVisible());
  EXPECT_TRUE(Msg->AltVisible());
  EXPECT_EQ(Msg->YesCaption(), QString("Ano"));
  EXPECT_EQ(Msg->CloseCaption(), QString("Ne"));
  Msg->PressAlt();
  EXPECT_FALSE(Msg->IsOpen());
  EXPECT_TRUE(log.empty());  // not inside the press
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"Q:alt"}));
  // Each answer runs once: the callbacks were cleared.
  Msg->PressYes();
  Pump();
  EXPECT_EQ(log.size(), 1u);
}

// Both a phone-sized and a wide host are tried; the message is closed and pumped before the next
// size so each Show opens a fresh question.
TEST_F(MessageFrame, ThreeWideButtonsKeepApartInsideThePanel) {
  for (const QSize size : {QSize(400, 700), QSize(1600, 900)}) {
    SCOPED_TRACE(size.width());
    FHost->resize(size);
    TMessageRequest r;
    r.Title = "Výcvik";
    r.Text = "Který výcvik si dáme?";
    r.Confirm = true;
    r.Yes = "Plavba a střelba";
    r.Alt = "Lodě a flotila";
    r.No = "‹ Zpět";
    Msg->Show(std::move(r));
    std::vector<QRect> boxes;
    for (const QAbstractButton* b : Msg->findChildren<QAbstractButton*>())
      if (b->isVisible()) boxes.push_back(b->geometry());
    ASSERT_EQ(boxes.size(), 3u);
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(Msg->PanelRect().contains(boxes[i]));
      for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j]));
    }
    Msg->PressNo();
    Pump();
  }
}

TEST_F(MessageFrame, NoAlternativeWithoutItsCaption) {
  std::vector<std::string> log;
  Ask("Q", log);
  EXPECT_FALSE(Msg->AltVisible());
}

// The earlier question's yes must not receive the typed text; only the prompt's callback gets it,
// and the log holds just the earlier no.
TEST_F(MessageFrame, InputGoesToThePromptNotToAnEarlierYes) {
  std::vector<std::string> log;
  Ask("Q", log);
  Msg->PressNo();
  Pump();
  QString got;
  Msg->ShowInput("Název", "Jak se jmenuje mapa?", "Moje mapa", [&](const QString& t) { got = t; });
  EXPECT_TRUE(Msg->InputMode());
  EXPECT_EQ(Msg->YesCaption(), QString("OK"));
  EXPECT_EQ(Msg->CloseCaption(), QString("Zrušit"));
  EXPECT_EQ(Msg->InputField()->text(), QString("Moje mapa"));
  Msg->InputField()->setText("Bouřlivý průliv");
  Msg->PressYes();
  Pump();
  EXPECT_EQ(got, QString("Bouřlivý průliv"));
  EXPECT_EQ(log, (std::vector<std::string>{"Q:no"}));
  EXPECT_FALSE(Msg->InputMode());
}

// While a question is open, a note returns false and waits; Queued counts both the note and the
// second question, served in the order they came.
TEST_F(MessageFrame, MessagesWaitBehindAnOpenQuestion) {
  std::vector<std::string> log;
  Ask("first", log);
  // Neither a note nor a second question may drop the open question's answers.
  EXPECT_FALSE(Msg->ShowMsg("Note", "waits", 2000, false));
  Ask("second", log);
  EXPECT_EQ(Msg->Queued(), 2);
  EXPECT_EQ(Msg->TitleText(), QString("first"));

  Msg->PressYes();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"first:yes"}));
  // The note comes next and, being a note, gives way to the waiting question.
  EXPECT_TRUE(Msg->IsOpen());
  EXPECT_EQ(Msg->TitleText(), QString("Note"));
  Msg->PressNo();
  Pump();
  EXPECT_EQ(Msg->TitleText(), QString("second"));
  EXPECT_TRUE(Msg->IsQuestion());
  Msg->PressNo();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"first:yes", "second:no"}));
  EXPECT_FALSE(Msg->IsOpen());
  EXPECT_EQ(Msg->Queued(), 0);
}

// An answer callback that asks again must open the new question at once rather than have it
// dropped by the closing of the old one.
TEST_F(MessageFrame, AnAnswerMayAskAgainAtOnce) {
  std::vector<std::string> log;
  TMessageRequest r;
  r.Title = "outer";
  r.Confirm = true;
  r.Yes = "Ano";
  r.No = "Ne";
  r.OnYes = [&] { Ask("inner", log); };
  Msg->Show(std::move(r));
  Msg->PressYes();
  Pump();
  EXPECT_TRUE(Msg->IsQuestion());
  EXPECT_EQ(Msg->TitleText(), QString("inner"));
}

// A note does not wait behind another note: it takes its place directly and nothing is queued.
TEST_F(MessageFrame, ANoteReplacesANote) {
  Msg->ShowMsg("one", "", 0, false);
  EXPECT_TRUE(Msg->ShowMsg("two", "", 0, false));
  EXPECT_EQ(Msg->TitleText(), QString("two"));
  EXPECT_EQ(Msg->Queued(), 0);
}

// With both flags false, the Next and Replay rectangles stay empty; with both true (the landscape
// case) both are placed.
TEST(ResultLayout, Portrait) {
  // 360 x 640 less the margins of 16: the picture is limited by the height left.
  const TResultLayout l = ResultLayout(328, 608, false, false);
  EXPECT_TRUE(l.Portrait);
  const double s = 170;  // min(608 - 438, 0.6 * 328, 220)
  EXPECT_NEAR(l.Picture.width(), s, 1e-9);
  EXPECT_NEAR(l.Picture.left(), (328 - s) / 2, 1e-9);
  // Below the picture the blocks stack with gaps of 8: title 36 high, description 62, then two
  // cards of 56.
  EXPECT_EQ(l.Title, QRectF(0, s + 8, 328, 36));
  EXPECT_EQ(l.Desc, QRectF(0, s + 44, 328, 62));
  EXPECT_EQ(l.Card1, QRectF(0, s + 114, 328, 56));
  EXPECT_EQ(l.Card2, QRectF(0, s + 178, 328, 56));
  // The figures fill the room down to the buttons: four lines of 13 points.
  EXPECT_EQ(l.Stats, QRectF(0, s + 242, 328, 608 - 104 - 8 - (s + 242)));
  // Stats top is 170 + 242 = 412 and the buttons leave 608 - 104 - 8 = 496, so the figures get 84,
  // above the 76 needed.
  EXPECT_GE(l.Stats.height(), 4 * 19);
  EXPECT_EQ(l.Again, QRectF(0, 608 - 104, 328, 50));
  EXPECT_TRUE(l.Next.isEmpty());
  // The menu gives up 54 on the right: 46 for the share button and 8 between them.
  EXPECT_EQ(l.Menu, QRectF(0, 608 - 46, 328 - 54, 46));
  EXPECT_EQ(l.Share, QRectF(328 - 46, 608 - 46, 46, 46));
  EXPECT_TRUE(l.Replay.isEmpty());
  // Nothing overlaps the buttons.
  EXPECT_LE(l.Stats.bottom(), l.Again.top());
}

TEST(ResultLayout, PictureSideLimits) {
  EXPECT_EQ(ResultLayout(400, 2000, false, false).Picture.width(), 220);  // at most 220
  // 450 - 438 leaves only 12 for the picture, which is raised to the floor of 48.
  EXPECT_EQ(ResultLayout(400, 450, false, false).Picture.width(), 48);    // at least 48
  EXPECT_EQ(ResultLayout(300, 900, false, false).Picture.width(), 180);   // 0.6 W
}

TEST(ResultLayout, LandscapeTwoColumns) {
  // The column is (1568 - 16) / 2 = 776, and the picture side 868 - 96 = 772 is the smaller of the
  // two.
  const TResultLayout l = ResultLayout(1568, 868, true, true);
  EXPECT_FALSE(l.Portrait);
  const double col = 776;
  EXPECT_EQ(l.Picture, QRectF((col - 772) / 2, 0, 772, 772));  // H - 96 < column
  EXPECT_EQ(l.Title, QRectF(0, 780, col, 36));
  EXPECT_EQ(l.Desc, QRectF(0, 816, col, 52));
  EXPECT_EQ(l.Card1, QRectF(col + 16, 0, col, 56));
  EXPECT_EQ(l.Card2, QRectF(col + 16, 64, col, 56));
  EXPECT_EQ(l.Stats, QRectF(col + 16, 128, col, 868 - 248));
  // Again and next share the row; menu, replay and share the bottom row.
  EXPECT_EQ(l.Again, QRectF(col + 16, 868 - 104, (col - 8) / 2, 50));
  EXPECT_EQ(l.Next, QRectF(col + 16 + (col - 8) / 2 + 8, 868 - 104, (col - 8) / 2, 50));
  EXPECT_EQ(l.Menu, QRectF(col + 16, 868 - 46, col - 108, 46));
  EXPECT_EQ(l.Replay, QRectF(col + 16 + col - 100, 868 - 46, 46, 46));
  EXPECT_EQ(l.Share, QRectF(col + 16 + col - 46, 868 - 46, 46, 46));
}

TEST(ResultLayout, OrientationAndTinyBodies) {
  // Landscape needs a width of at least 560 and more than the height.
  EXPECT_TRUE(ResultLayout(559, 400, false, false).Portrait);  // wider but under 560
  EXPECT_FALSE(ResultLayout(560, 400, false, false).Portrait);
  EXPECT_TRUE(ResultLayout(600, 600, false, false).Portrait);  // square counts as portrait
  // At a width of 49 no picture is placed.
  EXPECT_TRUE(ResultLayout(49, 400, false, false).Picture.isEmpty());
}

TEST(ResultFrame, TitleSizeAndNextButton) {
  // Titles up to 18 characters get size 22, from 19 characters size 17.
  EXPECT_EQ(ResultTitleSize(QString(18, QChar('x'))), 22);
  EXPECT_EQ(ResultTitleSize(QString(19, QChar('x'))), 17);

  TfrmResult r;
  r.resize(360, 640);
  r.Init(nullptr);
  r.ShowResult("END_WIN1_3", QString(18, 'x'), "d", "s", "", "A", "", "B", true, false);
  EXPECT_EQ(r.TitleSize(), 22);
  r.SetNext("Další mise ›");
  EXPECT_TRUE(r.HasNext());
  EXPECT_FALSE(r.Layout().Next.isEmpty());
  r.SetNext("");
  EXPECT_FALSE(r.HasNext());
  EXPECT_TRUE(r.Layout().Next.isEmpty());
  // Without a next button Again spans the width less two margins of 16.
  EXPECT_EQ(r.Layout().Again.width(), 360 - 32);  // the full width again
  // A new result forgets the next and replay buttons.
  r.SetReplay(true);
  r.SetNext("›");
  r.ShowResult("END_LOSS_1", QString(19, 'y'), "d", "s", "", "A", "", "B", false, true);
  EXPECT_FALSE(r.HasNext());
  EXPECT_FALSE(r.HasReplay());
  EXPECT_EQ(r.TitleSize(), 17);
}

}  // namespace
}  // namespace kel
