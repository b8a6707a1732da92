// A headless online player: registers a fresh account on the service, asks for a quick
// match and lets the computer of a level command its side through the online transport.
// Prints the battle log and, last, the same one-line JSON summary as "lan". The account's
// token stays in memory.
#include <chrono>

#include "ai/profiles.h"
#include "battle/battle_session.h"
#include "cli/commands.h"
#include "cli/net_printer.h"
#include "net/blocking_queue.h"
#include "net/net_battle.h"
#include "net/online_transport.h"
#include "net/session_host.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel::cli {

namespace {

// Defaults: mission "0", computer level 3 and 60 seconds per half-turn; Map stays text so
// RunOnline can reject anything that isn't a mission number.
struct TOnlineArgs {
  std::string Map = "0", Url, Name = "Konzole";
  int Level = 3, TurnSeconds = 60;
  double Timeout = 0;  // seconds; 0 waits for ever
  bool Quiet = false;
};

// Only built-in missions below BuiltInMissionCount can be played online, so campaign map specs
// such as "CAMP_02:3" are refused here.
int RunOnline(const TOnlineArgs& a) {
  const std::optional<int> mission = ParseInt(a.Map);
  if (!mission || *mission < 0 || *mission >= BuiltInMissionCount)
    return Fail("mapa " + a.Map + " nejde hrát online (mise 0..5)");
  TNetPrinter printer(a.Quiet);
  auto client = std::make_unique<TOnlineClient>("kel", a.Url.empty() ? OnlineUrlFromEnv() : a.Url);
  client->AppVer = std::string(kAppVersion);
  std::int64_t id = 0;
  std::string callSign, token;
  std::int32_t elo = 0;
  // Register fills id, callSign, token and elo through its reference parameters; only the call
  // sign and token are used afterwards.
  const TOnlineResult reg = client->Register(CleanOnlineName(a.Name), 0, id, callSign, token, elo);
  if (!reg.Ok) return Fail("online: " + OnlineResultText(reg));
  client->Token = token;
  printer.Line("Online: volací znak " + FormatCallSign(callSign));

  // The queue outlives the worker, which outlives the transport.
  TBlockingUiQueue queue;
  TOnlineWorker worker(std::move(client));
  TInlineJobRunner runner(queue);
  TBattleSession session(queue, runner);
  session.Subscribe(&printer);
  auto transport = TOnlineTransport::Create(worker, queue, 1, RulesFingerprint(),
                                            MissionSetFingerprint(std::string(kAppVersion)));
  // The host wraps the session, and the net battle joins host and transport; Attach links the host
  // back to it so that both directions are wired before the match is requested.
  TSessionNetHost host(session, queue);
  TNetBattle net(host, *transport);
  host.Attach(&net);
  const TAILevelProfile profile = GetLevelProfile(a.Level);
  // The local seat is the computer at the chosen level, so no input is read while the battle runs.
  host.LocalSeat = TSeat{skComputer, a.Level, profile, LevelShortName(profile)};
  host.OnLog = [&printer](const std::string& l) { printer.Line("NET: " + l); };
  transport->SetOnLog([&printer](const std::string& l) { printer.Line("HTTP: " + l); });
  host.OnStarted = [&](const TNetStartInfo& i) {
    printer.Line(Fmt("Online: hra s %s, hraješ za %s", SafePeerName(i.OppName),
                     std::string(i.LocalOwner == 1 ? "Královskou flotilu" : "Piráty")));
  };

  TNetSetup setup;
  setup.MissionId = *mission;
  setup.HostLvl = a.Level;
  // Owner 1 is the Royal fleet, as in the OnStarted message.
  setup.HostOwner = 1;
  setup.Rules = RulesFingerprint();
  setup.MapHash = MissionFingerprint(GetMission(*mission));
  setup.AppVersion = std::string(kAppVersion);
  TNetSideInfo me;
  me.Lvl = a.Level;
  me.Rules = setup.Rules;
  me.Name = FormatCallSign(callSign);
  me.App = setup.AppVersion;
  net.QuickMatch(setup, me, a.TurnSeconds);
  printer.Line("Online: hledám soupeře…");

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool timedOut = false;
  // Each pass pumps the queue, stops on a transport error or finish, stops on the timeout only
  // when one was given (Timeout above 0), and otherwise waits up to 50 ms for more work.
  for (;;) {
    queue.Pump();
    const TTransportInfo info = transport->Info();
    if (info.State == tsError || info.State == tsFinished) {
      // The last answer's actions are queued behind its snapshot: they land before leaving.
      for (int i = 0; i < 1000 && queue.Pump() > 0; ++i) {
      }
      break;
    }
    if (a.Timeout > 0 && Clock::now() - start > std::chrono::duration<double>(a.Timeout)) {
      timedOut = true;
      break;
    }
    queue.Wait(std::chrono::milliseconds(50));
  }
  if (timedOut) printer.Line("Online: čas vypršel");
  // Leaving comes before Flush so that the leave request is among the work the worker is given
  // time to send; the final Pump then delivers whatever answers arrived.
  net.Leave("end");
  worker.Flush(3000);
  queue.Pump();
  const TTransportInfo info = transport->Info();
  if (info.State == tsError) printer.Line("Online: chyba (" + info.Reason + ")");
  // The ELO line is printed only for a finished game with a positive rating.
  if (info.Status == gsFinished && info.MyElo > 0)
    printer.Line(Fmt("Online: konec (%s), vítěz strana %d, ELO %d (%s%d)", info.EndReason,
                     info.WinnerSide, info.MyElo, std::string(info.MyEloDelta >= 0 ? "+" : ""),
                     info.MyEloDelta));
  // The winning side is mapped to its owner through the net battle; an unfinished game or a side
  // of 0 gives 0, which makes the exit code 1 whichever side won or lost.
  const Byte winner =
      info.Status == gsFinished && info.WinnerSide ? net.OwnerOfSide(info.WinnerSide) : 0;
  PrintNetSummary(session.State(), winner);
  return winner != 0 ? 0 : 1;
}

}  // namespace

TCommand AddOnline(CLI::App& app) {
  CLI::App* online = app.add_subcommand("online", "hra přes online službu; za tebe velí počítač");
  // A bare "online" without "play" is rejected by the parser.
  online->require_subcommand(1);
  const auto a = std::make_shared<TOnlineArgs>();
  CLI::App* play = online->add_subcommand(
      "play", "založí nový účet, najde soupeře (Rychlá hra) a odehraje bitvu");
  play->add_option("--level", a->Level, "úroveň počítače, který za tebe velí, 0..5")
      ->required()
      ->type_name("ÚROVEŇ")
      ->check(LevelCheck("--level"));
  play->add_option("--map", a->Map, "mise 0..5, když hru zakládáš ty")->type_name("MAPA");
  play->add_option("--name", a->Name, "jméno volacího znaku (3–16 písmen nebo číslic)")
      ->type_name("JMÉNO");
  play->add_option("--url", a->Url, "adresa služby (jinak KEL_ONLINE_URL nebo výchozí)")
      ->type_name("URL");
  play->add_option("--turn-seconds", a->TurnSeconds, "sekund na půltah")->type_name("S");
  play->add_option("--timeout", a->Timeout, "nejdéle tolik sekund (0 = bez limitu)")
      ->type_name("S");
  play->add_flag("--quiet", a->Quiet, "jen souhrnný řádek");
  return {online, [a] { return RunOnline(*a); }};
}

}  // namespace kel::cli
