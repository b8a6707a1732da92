// keelwright: the game window.
//   keelwright                      play
//   keelwright --documents DIR      keep captains and the exported log in DIR
//   keelwright --screenshots DIR    render every screen to PNG in DIR and exit
//   keelwright --pick N [--mission M]  start a battle at once: 1..5 against the computer of
//                                   that level, 6 hotseat, 9 computer against computer
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/shell/main_window.h"
#include "app/shell/screenshots.h"
#include "records/user_dirs.h"

namespace {

int Usage() {
  std::fprintf(
      stderr, "usage: keelwright [--documents DIR] [--screenshots DIR] [--pick N [--mission M]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* shots = nullptr;
  const char* docs = nullptr;
  int pick = 0, mission = 0;
  // Whole numbers within [ALo, AHi] only.
  auto number = [](const char* AText, int ALo, int AHi, int& AOut) {
    char* end = nullptr;
    const long v = std::strtol(AText, &end, 10);
    if (end == AText || *end != '\0' || v < ALo || v > AHi) return false;
    AOut = static_cast<int>(v);
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc)
      shots = argv[++i];
    else if (std::strcmp(argv[i], "--documents") == 0 && i + 1 < argc)
      docs = argv[++i];
    else if (std::strcmp(argv[i], "--pick") == 0 && i + 1 < argc) {
      if (!number(argv[++i], 1, 9, pick) || pick == 7 || pick == 8) return Usage();
    } else if (std::strcmp(argv[i], "--mission") == 0 && i + 1 < argc) {
      if (!number(argv[++i], 0, 5, mission)) return Usage();
    } else if (std::strncmp(argv[i], "--", 2) == 0)
      return Usage();  // single-dash options belong to Qt (-platform ...)
  }
  // Screenshots need no display.
  if (shots && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Keelwright"));
  if (docs) kel::SetDocumentsDir(docs);

  if (shots) {
    // The screens start as a fresh game would, in a folder of their own: the player's
    // captains and log are neither read nor written.
    QTemporaryDir scratch;
    if (!docs) kel::SetDocumentsDir(scratch.path().toStdString());
    QString err;
    const QStringList files = kel::RenderScreenshots(QString::fromLocal8Bit(shots), err);
    if (files.isEmpty()) {
      std::fprintf(stderr, "keelwright: %s\n", qPrintable(err));
      return 1;
    }
    for (const QString& f : files) std::printf("%s\n", qPrintable(f));
    return 0;
  }

  kel::TFormMain window;
  window.resize(1280, 800);
  window.show();
  if (pick > 0) {
    // As if the setup had reported the pick; "Znovu" then starts the same kind again.
    window.Battle().FCurrentMissionId = mission;
    window.Battle().FSetupSrc = pick == 6 ? 2 : 1;
    window.OnAIPicked(pick);
  }
  return app.exec();
}
