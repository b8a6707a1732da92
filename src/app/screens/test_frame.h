// The developers' "Test" page behind menu tile 14: the sparring bots' panel. Five buttons
// switch the bots of levels 1..5 on and off, their labels say what each bot does, a choice
// sets how long humans have before a bot may join, and the log shows the pool's lines.
// The pool is made on the first switch and lives as long as the page (the window).
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "net/sparring.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kel {

class TfrmTest : public QWidget {
 public:
  explicit TfrmTest(QWidget* AParent = nullptr);
  ~TfrmTest() override;

  // Where the bots connect; tests point it at their service. Default: the online endpoint.
  void SetServiceUrl(std::string AUrl) { FUrl = std::move(AUrl); }
  void SetAccountFile(std::string APath) { FAccounts = std::move(APath); }
  // Button n: bot n off when the pool exists and the bot is on, else on.
  void SparClick(int AIdx);
  void Redraw();
  // The wait humans have before bots may join, seconds (10, 20, 30, 120).
  int BotWaitS() const;

  TKelSparring* Pool() const { return FPool.get(); }
  QPushButton* SparButton(int AIdx) const { return FButtons[static_cast<size_t>(AIdx)]; }
  QLabel* SparLabel(int AIdx) const { return FLabels[static_cast<size_t>(AIdx)]; }
  QLabel* ResultLine() const { return FResult; }
  QString LogText() const;

  std::function<void()> OnBack;

 private:
  void AddLog(const std::string& ALine);

  std::string FUrl;
  std::string FAccounts;
  std::unique_ptr<TKelSparring> FPool;
  std::array<QPushButton*, kSparBots + 1> FButtons{};
  std::array<QLabel*, kSparBots + 1> FLabels{};
  QComboBox* FWait = nullptr;
  QLabel* FResult = nullptr;
  QPlainTextEdit* FLog = nullptr;
  QTimer FTick;
};

}  // namespace kel
