// The guide's overlay: dims the window, cuts a spotlight round the current step's target,
// draws a drag arrow and a pointing hand, and shows the parrot's text panel. It knows no
// game: the window resolves anchor keys, moves its camera and reports the player's events.
#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/guide/guide_steps.h"

class QPainter;

namespace kel {

class TGuideOverlay : public QWidget {
 public:
  // Hidden, its timer off, until a tour starts. AParent is the window it lies over.
  explicit TGuideOverlay(QWidget* AParent);
  ~TGuideOverlay() override;

  // The part of the parent the overlay covers (the window less the screenshot crop).
  void Place(const QRect& AArea);

  // Starts a tour (an empty list does nothing); a running tour is replaced without
  // OnFinished. AInset is the space kept free below the panel in its bottom position.
  void Start(const std::string& ASetKey, std::vector<TGuideStep> ASteps, double AInset);
  // Ends the running tour and calls OnFinished (ACompleted); nothing when none runs.
  void Stop(bool ACompleted);
  // A player event ("select", "plan", "move", …); completes an await step waiting for it.
  void Notify(const std::string& AEvent);
  // The portrait, cropped to the face as for captains' portraits.
  void SetMedalBitmap(const QPixmap& ABmp);
  // Top of the panel in its bottom position, in the overlay's coordinates.
  double BottomPanelTop();
  std::string StepKey() const;
  std::string StepAllow() const;
  std::string StepFrame() const;
  // Offers the "do not start automatically" line in this tour.
  void ShowCheck(bool AVisible, bool AChecked);

  bool Active() const { return FActive; }
  const std::string& SetKey() const { return FSetKey; }
  bool Checked() const { return FChecked; }
  bool Closed() const { return FClosed; }
  bool Pending() const { return FPending; }
  bool Quiet() const { return FQuiet; }
  // Quiet: the dim layer paints nothing (while the board animates).
  void SetQuiet(bool AQuiet);
  int Index() const { return FIdx; }
  int StepCount() const { return static_cast<int>(FSteps.size()); }

  // The panel's buttons and the dim layer, as a click on them does.
  void NextClick();
  void SkipClick();
  void CloseClick();
  void CheckClick();
  void DimClick();

  // What is shown now, for the window's tests and screenshots.
  bool HasSpot() const { return FHasSpot; }
  QRectF Spot() const { return FSpot; }
  bool HasArrow() const { return FArrow; }
  bool TopMode() const { return FTopMode; }
  bool Confirming() const { return FConfirm; }
  const std::string& HandText() const { return FHandText; }
  QString TitleText() const;
  QString BodyText() const;
  // The panel in the overlay's coordinates.
  QRectF PanelRect() const;
  double PanelHeight() const { return FPanelH; }
  // The panel's parts as shown now (tests): whether each is shown and its text.
  bool NextShown() const;
  bool SkipShown() const;
  bool CounterShown() const;
  bool WaitShown() const;
  bool CheckShown() const;
  QString NextCaption() const;
  QString SkipCaption() const;
  QString CounterText() const;
  QString WaitText() const;
  QString CheckText() const;
  // The dim layer takes clicks (otherwise they reach the window under it).
  bool DimTakesClicks() const;
  int NudgeTicks() const { return FNudge; }
  bool HandOn() const { return FHandOn; }
  QRectF HandRect() const { return FHandRect; }
  QPointF ArrowFrom() const { return FArrowA; }
  QPointF ArrowTo() const { return FArrowB; }
  // The widget holding the panel, the portrait and the buttons (a sibling above the dim).
  QWidget* PanelWidget() const;
  QWidget* NextButton() const;
  QWidget* SkipButton() const;
  QWidget* CloseButton() const;
  QWidget* CheckLine() const;
  // The cropped portrait; null until one is set.
  QPixmap Medal() const;
  // One animation tick, as the 60 ms timer runs it.
  void TimerTick();

  // Anchor key -> rectangle in the overlay's coordinates; false when nothing visible.
  std::function<bool(const std::string&, QRectF&)> OnResolveAnchor;
  // Moves the window's camera for a step's whole anchor text.
  std::function<void(const std::string&)> OnFocus;
  // A tour ended; true only when its last step was passed.
  std::function<void(bool)> OnFinished;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent*) override;

 private:
  struct TParts;  // the panel's widgets and the animation timer
  std::unique_ptr<TParts> FParts;
  friend class TGuidePanelHost;

  void ShowStep();
  void ResolveSpot();
  void LayoutPanel();
  double MeasurePanelHeight() const;
  void PaintDim(QPainter& ACanvas);
  void PaintHand(QPainter& ACanvas);
  void PaintArrow(QPainter& ACanvas);
  void PaintNudge(QPainter& ACanvas);
  void PaintPanel(QPainter& ACanvas);
  unsigned AccentColor() const;
  void SetDimTakesClicks(bool ATakes);
  void RefreshCheckText();
  void KeepPanelAbove();

  std::vector<TGuideStep> FSteps;
  int FIdx = 0;
  std::string FSetKey;
  bool FActive = false;
  QRectF FSpot;
  bool FHasSpot = false;
  bool FSpotRound = false;
  bool FTopMode = false;
  double FInset = 8;
  double FPulse = 0;
  bool FArrow = false;
  QPointF FArrowA, FArrowB;
  double FArrowR = 0;
  QRectF FArrowRB;
  bool FShowCheck = false;
  bool FChecked = false;
  bool FClickThrough = false;
  bool FClosed = false;
  std::string FHandText;
  double FHandT = 0;
  QRectF FHandRect;
  bool FHandOn = false;
  int FNudge = 0;
  bool FConfirm = false;
  bool FPending = false;
  bool FQuiet = false;
  double FPanelH = 0;
};

}  // namespace kel
