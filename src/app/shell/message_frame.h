// The message frame: the one overlay for notes, questions and text input. A status
// picture, a title, a text and up to three buttons; a note may close itself after a
// countdown. A note lets presses outside its panel through; a question blocks the screen.
//
// A question's callbacks are never dropped: a message asked for while a question is open
// waits in a queue and shows once the question has been answered (a note replaces a note).
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;

namespace kel {

class TFlatButton;
class TPictureBox;

using TProc = std::function<void()>;
using TInputProc = std::function<void(const QString&)>;

// Width of a message button for a caption of that many characters.
int MessageButtonWidth(int ACaptionLength);

struct TMessageLayout {
  int PanelW = 0;
  int PanelH = 0;
  std::vector<int> ButtonW;  // the visible buttons, narrowed to fit when needed
};
// The panel for a usable area AArea x BArea: text height ATextH measured for PanelW - 30.
TMessageLayout LayoutMessageBox(double AArea, double BArea, double ATextH, bool AInput,
                                const std::vector<int>& AButtonW);
// The text width the panel gives for a usable width.
int MessageTextWidth(double AArea);

struct TMessageRequest {
  QString Picture = QStringLiteral("INFO");  // status picture
  QString Title;
  QString Text;
  int TimeoutMs = -1;  // notes: < 1 stays until pressed
  bool Confirm = false;
  QString Yes;
  QString No;
  QString Alt;
  TProc OnYes;
  TProc OnNo;
  TProc OnAlt;
  bool Input = false;
  QString InputDefault;
  TInputProc OnInput;
};

class TfrmMessage : public QWidget {
 public:
  explicit TfrmMessage(QWidget* AParent);

  // Shows the message, or queues it behind an open question: false when queued.
  bool Show(TMessageRequest ARequest);
  // A note (AConfirm false) or a question without callbacks.
  bool ShowMsg(const QString& ATitle, const QString& AText, int ATimeoutMs, bool AConfirm,
               const QString& AYesCaption = QString(), const QString& ANoCaption = QString(),
               const QString& AAltCaption = QString());
  // A question with "OK" and "Zrušit" and a text field; OK hands the text to AOnOk.
  bool ShowInput(const QString& ATitle, const QString& AText, const QString& ADefault,
                 TInputProc AOnOk);
  // Stops the countdown and hides the frame; shows a queued message next.
  void CloseOverlay();

  // Sizes the panel for the usable area (the window less the screenshot padding).
  void LayoutMessage(double AArea, double BArea);

  // One second of a note's countdown (the 1000 ms timer calls it).
  void CountdownTick();

  // The buttons, as a press would: the callback runs after the current event.
  void PressYes();
  void PressNo();
  void PressAlt();

  bool IsOpen() const { return isVisible(); }
  // An open question (its buttons answer something); blocks the screen.
  bool IsQuestion() const { return isVisible() && FQuestion; }
  bool InputMode() const { return FInputMode; }
  int SecsLeft() const { return FSecsLeft; }
  int Queued() const { return static_cast<int>(FQueue.size()); }
  QString TitleText() const;
  QString BodyText() const;
  QString CloseCaption() const;
  QString YesCaption() const;
  QString AltCaption() const;
  bool YesVisible() const;
  bool AltVisible() const;
  QRect PanelRect() const { return FPanelRect; }
  QLineEdit* InputField() const { return FInput; }
  TPictureBox* StatusPicture() const { return FImgStatus; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QTimer FTimer;
  int FSecsLeft = 0;
  QString FCloseBaseText;
  bool FInputMode = false;
  bool FQuestion = false;
  TProc OnConfirmYes;
  TProc OnConfirmNo;
  TProc OnConfirmAlt;
  TInputProc OnInput;
  std::deque<TMessageRequest> FQueue;

  TPictureBox* FImgStatus;
  QLabel* FTitle;
  QLabel* FText;
  QLineEdit* FInput;
  TFlatButton* FYes;
  TFlatButton* FAlt;
  TFlatButton* FClose;
  QRect FPanelRect;

  void Display(TMessageRequest ARequest);
  void Press(int AWhich);
  void DrainQueue();
  void ApplyMask();
};

}  // namespace kel
