// The cards of networked play over the board: waiting for a guest (with the connect
// string to pass on), finding a host (the hosts found to pick from, or a connect string
// typed by hand), the emote panel and the emote toast. They only show and report presses;
// the window plays the game.
#pragma once

#include <QLabel>
#include <QTimer>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/widgets.h"

class QLineEdit;
class QVBoxLayout;

namespace kel {

class THudButton;

// A host that answered the search.
struct TFoundHost {
  std::string Name;  // as the host calls itself, already made safe to show
  std::string Address;
  int Port = 0;
};

class TNetCard : public TCardPanel {
 public:
  explicit TNetCard(QWidget* AParent);

  // Waiting for a guest: the text and the connect string (empty: none to show).
  void ShowWaiting(const QString& ATitle, const QString& AText, const QString& ACode);
  // Finding a host: the hosts found so far, the connect-string field.
  void ShowJoin(const QString& ATitle, const QString& AText);
  void SetText(const QString& AText);
  void SetHosts(const std::vector<TFoundHost>& AHosts);
  // Centred in a parent of that size, as wide as fits up to 440.
  void Place(QSize AParent);

  QString TitleText() const;
  QString BodyText() const;
  QString CodeText() const;
  int HostCount() const { return static_cast<int>(FHostButtons.size()); }
  QString HostCaption(int AIndex) const;
  bool JoinMode() const { return FJoin; }
  QLineEdit* CodeEdit() const { return FEdit; }

  // The presses, for the buttons and the tests.
  void PickHost(int AIndex);
  void ConnectClick();
  void CancelClick();

  std::function<void(int)> OnPickHost;
  std::function<void(const QString&)> OnConnect;
  std::function<void()> OnCancel;

 private:
  bool FJoin = false;
  QLabel* FTitle;
  QLabel* FText;
  QLabel* FCode;
  QWidget* FHostBox;
  QVBoxLayout* FHostRows;
  std::vector<TFlatButton*> FHostButtons;
  QWidget* FEditRow;
  QLineEdit* FEdit;
  TFlatButton* FConnect;
  TFlatButton* FCancel;
};

// The nine emotes in a row under the top bar, aligned right.
class TEmotePanel : public QWidget {
 public:
  explicit TEmotePanel(QWidget* AParent);
  void Place(QSize AParent, int ATop);
  void Press(int ACode);
  std::function<void(int)> OnEmote;

 private:
  std::array<THudButton*, 9> FButtons{};
};

// The toast of an emote, centred under the top bar; it hides itself after its time
// unless a newer toast replaced it.
class TEmoteToast : public QLabel {
 public:
  explicit TEmoteToast(QWidget* AParent);
  void Toast(const QString& AText, int AMs, QSize AParent, int ATop);

 private:
  QTimer FTimer;
};

}  // namespace kel
