// --screenshots: every battle picture shows the battle, not the menu the window starts on.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include "app/shell/screenshots.h"
#include "app_fixture.h"

namespace kel::testing {
namespace {

// Share of pixels that differ between two pictures of one size.
double DifferingShare(const QImage& A, const QImage& B) {
  const QImage a = A.convertToFormat(QImage::Format_RGB32);
  const QImage b = B.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size() || a.isNull()) return 1.0;
  qint64 differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) differ += ra[x] != rb[x] ? 1 : 0;
  }
  return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

class Screenshots : public TAppTest {};

TEST_F(Screenshots, BattlePicturesShowTheBoardNotTheMenu) {
  const QString dir = QString::fromStdString(Docs + "/shots");
  QString err;
  const QStringList files = RenderScreenshots(dir, err);
  ASSERT_TRUE(err.isEmpty()) << err.toStdString();
  for (const char* size : {"phone", "desktop"}) {
    const QImage menu(QDir(dir).filePath(QStringLiteral("%1_menu.png").arg(size)));
    ASSERT_FALSE(menu.isNull()) << size;
    for (const char* shot :
         {"board_mission0", "board_plan", "board_enemy_preview", "board_closeup", "battle_hud",
          "battle_hud_folded", "replay", "replay_kino", "replay_end"}) {
      const QString path = QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(size, shot));
      ASSERT_TRUE(files.contains(path)) << path.toStdString();
      // The board covers most of the window; the menu's tiles would match it nearly
      // everywhere.
      EXPECT_GT(DifferingShare(QImage(path), menu), 0.5) << path.toStdString();
    }
    // Each kind of codex page and the replay list really show, not the menu they were opened
    // from.
    for (const char* shot : {"codex_index", "codex_ship", "codex_terrain", "codex_rule_zones",
                             "codex_from_battle", "replay_list"}) {
      const QString path = QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(size, shot));
      ASSERT_TRUE(files.contains(path)) << path.toStdString();
      EXPECT_GT(DifferingShare(QImage(path), menu), 0.3) << path.toStdString();
    }
    // So does the map editor, with its board and its map list.
    for (const char* shot : {"editor", "editor_objective", "editor_maps"}) {
      const QString path = QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(size, shot));
      ASSERT_TRUE(files.contains(path)) << path.toStdString();
      EXPECT_GT(DifferingShare(QImage(path), menu), 0.3) << path.toStdString();
    }
  }
}

}  // namespace
}  // namespace kel::testing
