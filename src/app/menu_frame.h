// The main menu. For now a plain stand-in with the tiles whose screens exist (continue
// the battle, the log) and a quick start of each built-in mission; the picture tiles and
// the screens behind the rest come with the menu screens.
#pragma once

#include <QWidget>
#include <functional>

namespace kel {

class TFlatButton;

class TfrmMenu : public QWidget {
 public:
  explicit TfrmMenu(QWidget* AParent = nullptr);

  // Tile 10 (continue) is offered only with a suspended battle.
  void SetContinueEnabled(bool AEnabled);
  bool ContinueEnabled() const;

  // A tile of the menu; the window routes it (10 continue, 13 log).
  std::function<void(int)> OnMenuTile;
  // A built-in mission to start at once.
  std::function<void(int)> OnQuickBattle;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TFlatButton* FContinue;
};

}  // namespace kel
