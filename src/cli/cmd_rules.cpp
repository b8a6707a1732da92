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

Json Outcome(Byte winner, const TSimState& st) {
  Json j = Json::object();
  j["winner"] = winner;
  j["hash"] = StateHash(st);
  j["state"] = StateToJson(st);
  return j;
}

}  // namespace

int CmdNew(const Args& a) {
  if (a.size() != 1) return Fail("použití: new MISSION | CAMP_02:3 | FILE:INDEX");
  auto id = ParseInt(a[0]);
  if (!id && a[0].find(':') != std::string::npos) {
    std::string err;
    const auto st = CampaignMapState(a[0], err);
    if (!st) return Fail(err);
    PrintJson(StateToJson(*st));
    return 0;
  }
  if (!id) return Fail("mise musí být číslo: " + a[0]);
  const TMissionDef m = MissionById(*id);
  if (m.Id == -1) return Fail("mise " + a[0] + " neexistuje (0..5, -2, -3)");
  PrintJson(StateToJson(CreateBattleState(m)));
  return 0;
}

int CmdHash(const Args& a) {
  if (a.size() != 1) return Fail("použití: hash STATE");
  std::string err;
  auto st = LoadState(a[0], err);
  if (!st) return Fail(err);
  std::cout << StateHash(*st) << "\n";
  return 0;
}

int CmdReach(const Args& a) {
  if (a.size() != 2) return Fail("použití: reach STATE UNIT");
  std::string err;
  auto st = LoadState(a[0], err);
  if (!st) return Fail(err);
  auto u = ParseUnit(*st, a[1], err);
  if (!u) return Fail(err);
  Json out = Json::array();
  for (const TReachableHex& r : ReachableHexes(*st, *u))
    out.push_back(
        {{"q", r.Coord.Q}, {"r", r.Coord.R}, {"facing", r.EndFacing}, {"cost", r.CostAP}});
  PrintJson(out);
  return 0;
}

int CmdTargets(const Args& a) {
  if (a.size() != 2 && a.size() != 5) return Fail("použití: targets STATE UNIT [Q R FACING]");
  std::string err;
  auto st = LoadState(a[0], err);
  if (!st) return Fail(err);
  auto u = ParseUnit(*st, a[1], err);
  if (!u) return Fail(err);
  const TUnit& s = st->Units[static_cast<size_t>(*u)];
  THexCoord from = s.Pos;
  int facing = s.Facing;
  if (a.size() == 5) {
    auto q = ParseInt(a[2]), r = ParseInt(a[3]), f = ParseInt(a[4]);
    if (!q || !r || !f || *f < 0 || *f > 5) return Fail("Q R FACING musí být čísla, FACING 0..5");
    from = {*q, *r};
    facing = *f;
  }
  Json out = Json::array();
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

int CmdLegal(const Args& a) {
  if (a.size() != 2) return Fail("použití: legal STATE UNIT");
  std::string err;
  auto st = LoadState(a[0], err);
  if (!st) return Fail(err);
  auto u = ParseUnit(*st, a[1], err);
  if (!u) return Fail(err);
  for (const TGameAction& act : LegalActions(*st, *u)) PrintJson(ActionToJson(act));
  return 0;
}

int CmdApply(const Args& a) {
  if (a.size() != 2) return Fail("použití: apply STATE ACTION");
  std::string err;
  auto st = LoadState(a[0], err);
  if (!st) return Fail(err);
  auto text = ReadInput(a[1], err);
  if (!text) return Fail(err);
  const Json j = JsonParse(*text);
  TGameAction act;
  if (j.is_discarded() || !ActionFromJson(j, act))
    return Fail("akce není platná (potřebuje \"kind\" 0..5 a \"u\")");
  std::string reason;
  if (!IsLegalAction(*st, act, reason)) return Fail(reason);
  const TSimState next = ApplyAction(*st, act);
  PrintJson(Outcome(next.CheckVictory(vtImmediate), next));
  return 0;
}

int CmdEndTurn(const Args& a) {
  if (a.size() != 1) return Fail("použití: endturn STATE");
  std::string err;
  auto st = LoadState(a[0], err);
  if (!st) return Fail(err);
  const Byte winner = st->CheckVictory(vtEndOfTurn);
  if (winner == 0) st->EndTurn();
  PrintJson(Outcome(winner, *st));
  return 0;
}

}  // namespace kel::cli
