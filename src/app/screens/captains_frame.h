// The captains list: switch the active captain, delete one (two presses on its box), or
// pick the second player of a hotseat battle.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kel {

class TFlatButton;
class TGfxHelper;

class TfrmCaptains : public QWidget {
 public:
  explicit TfrmCaptains(QWidget* AParent = nullptr);

  void Init(TGfxHelper* AGfx, const QStringList& AAvatarRes);
  // One row per captain; the active one highlighted; delete boxes with ACanDelete.
  void SetList(const QString& ATitle, const std::vector<std::string>& AIds,
               const QStringList& ANames, const QStringList& AInfos,
               const std::vector<int>& AAvatars, const std::string& AActiveId, bool ACanDelete);
  void SetHint(const QString& AHint);
  void SetBackText(const QString& AText);
  void BtnBackClick();

  // A captain shown but not selectable (the hotseat's first player); set before SetList.
  std::string DisabledId;
  // A last card "+ Nový kapitán"; set before SetList.
  bool ShowNewCard = false;

  std::function<void(const std::string&)> OnPick;
  std::function<void(const std::string&)> OnDelete;
  std::function<void()> OnBack;
  std::function<void()> OnNew;

  // The rows, for the window and the tests.
  int RowCount() const { return static_cast<int>(FRows.size()); }
  TFlatButton* Row(int AIndex) const;
  TFlatButton* DeleteBox(int AIndex) const;
  TFlatButton* NewCard() const { return FNewCard; }
  QString RowName(int AIndex) const;
  QString TitleText() const;
  QString HintText() const;
  QString BackText() const;
  // The row whose delete box waits for its second press, -1 for none.
  int ArmedRow() const { return FArmedDel; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  struct TRow {
    std::string Id;
    TFlatButton* Button = nullptr;
    TFlatButton* Delete = nullptr;
    QLabel* Name = nullptr;
  };
  void Disarm();
  void DeletePressed(int AIndex);

  TGfxHelper* FGfx = nullptr;
  QStringList FAvatarRes;
  int FArmedDel = -1;
  std::vector<TRow> FRows;
  TFlatButton* FNewCard = nullptr;

  TFlatButton* FBack;
  QLabel* FTitle;
  QLabel* FHint;
  QWidget* FList;
  QVBoxLayout* FListLay;
};

}  // namespace kel
