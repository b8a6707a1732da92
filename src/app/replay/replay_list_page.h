// The replay list ("Deník › ▶ Záznamy"): the saved battles newest first, each row selected
// by a press and played by its "▶"; select all, pack the selected ones into a zip, close.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/replay/replay_list.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kel {

class TFlatButton;

// One row: its label and a "▶" box at the right end.
class TReplayRow : public QWidget {
 public:
  TReplayRow(const QString& AText, QWidget* AParent);
  void SetText(const QString& AText);
  void SetSelected(bool ASelected);
  const QString& Text() const { return FText; }
  std::function<void()> OnToggle;
  std::function<void()> OnPlay;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QRectF PlayBox() const;
  QString FText;
  bool FSelected = false;
};

class TfrmReplays : public QWidget {
 public:
  explicit TfrmReplays(QWidget* AParent = nullptr);

  // New files (newest first); the selection is cleared and the rows built.
  void ShowFiles(std::vector<std::string> AFiles);
  void RowClick(int AIndex);
  void PlayClick(int AIndex);
  // "☑ Vše": all, or none when all were.
  void AllClick();
  void SendClick();
  void CloseClick();

  const TReplayPick& Pick() const { return FPick; }
  int RowCount() const { return static_cast<int>(FRows.size()); }
  QString RowText(int AIndex) const;
  QString SendCaption() const;
  bool EmptyShown() const;

  std::function<void(const std::string&)> OnPlay;
  // Packs the selected files (never called with none selected).
  std::function<void(const std::vector<std::string>&)> OnSend;
  std::function<void(const QString&)> OnNote;
  std::function<void()> OnClose;

 private:
  void UpdateButtons();

  TReplayPick FPick;
  std::vector<std::string> FSummaries;  // each row's text without the mark
  std::vector<TReplayRow*> FRows;
  QLabel* FTitle = nullptr;
  QLabel* FEmpty = nullptr;
  QScrollArea* FScroll = nullptr;
  QWidget* FRowsBox = nullptr;
  QVBoxLayout* FRowsCol = nullptr;
  TFlatButton* FAll = nullptr;
  TFlatButton* FSend = nullptr;
  TFlatButton* FClose = nullptr;
};

}  // namespace kel
