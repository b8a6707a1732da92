/*
 * Turns the networked battle into printed lines: each log line and each accepted action, rendered
 * by ActionLogLine from the state before it, gets a local clock stamp unless quiet, and the
 * closing JSON summary always prints.
 */
#include "cli/net_printer.h"

#include <ctime>
#include <iostream>

#include "battle/action_text.h"
#include "cli/cli_common.h"
#include "records/state_hash.h"
#include "rules/format.h"

namespace kel::cli {

std::string ClockStamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return Fmt("%.2d:%.2d:%.2d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void TNetPrinter::Line(const std::string& ALine) const {
  if (!FQuiet) std::cout << ClockStamp() << " " << ALine << std::endl;
}

void TNetPrinter::ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                                 const TSimState&) {
  Line(ActionLogLine(ABefore, AAction));
}

void PrintNetSummary(const TSimState& AState, Byte AAgreedWinner) {
  Json j = Json::object();
  // The winner is cast to int so that the JSON holds a number, and the flush lets a reader on the
  // pipe see the summary at once.
  j["winner"] = static_cast<int>(AAgreedWinner);
  j["rounds"] = AState.TurnNumber;
  j["royal_left"] = AState.CountAlive(1);
  j["pirates_left"] = AState.CountAlive(2);
  j["hash"] = StateHash(AState);
  PrintJson(j);
  std::cout.flush();
}

}  // namespace kel::cli
