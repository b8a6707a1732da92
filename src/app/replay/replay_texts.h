// What the replay viewer decides without a screen: whether a replay may start now, and the
// texts it logs and shows.
#pragma once

#include <string>

#include "records/replay.h"

namespace kel {

// What the window is doing when a replay is asked for.
struct TViewerBusy {
  bool Watching = false;    // a replay already plays
  bool Animating = false;   // an action is being shown
  bool Thinking = false;    // the computer searches its turn
  bool NetGame = false;     // a networked battle runs (not yet over)
  bool NetWaiting = false;  // hosting or joining a networked battle
  bool AIvsAI = false;      // a computer-against-computer battle runs
};

// Why a replay cannot start now, in Czech; empty when it can.
std::string ReplayStartRefusal(const TViewerBusy& ABusy);

// "▶ Přehrávám záznam file (summary) — verification"
std::string ReplayOpenLogLine(const TReplay& AReplay, const std::string& AVerifyInfo);

// The share message for a replay's file.
std::string ReplayShareText(const std::string& APath);

}  // namespace kel
