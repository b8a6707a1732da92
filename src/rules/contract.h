// How a battle's end is presented and reported.
#pragma once

#include <string>

namespace kel {

enum TGameResult { grWin, grLoss, grDraw };
enum TEndResult { erWin, erLoss, erDraw, erConfirm };
enum TEndGameKind { egYouWin, egYouLose, egDraw, egWinnerNamed, egNoContest };

struct TEndGameDecision {
  TEndGameKind Kind = egNoContest;
  TEndResult Result = erDraw;
  std::string WinnerName;
  bool NetOwnsRender = false;
};

}  // namespace kel
