// A whole battle of random legal actions, printed as it goes and optionally recorded.
#include <iostream>

#include "battle/battle_session.h"
#include "cli/commands.h"
#include "records/action_wire.h"
#include "records/replay.h"
#include "records/state_hash.h"
#include "rules/missions.h"
#include "rules/playout.h"

namespace kel::cli {

namespace {

// Empty text keeps mission 0 and seed 1; a mission is valid only when MissionById returns an Id
// other than -1, and the seed's parsed integer is cast to uint64, so a negative value wraps
// around.
int Play(const std::string& missionText, const std::string& seedText,
         const std::string& replayPath) {
  int mission = 0;
  std::uint64_t seed = 1;
  if (!missionText.empty()) {
    auto m = ParseInt(missionText);
    if (!m || MissionById(*m).Id == -1)
      return Fail("mise " + missionText + " neexistuje (0..5, -2, -3)");
    mission = *m;
  }
  if (!seedText.empty()) {
    auto s = ParseInt(seedText);
    if (!s) return Fail("semínko musí být číslo: " + seedText);
    seed = static_cast<std::uint64_t>(*s);
  }
  const TMissionDef m = MissionById(mission);
  // Chance plays both fleets by hand, through the same session as every other battle.
  TPumpedUiQueue queue;
  TInlineJobRunner jobs(queue);
  TBattleSession battle(queue, jobs);
  TBattleSetup setup;
  setup.Start = CreateBattleState(m);
  setup.MissionId = m.Id;
  setup.MissionName = MissionName(m);
  // Both seats are hotseat, so the session waits for actions, and this loop supplies them for both
  // fleets.
  setup.Seats[0] = {skHotseat, 0, {}, "Náhoda"};
  setup.Seats[1] = {skHotseat, 0, {}, "Náhoda"};
  // Both fleets are driven by chance: recorded as a computer-against-computer battle.
  setup.ReplayMode = "aivsai";
  battle.Start(setup);
  battle.Begin();
  std::cout << "Mise: " << MissionName(m) << " (" << setup.Start.Units.size() << " lodí)\n";
  TPlayoutRng rng{seed};
  std::vector<TGameAction> scratch;
  // The side and kind indices are taken modulo the table size, so an unexpected value prints "?"
  // rather than reading past the end.
  static const char* const kSide[3] = {"?", "Královští", "Piráti"};
  static const char* const kKind[6] = {"plavba", "otočení", "salva", "schopnost", "kotví", "?"};
  int steps = 0;
  while (!battle.Over()) {
    const TSimState& st = battle.State();
    TGameAction act;
    // A half-turn takes at most 200 random actions; when the cap is hit or no legal action is
    // left, the turn ends, the queue is pumped so the session can process the change, and the
    // counter resets.
    if (steps++ < 200 && PickRandomAction(st, rng, act, scratch)) {
      const TUnit& s = st.Units[static_cast<size_t>(act.UnitIndex)];
      std::cout << "kolo " << st.TurnNumber << " " << kSide[st.ActivePlayer % 3] << ": loď "
                << act.UnitIndex << " " << kKind[act.Kind % 6] << " (" << s.Pos.Q << "," << s.Pos.R
                << ")→(" << act.MoveTo.Q << "," << act.MoveTo.R << ")";
      if (act.Kind == akAttack || act.Kind == akAbility)
        std::cout << " cíl (" << act.AttackTarget.Q << "," << act.AttackTarget.R << ")";
      std::cout << "\n";
      // Play returns an empty string when it accepts the action; any reason means the session
      // refused an action the picker chose as legal.
      if (const std::string why = battle.Play(act); !why.empty())
        return Fail("vnitřní chyba: náhodná akce odmítnuta: " + why);
      continue;
    }
    steps = 0;
    battle.EndTurn();
    queue.Pump();
  }
  // A battle without an end record reports winner 0, printed as "?".
  const Byte winner = battle.End() ? battle.End()->Winner : 0;
  std::cout << "Vítěz: " << kSide[winner % 3] << " v kole " << battle.State().TurnNumber
            << " (hash " << StateHash(battle.State()) << ")\n";
  // The recording is written only when --replay was given; both names are "Náhoda", and the local
  // side is set to 1.
  if (replayPath.empty()) return 0;
  TReplay rec = battle.Replay();
  rec.Royal = "Náhoda";
  rec.Pirate = "Náhoda";
  rec.LocalSide = 1;
  rec.Title = std::string("Vítěz: ") + kSide[winner % 3];
  rec.Desc = "Náhodné tahy, semínko " + std::to_string(seed);
  std::string err;
  if (!rec.SaveToFile(replayPath, err)) return Fail("záznam nejde uložit: " + err);
  std::cout << "Záznam bitvy uložen (" << rec.ActionCount() << " akcí): " << replayPath << "\n";
  return 0;
}

}  // namespace

TCommand AddPlay(CLI::App& app) {
  struct TArgs {
    std::string Mission, Seed, Replay;
  };
  const auto a = std::make_shared<TArgs>();
  CLI::App* c = app.add_subcommand("play", "bitva náhodných platných tahů, volitelně zaznamenaná");
  c->add_option("mission", a->Mission, "mise 0..5, -2, -3 (výchozí 0)")->type_name("MISE");
  c->add_option("seed", a->Seed, "semínko náhodných tahů (výchozí 1)")->type_name("SEMÍNKO");
  c->add_option("--replay", a->Replay, "záznam bitvy uloží do souboru")
      ->type_name("SOUBOR")
      ->check(PathCheck("--replay"));
  return {c, [a] { return Play(a->Mission, a->Seed, a->Replay); }};
}

}  // namespace kel::cli
