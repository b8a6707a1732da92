/*
 * The map editor page: a header with a back button and title, a board view of the map being
 * edited, a status line, a check line, and tool buttons in three groups. Buttons run operations on
 * the TMapEditor FEd; after a map change Edited copies FEd.State into the board's view state, and
 * Refresh updates captions, highlights, the check line and the layout. File actions are only
 * forwarded through the On… callbacks the window assigns. An event filter on the board does drag
 * painting, a paint overlay previews what a click would do at the hovered hex, and Dirty compares
 * against the snapshot MarkSaved takes.
 */
#include "app/tools/editor_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "app/board/board_view.h"
#include "app/shell/widgets.h"
#include "battle/action_text.h"
#include "rules/board.h"
#include "rules/format.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Terrain colours of the preview, as the board draws terrain without pictures.
TColor PreviewTerrain(int ATerrain) {
  switch (ATerrain) {
    case 1:
      return 0xFF3A9EAA;
    case 2:
      return 0xFF9E7146;
    case 3:
      return 0xFF2B2E3D;
    default:
      return 0xFF14385C;
  }
}

// The ring of the macro brushes (centre first), as the rules paint them.
std::vector<std::pair<THexCoord, int>> BrushCells(const TMapEditor& AEd, const THexCoord& AHex) {
  // Applies the brush to a scratch state whose terrain is all 255; every cell that no longer holds
  // 255 is reported with the terrain the brush wrote there.
  TSimState probe;
  probe.Terrain.fill(255);
  probe.ApplyBrush(AHex, AEd.Facing, AEd.Pattern);
  std::vector<std::pair<THexCoord, int>> cells;
  for (int i = 0; i < CellCount; ++i)
    if (probe.Terrain[static_cast<size_t>(i)] != 255)
      cells.emplace_back(IndexToHex(i), probe.Terrain[static_cast<size_t>(i)]);
  return cells;
}

// Corners at −30°, 30°, …, 270° give a pointy-topped hexagon with circumradius r.
QPolygonF HexShape(QPointF c, double r) {
  QPolygonF poly;
  for (int i = 0; i < 6; ++i) {
    const double a = (60.0 * i - 30.0) * M_PI / 180.0;
    poly << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  }
  return poly;
}

// Layout sizes in points: button height, gap between buttons, and the side margin.
constexpr int kButtonH = 36;
constexpr int kGap = 6;
constexpr int kMargin = 8;
// Under the buttons: room for the window's version label.
constexpr int kBottom = 20;

}  // namespace

// The event filter is installed so board presses, moves and releases pass through eventFilter
// before the board handles them.
TfrmEditor::TfrmEditor(QWidget* AParent) : QWidget(AParent) {
  FHeader = new QWidget(this);
  auto* hrow = new QHBoxLayout(FHeader);
  hrow->setContentsMargins(12, 6, 12, 6);
  hrow->setSpacing(12);
  FBack = new TFlatButton(QStringLiteral("‹ Menu"), FHeader);
  FBack->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  FBack->SetFontSize(15, true);
  FBack->setFixedWidth(100);
  FTitle = new QLabel(FHeader);
  FTitle->setFont(SizedFont(18, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  hrow->addWidget(FBack);
  hrow->addWidget(FTitle, 1);
  connect(FBack, &QAbstractButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });

  FView.FLocalSide = SideRoyal;
  FBoard = new TBoardView(FView, this);
  FBoard->OnHexClick = [this](THexCoord AHex, Qt::MouseButton AButton) {
    if (AButton == Qt::LeftButton) ClickHex(AHex);
  };
  FBoard->OnHexHover = [this](THexCoord AHex) {
    // Repaints only when the hovered hex actually changes.
    if (FView.FHoverHex == AHex) return;
    FView.FHoverHex = AHex;
    FBoard->update();
  };
  FBoard->OnPaintOverlay = [this](QPainter& p) { PaintPreview(p); };
  FBoard->installEventFilter(this);

  FStatus = WrapLabel(this, 12, false, 0xFFE2E8F0);
  FCheck = WrapLabel(this, 12, true, 0xFF94A3B8);

  auto tool = [this](const QString& ACaption, const QString& AName,
                     std::string (*AOp)(TMapEditor&)) {
    AddButton(ACaption, AName, [this, AOp] { Tool(AOp); });
  };
  // AddButton tags each button with the current FAddGroup: 0 for brushes, 1 for map settings, 2
  // for file actions. A narrow window shows one group at a time.
  FAddGroup = 0;
  tool(QStringLiteral("Moře"), QStringLiteral("sea"), SeaButton);
  tool(QStringLiteral("Terén"), QStringLiteral("terrain"), TerrainButton);
  tool(QStringLiteral("Shluk"), QStringLiteral("cluster"), ClusterButton);
  tool(QStringLiteral("Loď"), QStringLiteral("ship"), ShipButton);
  tool(QStringLiteral("⟳ Otoč"), QStringLiteral("rotate"), RotateButton);
  tool(QStringLiteral("Další ›"), QStringLiteral("pattern"), PatternButton);
  tool(QStringLiteral("Královští"), QStringLiteral("side"), SideButton);
  tool(QStringLiteral("🎯 Cíl"), QStringLiteral("target"), TargetButton);
  AddButton(QStringLiteral("↶ Zpět"), QStringLiteral("undo"), [this] {
    // Only a successful undo calls Edited, because only then has the state changed.
    if (UndoEdit(FEd)) {
      SetStatus(QStringLiteral("↶ Vráceno o krok zpět"));
      Edited();
    } else {
      SetStatus(QStringLiteral("Není co vracet."));
    }
  });
  // Setting buttons start without a caption; Refresh writes it from FEd.
  auto setting = [this](const QString& AName, std::string (*AOp)(TMapEditor&)) {
    AddButton(QString(), AName, [this, AOp] {
      SetStatus(Q(AOp(FEd)));
      Edited();
    });
  };
  FAddGroup = 1;
  setting(QStringLiteral("objective"), NextObjective);
  setting(QStringLiteral("turns"), NextTurns);
  setting(QStringLiteral("wind"), TurnWind);
  setting(QStringLiteral("size"), NextExtent);
  setting(QStringLiteral("level"), NextLevel);
  auto file = [this](const QString& ACaption, const QString& AName,
                     std::function<void()> TfrmEditor::*AEvent) {
    AddButton(ACaption, AName, [this, AEvent] {
      if (this->*AEvent) (this->*AEvent)();
    });
  };
  FAddGroup = 2;
  file(QStringLiteral("✚ Nová"), QStringLiteral("new"), &TfrmEditor::OnNew);
  file(QStringLiteral("💾 Uložit"), QStringLiteral("save"), &TfrmEditor::OnSave);
  file(QStringLiteral("📂 Načíst"), QStringLiteral("load"), &TfrmEditor::OnLoad);
  file(QStringLiteral("📋 Vložit"), QStringLiteral("paste"), &TfrmEditor::OnPaste);
  file(QStringLiteral("📤 Sdílet"), QStringLiteral("share"), &TfrmEditor::OnShare);
  file(QStringLiteral("▶ Hrát"), QStringLiteral("play"), &TfrmEditor::OnPlay);
  // Refresh leaves the colours of play alone, so this green look stays.
  Button(QStringLiteral("play"))->SetColors(0xFF14532D, 0xFF22C55E, 0xFFFFFFFF);
  // A narrow window shows one group of buttons at a time, picked by these.
  const QString groups[] = {QStringLiteral("🖌 Štětce"), QStringLiteral("🗺 Mapa"),
                            QStringLiteral("💾 Soubor")};
  for (int g = 0; g < 3; ++g) {
    auto* b = new TFlatButton(groups[g], this);
    b->SetFontSize(13, true);
    b->setObjectName(QStringLiteral("group%1").arg(g));
    connect(b, &QAbstractButton::clicked, this, [this, g] {
      FShownGroup = g;
      Refresh();
    });
    // Group buttons are kept in FGroupBtn, apart from FTools.
    FGroupBtn[static_cast<size_t>(g)] = b;
  }

  // Comes last because Refresh dereferences Button(…) for the named buttons, which must all exist
  // by then.
  SetMap(NewEditorMap(), QString());
}

// FTools, FNames and FGroupOf grow together and stay index-parallel.
TFlatButton* TfrmEditor::AddButton(const QString& ACaption, const QString& AName,
                                   std::function<void()> AFn) {
  auto* b = new TFlatButton(ACaption, this);
  b->SetFontSize(13, true);
  b->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  b->setObjectName(AName);
  connect(b, &QAbstractButton::clicked, this, [AFn = std::move(AFn)] { AFn(); });
  FTools.push_back(b);
  FNames.push_back(AName);
  FGroupOf.push_back(FAddGroup);
  return b;
}

// A linear search by name; an unknown name gives nullptr.
TFlatButton* TfrmEditor::Button(const QString& AName) const {
  for (size_t i = 0; i < FNames.size(); ++i)
    if (FNames[i] == AName) return FTools[i];
  return nullptr;
}

// Clearing Undo keeps undo from stepping into the previous map. A drag in progress is dropped,
// selection and hover are reset, and the board refits. MarkSaved makes the new map clean before
// Edited pushes it to the view.
void TfrmEditor::SetMap(TMapEditor AEditor, const QString& AName) {
  FEd = std::move(AEditor);
  FEd.Undo.clear();
  FName = AName;
  FPainting = false;
  FView.ClearSelection();
  FView.FHoverHex = {-1, -1};
  FBoard->FitOnNextLayout();
  MarkSaved();
  Edited();
}

// The AI level lives in Meta, outside State, so it has its own saved copy.
bool TfrmEditor::Dirty() const {
  return FEd.State != FSaved || FEd.Meta.AILevel != FSavedLevel;
}

void TfrmEditor::MarkSaved() {
  FSaved = FEd.State;
  FSavedLevel = FEd.Meta.AILevel;
}

void TfrmEditor::SetMapName(const QString& AName) {
  FName = AName;
  Refresh();
}

void TfrmEditor::SetStatus(const QString& AText) {
  FStatus->setText(AText);
}

QString TfrmEditor::StatusText() const {
  return FStatus->text();
}

// Tools change only the brush settings, so this refreshes and repaints without Edited recopying
// the map state.
void TfrmEditor::Tool(std::string (*AOp)(TMapEditor&)) {
  SetStatus(Q(AOp(FEd)));
  Refresh();
  FBoard->update();
}

void TfrmEditor::ClickHex(const THexCoord& AHex) {
  const TEditResult r = EditorClick(FEd, AHex);
  // An empty description means the click did nothing.
  if (r.Desc.empty()) return;
  SetStatus(Q(r.Desc + " · " + r.Action));
  if (r.Changed && !r.Log.empty() && OnLog) OnLog(r.Log);
  if (r.Changed) Edited();
}

void TfrmEditor::DragHex(const THexCoord& AHex) {
  if (EditorDrag(FEd, AHex)) Edited();
}

bool TfrmEditor::EditorKey(int AKey, const QString& AText) {
  // Maps the first character of the typed text. Delete, Backspace and Escape override that
  // mapping, and any other key returns false so the caller can use it.
  TEditorKey k = AText.isEmpty() ? ekNone : EditorKeyOf(AText.toUcs4().value(0));
  switch (AKey) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      k = ekSea;
      break;
    case Qt::Key_Escape:
      k = ekClose;
      break;
    default:
      break;
  }
  switch (k) {
    case ekSea:
      Tool(SeaButton);
      return true;
    case ekTerrain:
      Tool(TerrainButton);
      return true;
    case ekCluster:
      Tool(ClusterButton);
      return true;
    case ekShip:
      Tool(ShipButton);
      return true;
    case ekRotate:
      Tool(RotateButton);
      return true;
    case ekClose:
      if (OnBack) OnBack();
      return true;
    default:
      return false;
  }
}

void TfrmEditor::Edited() {
  // The board paints from FView, so every map change must be copied here.
  FView.FState = FEd.State;
  Refresh();
  FBoard->update();
}

void TfrmEditor::Refresh() {
  FTitle->setText(FName.isEmpty() ? QStringLiteral("✏ Editor map") : QStringLiteral("✏ ") + FName);
  const TObjective& o = FEd.State.Objective;
  Button(QStringLiteral("side"))
      ->setText(FEd.ShipOwner == SideRoyal ? QStringLiteral("Královští")
                                           : QStringLiteral("Piráti"));
  Button(QStringLiteral("objective"))->setText(QStringLiteral("🎯 ") + Q(ObjectiveKindName(o.Kind)));
  Button(QStringLiteral("turns"))
      ->setText(o.TurnLimit > 0 ? QStringLiteral("⏱ %1 kol").arg(o.TurnLimit)
                                : QStringLiteral("⏱ bez limitu"));
  const std::string wind = DirectionName(FEd.State.WindDir);
  Button(QStringLiteral("wind"))
      ->setText(QStringLiteral("💨 ") + Q(wind.substr(0, wind.find(" ("))));
  Button(QStringLiteral("size"))->setText(QStringLiteral("📐 ") + Q(ExtentName(FEd.Extent)));
  Button(QStringLiteral("level"))
      ->setText(QStringLiteral("🤖 Úroveň %1").arg(FEd.Meta.AILevel));

  // The active tool in gold.
  const int p = FEd.Pattern;
  // TargetTool wins. Otherwise Pattern 0 is sea, 1–3 terrain, 4–9 cluster and 10 or more ship.
  // Example: Pattern 5 gives a gold 3-point border on cluster.
  const QString active = FEd.TargetTool ? QStringLiteral("target")
                         : p == 0       ? QStringLiteral("sea")
                         : p <= 3       ? QStringLiteral("terrain")
                         : p <= 9       ? QStringLiteral("cluster")
                                        : QStringLiteral("ship");
  for (size_t i = 0; i < FTools.size(); ++i) {
    const bool on = FNames[i] == active;
    FTools[i]->SetBorderWidth(on ? 3 : 1);
    if (FNames[i] != QStringLiteral("play"))
      FTools[i]->SetColors(0xFF13233A, on ? 0xFFFFD166 : 0xFF38BDF8, 0xFFFFFFFF);
  }
  for (size_t g = 0; g < FGroupBtn.size(); ++g)
    FGroupBtn[g]->SetColors(
        0xFF1E3A5F, static_cast<int>(g) == FShownGroup ? 0xFFFFD166 : 0xFF38BDF8, 0xFFFFFFFF);

  // An unnamed map is checked under a placeholder name. The line is green with no messages, yellow
  // when the map is valid but has messages, and red when it fails. It shows the first message plus
  // the count of the rest: three messages give the first and " (+2)".
  const TEditorCheck c =
      CheckEditorMap(FEd, FName.isEmpty() ? std::string("mapa") : FName.toStdString());
  QString line = Q(ObjectiveSummary(o));
  if (c.Ok && c.Messages.empty()) {
    FCheck->setStyleSheet(QStringLiteral("color: #22C55E;"));
    line = QStringLiteral("✔ Mapa je v pořádku · ") + line;
  } else {
    FCheck->setStyleSheet(c.Ok ? QStringLiteral("color: #FFD166;")
                               : QStringLiteral("color: #F87171;"));
    line =
        Q(c.Messages.empty() ? std::string() : c.Messages.front()) +
        (c.Messages.size() > 1 ? QStringLiteral(" (+%1)").arg(c.Messages.size() - 1) : QString());
  }
  FCheck->setText(line);
  LayoutPage();
}

void TfrmEditor::resizeEvent(QResizeEvent*) {
  LayoutPage();
}

void TfrmEditor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

// Lays the page out from the bottom up: the tool rows, then the check line, then the status line,
// and the board takes what remains below the 48-point header.
void TfrmEditor::LayoutPage() {
  const int w = width(), h = height();
  // Skipped while the page is too small to lay out.
  if (w < 50 || h < 50) return;
  FHeader->setGeometry(0, 0, w, 48);
  // The buttons flow in rows from the bottom's top edge; a narrow window puts the group
  // picker first and only the shown group's buttons after it.
  const bool narrow = w < 700;
  std::vector<QRect> places(FTools.size());
  int x = kMargin, y = 0, rows = 1;
  if (narrow) {
    // Three equal group buttons on the bottom row; at width 400 each is (400 − 16 − 12) / 3 = 124
    // points.
    const int gw = (w - 2 * kMargin - 2 * kGap) / 3;
    for (size_t g = 0; g < FGroupBtn.size(); ++g) {
      FGroupBtn[g]->setGeometry(kMargin + static_cast<int>(g) * (gw + kGap), h - kBottom - kButtonH,
                                gw, kButtonH);
      FGroupBtn[g]->show();
    }
  } else {
    for (TFlatButton* b : FGroupBtn) b->hide();
  }
  for (size_t i = 0; i < FTools.size(); ++i) {
    TFlatButton* b = FTools[i];
    const bool shown = !narrow || FGroupOf[i] == FShownGroup;
    b->setVisible(shown);
    if (!shown) continue;
    const int bw = std::max(48, b->sizeHint().width() + 8);
    // A button wraps to a new row when it would pass the right margin, unless it is the first in
    // its row. Such a button keeps its width even when that overflows.
    if (x > kMargin && x + bw > w - kMargin) {
      x = kMargin;
      y += kButtonH + kGap;
      ++rows;
    }
    places[i] = QRect(x, y, bw, kButtonH);
    x += bw + kGap;
  }
  // Example: two tool rows in a narrow window give 72 + 6 + 20 + 42 = 140 points, leaving a
  // 6-point gap above the group picker.
  const int toolsH = rows * kButtonH + (rows - 1) * kGap + kBottom + (narrow ? kButtonH + kGap : 0);
  const int textW = w - 2 * kMargin;
  const int statusH = FStatus->heightForWidth(textW);
  const int checkH = FCheck->heightForWidth(textW);
  const int top = h - toolsH;
  for (size_t i = 0; i < FTools.size(); ++i) FTools[i]->setGeometry(places[i].translated(0, top));
  FCheck->setGeometry(kMargin, top - checkH - 4, textW, checkH);
  FStatus->setGeometry(kMargin, top - checkH - statusH - 8, textW, statusH);
  // The board gets the rest, but never less than 40 points.
  FBoard->setGeometry(0, 48, w, std::max(40, top - checkH - statusH - 12 - 48));
}

THexCoord TfrmEditor::HexAt(QPointF APoint) const {
  const TBoardCamera& cam = FBoard->Camera();
  const TPt pt{static_cast<float>(APoint.x()), static_cast<float>(APoint.y())};
  const THexCoord h = cam.ScreenToHex(pt);
  const TPt c = cam.HexToScreen(h);
  // ScreenToHex gives the nearest hex. A point farther than one radius from that hex's centre
  // counts as off-board {-1,-1}, so edges and corners do not paint.
  if (std::hypot(c.X - pt.X, c.Y - pt.Y) > cam.Radius()) return {-1, -1};
  return h;
}

bool TfrmEditor::eventFilter(QObject* AObj, QEvent* AEvent) {
  if (AObj != FBoard) return QWidget::eventFilter(AObj, AEvent);
  // Single-hex terrain paints where the held pointer goes; other tools leave the board
  // its own dragging and clicks.
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      // Only a left press with a brush that paints while dragging is taken; otherwise the board
      // keeps its own panning and clicks.
      if (e->button() != Qt::LeftButton || !DragPaints(FEd)) return false;
      const THexCoord h = HexAt(e->position());
      if (!h.OnBoard()) return false;
      FPainting = true;
      // The first hex goes through ClickHex, so it gets the status text and log line; later hexes
      // use DragHex.
      ClickHex(h);
      return true;
    }
    case QEvent::MouseMove: {
      if (!FPainting) return false;
      const THexCoord h = HexAt(static_cast<QMouseEvent*>(AEvent)->position());
      if (h.OnBoard()) DragHex(h);
      // While painting, every move is consumed, including moves off the board, so the board does
      // not pan mid-stroke.
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!FPainting) return false;
      FPainting = false;
      return true;
    default:
      return false;
  }
}

void TfrmEditor::PaintPreview(QPainter& p) {
  const TBoardCamera& cam = FBoard->Camera();
  const double r = cam.Radius();
  // Saved and restored so the overlay's pens and brushes do not leak into the board's own
  // painting.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The protected ship of a protect objective.
  const TObjective& o = FEd.State.Objective;
  // The dashed ring is drawn only when the guarded index points at an existing unit.
  if (o.Kind == vkProtectUnit && o.GuardedUnitIdx >= 0 &&
      o.GuardedUnitIdx < static_cast<int>(FEd.State.Units.size())) {
    const TPt c = cam.HexToScreen(FEd.State.Units[static_cast<size_t>(o.GuardedUnitIdx)].Pos);
    p.setPen(QPen(Col(0xFFFFD166), std::max(2.0, 0.12 * r), Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(c.X, c.Y), 1.05 * r, 1.05 * r);
  }
  const THexCoord hov = FView.FHoverHex;
  if (hov.OnBoard()) {
    const TPt hc = cam.HexToScreen(hov);
    const QPointF c(hc.X, hc.Y);
    if (FEd.TargetTool) {
      p.setPen(QPen(Col(0xFFFFD166), std::max(2.0, 0.15 * r)));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 0.8 * r, 0.8 * r);
    } else if (FEd.Pattern == PatternDelete) {
      p.setPen(QPen(Col(0xFFEF4444), std::max(2.0, 0.15 * r), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c + QPointF(-0.4 * r, -0.4 * r), c + QPointF(0.4 * r, 0.4 * r));
      p.drawLine(c + QPointF(-0.4 * r, 0.4 * r), c + QPointF(0.4 * r, -0.4 * r));
    } else if (FEd.Pattern >= PatternShip) {
      const TColor side = FEd.ShipOwner == SideRoyal ? 0xFF22C55E : 0xFFEF4444;
      p.setPen(QPen(Col(0xFFFFFFFF), std::max(1.5, 0.06 * r)));
      QColor fill = Col(side);
      fill.setAlphaF(0.7f);
      p.setBrush(fill);
      p.drawEllipse(c, 0.6 * r, 0.6 * r);
      // Facing steps 60° at a time with y pointing down, so facing 1 points down and to the right.
      const double a = FEd.Facing * M_PI / 3.0;
      p.setPen(QPen(Col(0xFFFFFFFF), std::max(2.0, 0.12 * r), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c, c + QPointF(0.85 * r * std::cos(a), 0.85 * r * std::sin(a)));
    } else {
      // Terrain brushes outline every cell the brush would write, filled with that cell's preview
      // colour.
      for (const auto& [hex, terrain] : BrushCells(FEd, hov)) {
        const TPt cc = cam.HexToScreen(hex);
        QColor fill = Col(PreviewTerrain(terrain));
        fill.setAlphaF(0.75f);
        p.setBrush(fill);
        p.setPen(QPen(Col(0xFFFFD166), std::max(1.5, 0.08 * r)));
        p.drawPolygon(HexShape(QPointF(cc.X, cc.Y), 0.95 * r));
      }
    }
  }
  p.restore();
}

}  // namespace kel
