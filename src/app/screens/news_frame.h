// A full-window list screen (the news list is one): a header with back, title and an
// optional right button, an optional hint, and a scrolling column of row cards.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kel {

class TFlatButton;

struct TKelListRow {
  QString Title;
  QString Sub;
  QString Right;
  bool Locked = false;
  int Lines = 0;  // text lines of Sub; 0 or less gives a fixed height
};

// The rows of a news text: one entry per line, "version|date|text"; carriage returns
// are dropped and lines with fewer than three fields skipped.
std::vector<TKelListRow> ParseNews(std::string_view AText);
// Height of a row card: 92 without a line count, else 17 per line + 50.
int ListRowHeight(const TKelListRow& ARow);

class TKelListView : public QWidget {
 public:
  explicit TKelListView(QWidget* AParent = nullptr);

  // An empty right caption hides the right button.
  void SetHeader(const QString& ATitle, const QString& ABack, const QString& ARight);
  void SetHint(const QString& AText);
  void SetRows(const std::vector<TKelListRow>& ARows);

  int RowCount() const { return static_cast<int>(FRows.size()); }
  QString Title() const;
  // Presses of the tests: the events run after the current one, as a press's would.
  void BackClick();
  void RowClick(int AIndex);

  std::function<void()> OnBack;
  std::function<void()> OnRight;
  std::function<void(int)> OnRowClick;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QLabel* FTitle;
  TFlatButton* FBack;
  TFlatButton* FRight;
  QLabel* FHint;
  QScrollArea* FScroll;
  QWidget* FList;
  QVBoxLayout* FListCol;
  std::vector<QWidget*> FRows;
};

}  // namespace kel
