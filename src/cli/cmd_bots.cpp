// The sparring bots without a window: an operator runs the pool next to the service until
// SIGINT or SIGTERM, and every running game is left cleanly on the way out.
#include <csignal>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/net_printer.h"
#include "net/blocking_queue.h"
#include "net/sparring.h"
#include "rules/format.h"

namespace kel::cli {

namespace {

// Set only by the signal handler and read once per pass of the main loop, so a stop is noticed
// after the current wait and tick finish; sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t GStop = 0;

extern "C" void OnStopSignal(int) {
  GStop = 1;
}

struct TBotsArgs {
  std::string Server, Levels = "1-5", Accounts;
  int Wait = 20;
};

int RunBots(const TBotsArgs& a) {
  TSparOn on{};
  // ParseSparLevels fills on by bot number, so the enable loop below reads indices 1..kSparBots
  // and never index 0.
  if (!ParseSparLevels(a.Levels, on)) return Fail("bots: --levels chce např. 1-5 nebo 1,3,4");
  if (a.Wait < 0 || a.Wait > 3600) return Fail("bots: --wait musí být 0..3600 s");

  TBlockingUiQueue queue;
  TSparEnv env;
  env.Queue = &queue;
  env.BaseUrl = a.Server;
  env.AccountFile = a.Accounts;
  env.WaitS = a.Wait;
  auto log = [](const std::string& l) { std::cout << ClockStamp() << " 🤖 " << l << std::endl; };
  auto pool = std::make_unique<TKelSparring>(env, log, nullptr);

  // Cleared before the handlers go in, so a stop left over from an earlier run in this process
  // cannot end this one at once.
  GStop = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  for (int n = 1; n <= kSparBots; ++n)
    if (on[static_cast<size_t>(n)]) pool->SetEnabled(n, true);
  std::cout << ClockStamp() << " " << pool->Summary() << std::endl;

  using Clock = std::chrono::steady_clock;
  // Each pass pumps the queue and waits up to 100 ms, but the pool ticks once a second; advancing
  // nextTick by one second, not from now, keeps that pace, and after a stall the missed ticks run
  // one per pass until it catches up.
  auto nextTick = Clock::now();
  while (!GStop) {
    queue.Pump();
    if (Clock::now() >= nextTick) {
      pool->Tick();
      nextTick += std::chrono::seconds(1);
    }
    queue.Wait(std::chrono::milliseconds(100));
  }
  std::cout << ClockStamp() << " " << pool->Summary() << std::endl;
  std::cout << ClockStamp() << " 🤖 Boti: končím, opouštím rozehrané hry" << std::endl;
  // The pool is destroyed here, before the default signal actions come back, so a second Ctrl+C
  // during the goodbyes only sets the flag again instead of killing the process.
  pool.reset();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return 0;
}

}  // namespace

TCommand AddBots(CLI::App& app) {
  // Shared so the parser writes into the same object that the run lambda later reads, after this
  // function has returned.
  const auto a = std::make_shared<TBotsArgs>();
  CLI::App* c = app.add_subcommand(
      "bots",
      "sparingoví boti: počítačoví soupeři čekají v Lobby herní služby (do SIGINT/SIGTERM)");
  c->add_option("--server", a->Server, "adresa herní služby (…/?r=)")->required()->type_name("URL");
  c->add_option("--levels", a->Levels, "které boty zapnout: 1-5, 2, 1,3,4")->type_name("ÚROVNĚ");
  c->add_option("--wait", a->Wait, "kolik sekund mají lidé přednost (výchozí 20)")->type_name("S");
  c->add_option("--accounts", a->Accounts,
                "soubor s účty botů (výchozí kel_online_bots.json v Dokumentech)")
      ->type_name("SOUBOR");
  return {c, [a] { return RunBots(*a); }};
}

}  // namespace kel::cli
