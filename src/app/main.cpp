// keelwright: the game window.
//   keelwright                      play
//   keelwright --documents DIR      keep captains and the exported log in DIR
//   keelwright --screenshots DIR    render every screen to PNG in DIR and exit
//   keelwright --pick N [--mission M]  start a battle at once: 1..5 against the computer of
//                                   that level, 6 hotseat, 7 host or 8 join a LAN game,
//                                   9 computer against computer
//   keelwright --shots-every S DIR  also saves the window as DIR/okno_NNN.png every S seconds
//   keelwright --autopilot L        the computer of level L plays the captain's turns of
//                                   LAN battles (and joins the first host it finds)
//   keelwright --replay FILE        watch a saved battle in the replay viewer
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/main_window.h"
#include "app/shell/screenshots.h"
#include "cli/cli_app.h"
#include "records/replay.h"
#include "records/user_dirs.h"

namespace {

// A whole number within [ALo, AHi].
bool Number(const std::string& AText, int ALo, int AHi, int& AOut) {
  char* end = nullptr;
  const long v = std::strtol(AText.c_str(), &end, 10);
  if (AText.empty() || *end != '\0' || v < ALo || v > AHi) return false;
  AOut = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots, docs, replay;
  int pick = 0, mission = 0, autopilot = 0;
  std::vector<std::string> every;
  CLI::App cli("Keelwright: tahová námořní strategie.", "keelwright");
  kel::cli::SetupProgram(cli, std::string(kel::kAppVersion));
  cli.add_option("--documents", docs, "kapitáni a vyvezený deník v této složce místo dokumentů")
      ->type_name("SLOŽKA");
  cli.add_option("--screenshots", shots, "vykreslí každou obrazovku do PNG v této složce a skončí")
      ->type_name("SLOŽKA");
  cli.add_option("--pick", pick,
                 "hned začne bitvu: 1..5 proti počítači této úrovně, 6 dva hráči u jednoho "
                 "zařízení, 7 hostovat a 8 připojit se po WiFi, 9 počítač proti počítači")
      ->type_name("N")
      ->check(kel::cli::CzechCheck([](const std::string& v) {
        int n = 0;
        return Number(v, 1, 9, n) ? std::string() : "--pick musí být 1..9, ne " + v;
      }));
  cli.add_option("--autopilot", autopilot,
                 "v bitvách po WiFi za kapitána hraje počítač této úrovně 1..5 (a připojí se k "
                 "prvnímu nalezenému hostiteli)")
      ->type_name("L")
      ->check(kel::cli::CzechCheck([](const std::string& v) {
        int n = 0;
        return Number(v, 1, 5, n) ? std::string() : "--autopilot musí být 1..5, ne " + v;
      }));
  cli.add_option("--shots-every", every,
                 "při hře ukládá okno jako PNG do složky každých S sekund (pro kontrolu pod Xvfb)")
      ->type_name("S SLOŽKA")
      ->expected(2)
      ->check(kel::cli::CzechCheck([](const std::string& v) {
        int n = 0;
        return v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) || Number(v, 1, 3600, n)
                   ? std::string()
                   : "--shots-every potřebuje 1..3600 sekund, ne " + v;
      }));
  cli.add_option("--replay", replay, "přehraje uloženou bitvu (soubor bitva_*.json) v přehrávači")
      ->type_name("SOUBOR");
  cli.add_option("--mission", mission, "mise té bitvy 0..5 (výchozí 0)")
      ->type_name("M")
      ->check(kel::cli::CzechCheck([](const std::string& v) {
        int n = 0;
        return Number(v, 0, 5, n) ? std::string() : "--mission musí být 0..5, ne " + v;
      }));
  cli.footer("Volby Qt s jednou pomlčkou (-platform, -style ...) projdou beze změny.");
  // Single-dash options belong to Qt (-platform ...).
  if (const auto stop = kel::cli::StartProgram(cli, argc, argv, true)) return *stop;

  // Screenshots need no display.
  if (!shots.empty() && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Keelwright"));
  if (!docs.empty()) kel::SetDocumentsDir(docs);

  if (!shots.empty()) {
    // The screens start as a fresh game would, in a folder of their own: the player's
    // captains and log are neither read nor written.
    QTemporaryDir scratch;
    if (docs.empty()) kel::SetDocumentsDir(scratch.path().toStdString());
    QString err;
    const QStringList files = kel::RenderScreenshots(QString::fromLocal8Bit(shots.c_str()), err);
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
  window.SetNetAutopilot(autopilot);
  QTimer shotTimer;
  int shotNo = 0;
  if (every.size() == 2) {
    // The window as the player sees it, for a look at a session run under Xvfb.
    const QString dir = QString::fromLocal8Bit(every[1].c_str());
    QDir().mkpath(dir);
    QObject::connect(&shotTimer, &QTimer::timeout, &window, [&window, &shotNo, dir] {
      window.grab().save(
          QStringLiteral("%1/okno_%2.png").arg(dir).arg(++shotNo, 3, 10, QChar('0')));
    });
    shotTimer.start(std::atoi(every[0].c_str()) * 1000);
  }
  if (!replay.empty()) {
    // A file that cannot be read is said so in the window, over the menu.
    window.OpenReplayFile(replay);
  } else if (pick > 0) {
    // No setup was open: the way back is the menu, "Znovu" starts the same kind again.
    window.Battle().FCurrentMissionId = mission;
    // A network pick keeps the network's way back.
    window.Battle().FSetupSrc = pick == 7 || pick == 8 ? 3 : 0;
    window.OnAIPicked(pick);
  }
  return app.exec();
}
