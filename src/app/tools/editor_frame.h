// The map editor's page (menu tile 8): the board in edit mode with the brush preview under
// the pointer, the tool bar (brushes, ships, objective, wind, size, computer level, undo)
// and the file buttons. The page edits its own map (never the battle); the window does the
// files, the clipboard and the battle start through the events.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/battle_screen/battle_state.h"
#include "app/tools/map_editor.h"

class QLabel;

namespace kel {

class TBoardView;
class TFlatButton;

class TfrmEditor : public QWidget {
 public:
  explicit TfrmEditor(QWidget* AParent = nullptr);

  // A new map to edit (the undo steps of the last one go); AName is what saving proposes.
  void SetMap(TMapEditor AEditor, const QString& AName);
  const TMapEditor& Editor() const { return FEd; }
  // The name the map was loaded or saved under; empty for a new map.
  const QString& MapName() const { return FName; }
  void SetMapName(const QString& AName);
  // The map differs from the one last loaded or saved.
  bool Dirty() const;
  void MarkSaved();
  void SetStatus(const QString& AText);
  QString StatusText() const;

  // What a press on the board or a key does, for tests and the window's key handling.
  void ClickHex(const THexCoord& AHex);
  void DragHex(const THexCoord& AHex);
  bool EditorKey(int AKey, const QString& AText);
  // The tool bar's buttons by caption prefix as a player presses them.
  TFlatButton* Button(const QString& AName) const;
  TBoardView* Board() const { return FBoard; }

  std::function<void()> OnBack;
  std::function<void()> OnNew;
  std::function<void()> OnSave;
  std::function<void()> OnLoad;
  std::function<void()> OnPaste;
  std::function<void()> OnShare;
  std::function<void()> OnPlay;
  // An edit's log line.
  std::function<void(const std::string&)> OnLog;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* AObj, QEvent* AEvent) override;

 private:
  TFlatButton* AddButton(const QString& ACaption, const QString& AName, std::function<void()> AFn);
  void Tool(std::string (*AOp)(TMapEditor&));
  void Edited();
  void Refresh();
  void LayoutPage();
  void PaintPreview(class QPainter& ACanvas);
  // The hex under a board point, or (-1, -1) when the point is beside every hex.
  THexCoord HexAt(QPointF APoint) const;

  TMapEditor FEd;
  QString FName;
  TSimState FSaved;
  int FSavedLevel = 0;
  TBattleScreenState FView;
  bool FPainting = false;

  QWidget* FHeader = nullptr;
  TFlatButton* FBack = nullptr;
  QLabel* FTitle = nullptr;
  TBoardView* FBoard = nullptr;
  QLabel* FStatus = nullptr;
  QLabel* FCheck = nullptr;
  std::vector<TFlatButton*> FTools;  // laid out in rows under the board
  std::vector<QString> FNames;
  std::vector<int> FGroupOf;  // brushes 0, map settings 1, files 2
  int FAddGroup = 0;
  int FShownGroup = 0;
  std::array<TFlatButton*, 3> FGroupBtn{};
};

}  // namespace kel
