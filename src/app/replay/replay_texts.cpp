/*
 * Text helpers for the replay viewer, with no screen involved: the reason a replay may not start
 * now, the log line written when one opens, and the message shown when its file is shared.
 */
#include "app/replay/replay_texts.h"

#include <filesystem>

#include "rules/format.h"

namespace kel {

// The checks run in a fixed order. An already playing replay is reported first, then a network
// game, then a turn still in progress.
std::string ReplayStartRefusal(const TViewerBusy& ABusy) {
  if (ABusy.Watching) return "Záznam se už přehrává.";
  if (ABusy.NetGame || ABusy.NetWaiting) return "Během síťové hry nejde záznam přehrát.";
  if (ABusy.Animating || ABusy.Thinking || ABusy.AIvsAI) return "Počkej na dokončení tahu.";
  return {};
}

std::string ReplayOpenLogLine(const TReplay& AReplay, const std::string& AVerifyInfo) {
  // Only the file name without its folder goes into the log. A replay that has no file gets a
  // placeholder instead.
  const std::string name = AReplay.FileName.empty()
                               ? std::string("(bez souboru)")
                               : std::filesystem::path(AReplay.FileName).filename().string();
  return Fmt("▶ Přehrávám záznam %s (%s) — %s", name, AReplay.Summary(), AVerifyInfo);
}

std::string ReplayShareText(const std::string& APath) {
  return "Soubor: " + APath +
         "\n(cesta je ve schránce) — příjemce ho dá do své složky záznamů a pustí v Deník › ▶ "
         "Záznamy.";
}

}  // namespace kel
