// The log page ("Deník"): the whole battle log, scrolled to its end, with the way back to
// the battle, the export to the clipboard and the documents folder, and the replays.
#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace kel {

class TFlatButton;

class TLogPage : public QWidget {
 public:
  explicit TLogPage(QWidget* AParent = nullptr);

  void AppendLine(const QString& ALine);
  void ClearLines();
  QString Text() const;
  // The "⚓ Zpět do bitvy" button shows only while a battle is on (screen mode 1).
  void SetBackToBattleVisible(bool AVisible);
  bool BackToBattleVisible() const;

  std::function<void()> OnBackToBattle;
  std::function<void()> OnExport;
  // "▶ Záznamy": the replay list; "▶": the last battle's replay.
  std::function<void()> OnReplayList;
  std::function<void()> OnLastReplay;

 private:
  QPlainTextEdit* FText;
  TFlatButton* FBack;
  TFlatButton* FExport;
  TFlatButton* FReplays;
  TFlatButton* FLastReplay;
};

}  // namespace kel
