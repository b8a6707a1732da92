// The replay viewer: a recorded battle played as a film on the battle screen. Each
// half-turn starts from its recorded state and each action is shown with the board's own
// animation before it lands through a battle session of the viewer's own, so the player's
// battle (live, suspended or just ended) waits untouched and comes back when the film stops.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/battle_screen/battle_state.h"
#include "app/battle_screen/hud.h"
#include "app/board/board_camera.h"
#include "battle/battle_session.h"
#include "battle/replay_watch.h"

class QLabel;
class QPainter;
class QWidget;

namespace kel {

class TFormMain;
class TFlatButton;
class TfrmReplays;

// The control bar's buttons.
enum TRpButton { rbPause, rbSpeed, rbNext, rbKino, rbShare, rbStop };

class TReplayViewer : public QObject, private IBattleObserver {
 public:
  explicit TReplayViewer(TFormMain& AWindow);
  ~TReplayViewer() override;

  // Starts watching; false (with a message, nothing changed) when it cannot start now or
  // the replay has no half-turn. AFromList: stopping leads back to the replay list.
  bool Open(const TReplay& AReplay, bool AFromList);
  // The same for a file; a file that cannot be read is said so.
  bool OpenFile(const std::string& APath, bool AFromList);
  // Leaves the viewer; the player's battle comes back. ANavigate: to the list or the menu.
  void Stop(bool ANavigate);
  // The log page's ▶: the battle saved last in this run, else the newest replay file.
  bool OpenLast();

  // The replay list (Deník › ▶ Záznamy), made on first use and read afresh each time.
  void ShowList();
  // Packs the files into a zip in the documents folder and says how it went.
  void PackSelected(const std::vector<std::string>& AFiles);
  TfrmReplays* List() const { return FList; }

  // One step of playback (the 150 ms timer).
  void Tick();
  void BarClick(TRpButton AButton);
  void SetKino(bool AOn);
  void Share();

  bool Active() const { return FWatch.Active(); }
  bool Kino() const { return FKino; }
  bool FromList() const { return FFromList; }
  const TReplayWatch& Watch() const { return FWatch; }
  const QString& Caption() const { return FCaption; }
  QString PauseLabel() const;
  QString SpeedLabel() const;
  // The bar's labels from the film as it stands.
  void UpdateBar();
  QWidget* Bar() const { return FBar; }
  QLabel* CaptionBox() const { return FCaptionBox; }

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  class TNoJobs final : public IJobRunner {
   public:
    void Run(std::function<TAITurn()>, std::function<void(TAITurn)>) override {}
  };

  void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                      const TSimState& AAfter) override;
  void BuildControls();
  void FrameStarted();
  void ActionDone(unsigned AGen);
  void ShowEnd();
  void Restart();
  void SetCaption(const QString& AText);
  void Layout();

  TFormMain& W;
  TNoJobs FNoJobs;
  TBattleSession FSession;
  TReplayWatch FWatch;
  QTimer FTimer;
  bool FKino = false;
  bool FFromList = false;
  unsigned FGen = 0;  // a shown action of an older film lands nowhere
  QString FCaption;
  // The player's battle screen as it was, put back on stop.
  TBattleScreenState FSaved;
  THudState FSavedHud;
  TBoardCamera FSavedCam;
  QPoint FPressAt;
  QRectF FLayoutCard;  // the report card the bar was last placed against
  // The board's cards, set aside while the cinema runs.
  std::function<void(QPainter&, QSizeF)> FPaintHud;
  std::function<bool(QPointF)> FHudPress;

  QWidget* FBar = nullptr;
  TFlatButton* FPause = nullptr;
  TFlatButton* FSpeed = nullptr;
  QLabel* FCaptionBox = nullptr;
  TfrmReplays* FList = nullptr;
};

}  // namespace kel
