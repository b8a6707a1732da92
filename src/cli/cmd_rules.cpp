// The rules engine on the command line.
#include <iostream>

#include "cli/commands.h"
#include "records/action_wire.h"
#include "records/state_hash.h"
#include "records/state_json.h"
#include "rules/actions.h"
#include "rules/gunnery.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel::cli {

namespace {

// The shape that apply and endturn print: the winner byte, the state hash and the full state.
Json Outcome(Byte winner, const TSimState& st) {
  Json j = Json::object();
  j["winner"] = winner;
  j["hash"] = StateHash(st);
  j["state"] = StateToJson(st);
  return j;
}

int New(const std::string& mission) {
  // Integers come first, so "-2" is a mission; text that isn't a number but contains a colon is
  // treated as a campaign map, and anything else is an error.
  auto id = ParseInt(mission);
  if (!id && mission.find(':') != std::string::npos) {
    std::string err;
    const auto st = CampaignMapState(mission, err);
    if (!st) return Fail(err);
    PrintJson(StateToJson(*st));
    return 0;
  }
  if (!id) return Fail("mise musí být číslo: " + mission);
  const TMissionDef m = MissionById(*id);
  if (m.Id == -1) return Fail("mise " + mission + " neexistuje (0..5, -2, -3)");
  PrintJson(StateToJson(CreateBattleState(m)));
  return 0;
}

int Hash(const std::string& state) {
  std::string err;
  auto st = LoadState(state, err);
  if (!st) return Fail(err);
  std::cout << StateHash(*st) << "\n";
  return 0;
}

int Reach(const std::string& state, const std::string& unit) {
  std::string err;
  auto st = LoadState(state, err);
  if (!st) return Fail(err);
  auto u = ParseUnit(*st, unit, err);
  if (!u) return Fail(err);
  Json out = Json::array();
  // One object per reachable hex, with the facing the ship ends in and the action-point cost of
  // getting there.
  for (const TReachableHex& r : ReachableHexes(*st, *u))
    out.push_back(
        {{"q", r.Coord.Q}, {"r", r.Coord.R}, {"facing", r.EndFacing}, {"cost", r.CostAP}});
  PrintJson(out);
  return 0;
}

// AAt: empty, or the Q, R and facing to fire from instead of the ship's own.
int Targets(const std::string& state, const std::string& unit, const Args& at) {
  // Exactly zero or exactly three at-values are accepted; one or two are refused before the state
  // is even loaded.
  if (!at.empty() && at.size() != 3) return Fail("Q R KURZ se zadávají všechny tři, nebo žádný");
  std::string err;
  auto st = LoadState(state, err);
  if (!st) return Fail(err);
  auto u = ParseUnit(*st, unit, err);
  if (!u) return Fail(err);
  const TUnit& s = st->Units[static_cast<size_t>(*u)];
  THexCoord from = s.Pos;
  int facing = s.Facing;
  if (at.size() == 3) {
    auto q = ParseInt(at[0]), r = ParseInt(at[1]), f = ParseInt(at[2]);
    // A facing counts only in the range 0..5; Q and R may be any integers.
    if (!q || !r || !f || *f < 0 || *f > 5) return Fail("Q R FACING musí být čísla, FACING 0..5");
    from = {*q, *r};
    facing = *f;
  }
  Json out = Json::array();
  // Both the targets and each target's fire zone and damage are computed from the override
  // position and facing when given, otherwise from the ship's own.
  for (int t : TargetsInArc(*st, *u, from, facing)) {
    const THexCoord p = st->Units[static_cast<size_t>(t)].Pos;
    out.push_back({{"index", t},
                   {"q", p.Q},
                   {"r", p.R},
                   {"zone", FireZone(from, facing, p)},
                   {"damage", ComputeDamage(*st, *u, t, from, facing)}});
  }
  PrintJson(out);
  return 0;
}

int Legal(const std::string& state, const std::string& unit) {
  std::string err;
  auto st = LoadState(state, err);
  if (!st) return Fail(err);
  auto u = ParseUnit(*st, unit, err);
  if (!u) return Fail(err);
  // Each action is printed as its own JSON value, one per line, not as one array.
  for (const TGameAction& act : LegalActions(*st, *u)) PrintJson(ActionToJson(act));
  return 0;
}

int Apply(const std::string& state, const std::string& action) {
  std::string err;
  auto st = LoadState(state, err);
  if (!st) return Fail(err);
  auto text = ReadInput(action, err);
  if (!text) return Fail(err);
  const Json j = JsonParse(*text);
  TGameAction act;
  // A parse failure (a discarded JSON value) and a malformed action both get the same message.
  if (j.is_discarded() || !ActionFromJson(j, act))
    return Fail("akce není platná (potřebuje \"kind\" 0..5 a \"u\")");
  std::string reason;
  // Legality is checked before ApplyAction, and the rules' reason for a refusal becomes the error
  // line.
  if (!IsLegalAction(*st, act, reason)) return Fail(reason);
  const TSimState next = ApplyAction(*st, act);
  // After a single action, only immediate victory conditions are checked.
  PrintJson(Outcome(next.CheckVictory(vtImmediate), next));
  return 0;
}

int EndTurn(const std::string& state) {
  std::string err;
  auto st = LoadState(state, err);
  if (!st) return Fail(err);
  // The end-of-turn victory check runs first; the turn advances only when it finds no winner, so a
  // decided battle prints its state unchanged.
  const Byte winner = st->CheckVictory(vtEndOfTurn);
  if (winner == 0) st->EndTurn();
  PrintJson(Outcome(winner, *st));
  return 0;
}

}  // namespace

std::vector<TCommand> AddRulesCommands(CLI::App& app) {
  // Every command's arguments live as long as the program.
  struct TArgs {
    std::string Mission, State, Unit, Action;
    Args At;
  };
  // All commands share one TArgs, which works because only one command runs; the state and unit
  // helpers capture it by reference and are used only while this function adds options.
  const auto a = std::make_shared<TArgs>();
  const auto state = [&a](CLI::App* c) {
    return c->add_option("state", a->State, "stav bitvy: soubor JSON, '-' nebo text JSON")
        ->required()
        ->type_name("STAV");
  };
  const auto unit = [&a](CLI::App* c) {
    return c->add_option("unit", a->Unit, "pořadí lodi ve stavu (od 0)")
        ->required()
        ->type_name("LOĎ");
  };
  std::vector<TCommand> out;

  CLI::App* c = app.add_subcommand("new", "počáteční stav vestavěné mise nebo mapy kampaně");
  c->add_option("mission", a->Mission,
                "mise 0..5, -2, -3, nebo mapa kampaně CAMP_02:3 či SOUBOR:POŘADÍ (od 1)")
      ->required()
      ->type_name("MISE");
  out.push_back({c, [a] { return New(a->Mission); }});

  c = app.add_subcommand("hash", "hash stavu");
  state(c);
  out.push_back({c, [a] { return Hash(a->State); }});

  c = app.add_subcommand("reach", "dosažitelné hexy lodi: [{\"q\",\"r\",\"facing\",\"cost\"}]");
  state(c);
  unit(c);
  out.push_back({c, [a] { return Reach(a->State, a->Unit); }});

  c = app.add_subcommand("targets", "cíle v palebném úhlu lodi se zónou a poškozením");
  state(c);
  unit(c);
  c->add_option("at", a->At, "pálit z hexu Q R s kurzem 0..5 místo z místa lodi")
      ->expected(0, 3)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->type_name("Q R KURZ");
  out.push_back({c, [a] { return Targets(a->State, a->Unit, a->At); }});

  c = app.add_subcommand("legal", "platné akce lodi, jedna na řádek");
  state(c);
  unit(c);
  out.push_back({c, [a] { return Legal(a->State, a->Unit); }});

  c = app.add_subcommand("apply", "provede platnou akci: {\"winner\",\"hash\",\"state\"}");
  state(c);
  c->add_option("action", a->Action, "akce ve tvaru pro přenos: soubor, '-' nebo text JSON")
      ->required()
      ->type_name("AKCE");
  out.push_back({c, [a] { return Apply(a->State, a->Action); }});

  c = app.add_subcommand("endturn", "kontrola vítězství na konci tahu, pak tah druhé strany");
  state(c);
  out.push_back({c, [a] { return EndTurn(a->State); }});
  return out;
}

}  // namespace kel::cli
