// A headless LAN peer: the computer of a level commands this side of a networked battle,
// hosted here or joined elsewhere. Prints the battle log and, last, the same one-line JSON
// summary as "battle".
#include <chrono>

#include "ai/profiles.h"
#include "battle/battle_session.h"
#include "cli/commands.h"
#include "cli/net_printer.h"
#include "net/blocking_queue.h"
#include "net/lan_transport.h"
#include "net/net_battle.h"
#include "net/net_p2p.h"
#include "net/session_host.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel::cli {

namespace {

// Port -1 keeps the port from NetSettingsFromEnv; 0, allowed for host, asks for any free port.
struct TLanArgs {
  std::string Map, Bind, Address, ReplayPath, Name = "keelwright-cli";
  int Level = 3, Port = -1;
  double Timeout = 0;  // seconds; 0 waits for ever
  bool Discover = false, Quiet = false;
};

// AHost picks the host branch; a is the args object of whichever subcommand was parsed.
int RunLan(const TLanArgs& a, bool AHost) {
  TNetSettings settings = NetSettingsFromEnv();
  if (a.Port >= 0) settings.TcpPort = a.Port;
  if (!a.Bind.empty()) settings.ListenAddress = a.Bind;

  std::string joinAddr;
  // A direct join uses the settings port unless the address carries its own.
  int joinPort = settings.TcpPort;
  if (!AHost && !a.Discover) {
    if (a.Address.empty()) return Fail("lan join: zadej ADRESA[:PORT] nebo --discover");
    joinAddr = a.Address;
    if (const size_t colon = a.Address.rfind(':');
        colon != std::string::npos && a.Address.find(':') == colon) {
      const auto p = ParseInt(a.Address.substr(colon + 1));
      if (!p || *p < 1 || *p > 65535) return Fail("lan join: neplatný port v " + a.Address);
      joinAddr = a.Address.substr(0, colon);
      joinPort = *p;
    }
  }
  std::optional<int> mission;
  if (AHost) {
    // Only built-in missions can be hosted; campaign references and anything outside
    // 0..BuiltInMissionCount-1 fail before any socket is opened.
    mission = ParseInt(a.Map);
    if (!mission || *mission < 0 || *mission >= BuiltInMissionCount)
      return Fail("mapa " + a.Map + " nejde hrát po síti (mise 0..5)");
  }

  // Every later object holds references to earlier ones, so this declaration order also makes them
  // die in reverse, each before what it uses.
  TBlockingUiQueue queue;
  TInlineJobRunner runner(queue);
  TBattleSession session(queue, runner);
  TNetPrinter printer(a.Quiet);
  session.Subscribe(&printer);
  TNetP2P link(queue, a.Name, settings);
  TLanTransport transport(link, kLanGameId, settings.TcpPort);
  TSessionNetHost host(session, queue);
  TNetBattle net(host, transport);
  // Host and net refer to each other, so the back link is set only once both exist.
  host.Attach(&net);
  const TAILevelProfile profile = GetLevelProfile(a.Level);
  // The local seat is the computer at the chosen level; its short name also names this side in the
  // replay.
  host.LocalSeat = TSeat{skComputer, a.Level, profile, LevelShortName(profile)};
  host.OnLog = [&printer](const std::string& l) { printer.Line("NET: " + l); };
  host.OnStarted = [&](const TNetStartInfo& i) {
    printer.Line(Fmt("Síť: hra zahájena s %s, hraješ za %s (%s)", SafePeerName(i.OppName),
                     std::string(i.LocalOwner == 1 ? "Královskou flotilu" : "Piráty"),
                     std::string(i.IsHost ? "hostitel" : "připojený")));
  };

  // What this side announces to the peer: level, rules fingerprint, name and version.
  TNetSideInfo me;
  me.Lvl = a.Level;
  me.Rules = RulesFingerprint();
  me.Name = a.Name;
  me.App = std::string(kAppVersion);
  bool ok = false;
  if (AHost) {
    TNetSetup setup;
    setup.MissionId = *mission;
    setup.HostLvl = a.Level;
    // The host always commands the Royal fleet (owner 1); the joiner gets the Pirates.
    setup.HostOwner = 1;
    setup.Rules = me.Rules;
    setup.MapHash = MissionFingerprint(GetMission(*mission));
    setup.AppVersion = me.App;
    std::string code;
    ok = net.HostGame(setup, me, 0, code);
    if (ok) printer.Line(Fmt("Síť: hostuji hru na %s (port %d)", code, transport.HostPort()));
  } else if (a.Discover) {
    ok = net.JoinGame("", me);
    printer.Line("Hledám hru na síti…");
  } else {
    // The guest role is taken before dialling so the connection starts as a guest, sending this
    // side's info as JSON.
    net.BecomeGuest(me);
    ok = transport.JoinAddress(joinAddr, joinPort, SideToJson(me));
  }

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::optional<Clock::time_point> overAt;
  bool timedOut = false;
  // Runs only if hosting or joining started; ends on transport error or finish, a voided game, an
  // agreed end, the patience after game over, or --timeout.
  while (ok) {
    queue.Pump();
    const TTransportInfo info = transport.Info();
    if (info.State == tsError || info.State == tsFinished || !net.VoidReason().empty()) break;
    if (session.Over()) {
      // Both sides report; a short wait lets the peer's report arrive.
      if (net.AgreedWinner() != 0 || !session.End() || session.End()->Winner == 0) break;
      if (!overAt) overAt = Clock::now();
      if (Clock::now() - *overAt > std::chrono::seconds(5)) break;
    }
    // Measured from start, so waiting for an opponent counts against --timeout too.
    if (a.Timeout > 0 && Clock::now() - start > std::chrono::duration<double>(a.Timeout)) {
      timedOut = true;
      break;
    }
    queue.Wait(std::chrono::milliseconds(50));
  }
  // Both are read before Leave, so the replay names and the summary reflect the game as it ended.
  const TTransportInfo info = transport.Info();
  const Byte agreed = net.AgreedWinner();
  if (timedOut) printer.Line("Síť: čas vypršel");
  net.Leave("end");
  // The goodbye leaves before the link closes.
  queue.Pump();

  TReplay& rec = session.Replay();
  // A replay is written only when a path was given and the battle actually began; a game that
  // never started leaves no file.
  if (!a.ReplayPath.empty() && session.Started()) {
    const std::string peer = SafePeerName(info.RemoteName);
    // Sides are named from the local owner: owning 1 puts this level on the Royal side and the
    // peer's name on the Pirate side.
    rec.Royal = net.LocalOwner() == 1 ? LevelShortName(profile) : peer;
    rec.Pirate = net.LocalOwner() == 1 ? peer : LevelShortName(profile);
    std::string err;
    if (!rec.SaveToFile(a.ReplayPath, err))
      return Fail("▶ Záznam bitvy nejde uložit: " + a.ReplayPath + " (" + err + ")");
    printer.Line(Fmt("▶ Záznam bitvy uložen (%d akcí): %s", rec.ActionCount(), a.ReplayPath));
  }
  // Printed in every case, including a failed start, so scripts always get a summary line.
  PrintNetSummary(session.State(), agreed);
  if (!ok) return 1;
  // Anything but an agreed end is a failed game for scripts.
  return agreed != 0 || (session.Over() && session.End() && session.End()->Winner == 0 &&
                         net.VoidReason().empty())
             ? 0
             : 1;
}

// Host and join each get these options bound to their own args object.
void CommonOptions(CLI::App* c, const std::shared_ptr<TLanArgs>& a) {
  c->add_option("--level", a->Level, "úroveň počítače, který za tebe velí, 0..5")
      ->required()
      ->type_name("ÚROVEŇ")
      ->check(LevelCheck("--level"));
  c->add_option("--name", a->Name, "jméno, které uvidí soupeř")->type_name("JMÉNO");
  c->add_option("--replay", a->ReplayPath, "záznam bitvy uloží do souboru")
      ->type_name("SOUBOR")
      ->check(PathCheck("--replay"));
  c->add_option("--timeout", a->Timeout, "nejdéle tolik sekund (0 = bez limitu)")->type_name("S");
  c->add_flag("--quiet", a->Quiet, "jen souhrnný řádek");
}

}  // namespace

TCommand AddLan(CLI::App& app) {
  CLI::App* lan =
      app.add_subcommand("lan", "bitva po místní síti proti jiné hře; za tebe velí počítač");
  // Exactly one of host or join must be given.
  lan->require_subcommand(1);
  const auto h = std::make_shared<TLanArgs>();
  CLI::App* host = lan->add_subcommand("host", "hostí hru a čeká na soupeře");
  host->add_option("--map", h->Map, "mise 0..5")->required()->type_name("MAPA");
  // 0 here means any free port; the join side has no --port and takes its port from the address.
  host->add_option("--port", h->Port, "TCP port (0 = libovolný volný)")
      ->type_name("PORT")
      ->check(CzechCheck([](const std::string& v) {
        const auto p = ParseInt(v);
        return p && *p >= 0 && *p <= 65535 ? std::string()
                                           : "--port musí být číslo 0..65535, ne " + v;
      }));
  host->add_option("--bind", h->Bind, "adresa, na které hostitel poslouchá")->type_name("ADRESA");
  CommonOptions(host, h);
  const auto j = std::make_shared<TLanArgs>();
  CLI::App* join = lan->add_subcommand("join", "připojí se ke hře hostitele");
  // Optional for the parser; RunLan requires it unless --discover is set.
  join->add_option("address", j->Address, "adresa hostitele")->type_name("ADRESA[:PORT]");
  join->add_flag("--discover", j->Discover, "hostitele najde na síti");
  CommonOptions(join, j);
  return {lan, [h, j, host] { return RunLan(host->parsed() ? *h : *j, host->parsed()); }};
}

}  // namespace kel::cli
