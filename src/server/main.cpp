// keelwright-server: the online game service and referee of every online game.
#include <signal.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "cli/cli_app.h"
#include "records/replay.h"
#include "server/http_service.h"
#include "server/service_core.h"

namespace {

// Prints the message under the program's name to stderr and gives 1, the exit status for every
// failure here.
int Fail(const std::string& AText) {
  std::cerr << "keelwright-server: " << AText << "\n";
  return 1;
}

bool SplitListen(const std::string& AText, std::string& AHost, int& APort) {
  // Splitting at the last colon lets an IPv6 address keep its own colons: "[::1]:8080" gives host
  // "::1" and port 8080. An empty host before the colon is refused.
  const size_t colon = AText.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  AHost = AText.substr(0, colon);
  if (AHost.size() > 2 && AHost.front() == '[' && AHost.back() == ']')
    AHost = AHost.substr(1, AHost.size() - 2);
  try {
    size_t used = 0;
    APort = std::stoi(AText.substr(colon + 1), &used);
    // The whole remainder must be the number, so "80x" fails. Port 0 passes and asks Start for a
    // free port.
    return used == AText.size() - colon - 1 && APort >= 0 && APort <= 65535;
  } catch (...) {
    return false;
  }
}

int Serve(const std::string& AListen, const std::string& ADb) {
  std::string host, err;
  int port = 0;
  if (!SplitListen(AListen, host, port)) return Fail("--listen čeká ADRESA:PORT, ne " + AListen);
  // Signals are taken by one thread with sigwait; every other thread inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The mask is set before the core and the HTTP threads exist, so they all inherit it and SIGINT
  // or SIGTERM reaches only the sigwait below. SIGPIPE is ignored so that a write to a closed
  // socket fails instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  kel::TServiceCore core(ADb);
  if (!core.Open(err)) return Fail("databáze: " + err);
  kel::THttpService http(core);
  if (!http.Start(host, port, err)) return Fail(err);
  // An IPv6 host is shown in brackets again so that the printed URL can be used as it stands.
  std::cout << "keelwright-server " << kel::kAppVersion << " naslouchá na http://"
            << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":" << http.Port()
            << "/?r=" << std::endl;

  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
  // Sweeps once a second by the wall clock. The lock is dropped around Sweep so the main thread
  // can set stopping while a sweep runs, and notify_all cuts the wait short.
  std::thread sweeper([&] {
    std::unique_lock<std::mutex> l(lock);
    while (!stopping) {
      wake.wait_for(l, std::chrono::seconds(1));
      if (stopping) break;
      l.unlock();
      core.Sweep(kel::WallClockMs());
      l.lock();
    }
  });
  int sig = 0;
  sigwait(&stopSignals, &sig);
  std::cout << "keelwright-server: končím (" << (sig == SIGTERM ? "SIGTERM" : "SIGINT") << ")"
            << std::endl;
  // The HTTP service is stopped first; the sweeper is stopped only after it.
  http.Stop();
  {
    std::lock_guard<std::mutex> l(lock);
    stopping = true;
  }
  wake.notify_all();
  sweeper.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Online služba a rozhodčí her Keelwright: HTTP POST na základní adresu s ?r=FUNKCE.",
               "keelwright-server");
  kel::cli::SetupProgram(app, std::string(kel::kAppVersion));
  std::string listen = "127.0.0.1:19850";
  std::string db = "sqlite:keelwright-server.db";
  app.add_option("--listen", listen,
                 "adresa a port (výchozí 127.0.0.1:19850; TLS dělá proxy před službou)");
  app.add_option("--db", db,
                 "sqlite:CESTA nebo postgresql://… (výchozí sqlite:keelwright-server.db)");

  // Serving takes no command; the operator's commands live under "admin", parsed apart so
  // that the plain command line stays without one.
  // "admin" may follow the storage options ("--db X admin bots"), so look past their values.
  bool isAdmin = false;
  // The scan skips the value after --db or --listen and stops at the first other word that is not
  // an option. So "--db x admin bots" finds admin, while "serve admin" does not.
  for (int i = 1; i < argc && !isAdmin; ++i) {
    const std::string a = argv[i];
    if (a == "--db" || a == "--listen")
      ++i;
    else if (a == "admin")
      isAdmin = true;
    else if (a.empty() || a[0] != '-')
      break;
  }
  app.footer("Správa: keelwright-server admin --help");
  CLI::App* admin = &app;
  if (isAdmin) {
    admin = app.add_subcommand("admin", "správa služby nad stejnou databází");
    // Exactly one command must follow admin.
    admin->require_subcommand(1);
    // "--db" after "admin" or after its command still names the database.
    admin->fallthrough();
  }
  std::string name, value;
  int elo = 0;
  CLI::App* botAllow = nullptr;
  CLI::App* botMark = nullptr;
  CLI::App* bots = nullptr;
  CLI::App* minVer = nullptr;
  CLI::App* storeA = nullptr;
  CLI::App* storeW = nullptr;
  CLI::App* stats = nullptr;
  // The admin commands exist only when the scan found admin. Otherwise their pointers stay null,
  // and they are never read because the serving path returns first.
  if (isAdmin) {
    botAllow = admin->add_subcommand("bot-allow", "povolí registraci AI bota s pevným ELO");
    botAllow->add_option("JMENO", name, "jméno bota, začíná AIBot")->required();
    botAllow->add_option("ELO", elo, "pevné ELO")->required();
    botMark = admin->add_subcommand("bot-mark", "označí existující účet jako AI bota");
    botMark->add_option("ZNAK", name, "volací znak, např. AIBotPlavcik07")->required();
    botMark->add_option("ELO", elo, "pevné ELO")->required();
    bots = admin->add_subcommand("bots", "vypíše AI boty");
    minVer = admin->add_subcommand("min-version", "nejnižší verze aplikace pro online hru");
    minVer->add_option("VERZE", value, "např. 0.11.9g; prázdná = bez omezení")->required();
    storeA = admin->add_subcommand("store-android", "odkaz na aktualizaci pro Android");
    storeA->add_option("URL", value, "adresa obchodu")->required();
    storeW = admin->add_subcommand("store-win", "odkaz na aktualizaci pro Windows");
    storeW->add_option("URL", value, "adresa obchodu")->required();
    stats = admin->add_subcommand("stats", "počty hráčů a her");
    for (CLI::App* c : {botAllow, botMark, bots, minVer, storeA, storeW, stats}) c->fallthrough();
  }

  // A value from StartProgram is an exit status that ends the program before any serving or
  // database work.
  if (const auto stop = kel::cli::StartProgram(app, argc, argv)) return *stop;
  if (!isAdmin) return Serve(listen, db);

  // Admin commands open the same database as the server, through a core of their own, and print
  // its answer.
  kel::TServiceCore core(db);
  std::string out;
  if (!core.Open(out)) return Fail("databáze: " + out);
  bool ok = false;
  if (botAllow->parsed())
    ok = core.AdminBotAllow(name, elo, out);
  else if (botMark->parsed())
    ok = core.AdminBotMark(name, elo, out);
  else if (bots->parsed())
    ok = core.AdminBotList(out);
  else if (minVer->parsed())
    ok = core.AdminSet("min_ver", value, out);
  else if (storeA->parsed())
    ok = core.AdminSet("store_url_android", value, out);
  else if (storeW->parsed())
    ok = core.AdminSet("store_url_win", value, out);
  else if (stats->parsed())
    ok = core.AdminStats(kel::WallClockMs(), out);
  // On failure, out holds the error message.
  if (!ok) return Fail(out);
  // A newline is added only when the answer does not already end with one.
  std::cout << out << (out.empty() || out.back() == '\n' ? "" : "\n");
  return 0;
}
