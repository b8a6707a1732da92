// The developers' page behind menu tile 14: the sparring bots' panel switched on and off as
// a developer does, against a service address where nothing answers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "app/screens/test_frame.h"
#include "app_fixture.h"
#include "net/free_port.h"

namespace kel {
namespace {

using testing::PumpUntil;

// The fixture comes from TWindowTest, which supplies the main window W and the Docs folder used
// below.
class TestPage : public testing::TWindowTest {};

TEST_F(TestPage, BotsAreSwitchedOnAndOffFromTheirButtons) {
  // Set with overwrite before the page opens and never unset, so it stays in force for any later
  // test in the same process.
  setenv("KEL_NET_LOOPBACK_ONLY", "1", 1);
  W->OnMenuTile(14);
  TfrmTest* page = W->TestPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  // The pool is only created by the first switch (checked again after the click below), so every
  // bot label must already read off without one.
  EXPECT_EQ(page->Pool(), nullptr) << "no pool before the first switch";
  for (int n = 1; n <= kSparBots; ++n) {
    EXPECT_TRUE(page->SparLabel(n)->text().endsWith(QStringLiteral("⚪ vypnuto"))) << n;
    EXPECT_TRUE(page->SparButton(n)->styleSheet().contains(QStringLiteral("#1E3A5F"))) << n;
  }
  EXPECT_TRUE(page->SparLabel(3)->text().startsWith(QStringLiteral("🤖 3 ")));

  // Nothing listens there: the bot stays signing in and says so once.
  page->SetServiceUrl("http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort(false)) + "/?r=");
  page->SetAccountFile(Docs + "/kel_online_bots.json");
  // Wait choice index 3 is read back by the pool as 120.
  page->findChild<QComboBox*>(QStringLiteral("cbSparWait"))->setCurrentIndex(3);
  page->SparButton(1)->click();
  ASSERT_NE(page->Pool(), nullptr);
  EXPECT_EQ(page->Pool()->WaitS(), 120);
  EXPECT_TRUE(page->SparLabel(1)->text().endsWith(QStringLiteral("⏳ účet…")));
  EXPECT_TRUE(page->SparButton(1)->styleSheet().contains(QStringLiteral("#166534")));
  EXPECT_TRUE(page->ResultLine()->text().contains(QStringLiteral("zapnuto 1 / 5")));
  // The retry note may take several attempts to appear; on failure the whole log is printed.
  EXPECT_TRUE(
      PumpUntil([&] { return page->LogText().contains(QStringLiteral("zkusím znovu")); }, 10000))
      << page->LogText().toStdString();
  EXPECT_TRUE(page->LogText().startsWith(QStringLiteral("🤖 Bot 1 · ")));

  // A second click on the same button switches the bot off; stopping is waited for, and the result
  // line empties once no bot is on.
  page->SparButton(1)->click();
  EXPECT_TRUE(PumpUntil([&] { return !page->Pool()->Active(1); }, 3000));
  EXPECT_TRUE(page->SparLabel(1)->text().endsWith(QStringLiteral("⚪ vypnuto")));
  EXPECT_TRUE(page->SparButton(1)->styleSheet().contains(QStringLiteral("#1E3A5F")));
  EXPECT_TRUE(page->ResultLine()->text().isEmpty());
}

}  // namespace
}  // namespace kel
