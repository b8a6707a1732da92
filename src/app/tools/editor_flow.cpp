// The window's side of the map editor: opening it from menu tile 8 (a suspended rated battle
// is given up first), its map list, saving without overwriting another map silently,
// pasting and sharing map text through the clipboard, and playing the map against the
// computer through the normal battle start.
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStackedWidget>

#include "app/screens/news_frame.h"
#include "app/shell/main_window.h"
#include "app/tools/editor_frame.h"
#include "app/tools/map_editor.h"
#include "records/user_dirs.h"
#include "rules/format.h"
#include "rules/user_maps.h"

namespace kel {

namespace {

// Q and S convert between std::string and QString as UTF-8.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string S(const QString& s) {
  return s.toStdString();
}

}  // namespace

// Refuses while a network game is running, being waited for or being joined.
void TFormMain::ShowEditor() {
  if (FBattle.FNetGame || FNetWaiting || FNetJoining) {
    ShowInfo(QStringLiteral("🖌️ Editor"),
             QStringLiteral("V síťové hře není editor mapy dostupný."), 3, mkWarning);
    return;
  }
  // The editor's map may become the next battle: a suspended rated battle is given up first.
  if (FBattle.FBattleSuspended && FBattle.FRecordResult && !FBattle.FGameOver) {
    // Passes ShowEditor itself as the continuation, so all the checks run again when it is called
    // after the player's answer.
    ConfirmLeaveRatedBattle([this] { ShowEditor(); });
    return;
  }
  // The editor page is made once and then reused, keeping whatever map it last held.
  if (!FEditor) CreateEditor();
  SetUIMode(0);
  FMenuBar->hide();
  FStack->setCurrentWidget(FEditor);
  FEditor->setFocus();
  SetStatus(QStringLiteral("Editor map"));
}

void TFormMain::CreateEditor() {
  FEditor = new TfrmEditor(FStack);
  // The frame only raises these events; this window does the files, the clipboard and the battle
  // start.
  FEditor->OnBack = [this] { ShowMenu(); };
  FEditor->OnLog = [this](const std::string& ALine) { AddLog(ALine); };
  FEditor->OnNew = [this] {
    // New goes through EditorDiscard so unsaved edits are asked about. Clearing FEditorFile means
    // the next save treats any existing file of that name as another map's and asks before
    // overwriting it.
    EditorDiscard([this] {
      FEditorFile.clear();
      FEditor->SetMap(NewEditorMap(), QString());
      FEditor->SetStatus(QStringLiteral("✚ Nová mapa: maluj štětci, polož lodě a urči cíl."));
    });
  };
  FEditor->OnSave = [this] { EditorSave(); };
  FEditor->OnLoad = [this] { EditorShowList(); };
  FEditor->OnPaste = [this] { EditorPaste(); };
  FEditor->OnShare = [this] { EditorShare(); };
  FEditor->OnPlay = [this] { EditorPlay(); };
  FEditor->SetStatus(
      QStringLiteral("Editor mapy: vyber štětec dole a klikej na mapu. 💾 Uložit, ▶ Hrát."));
  FStack->addWidget(FEditor);
}

// When the editor has no unsaved changes AThen runs at once; otherwise it becomes the Yes action
// of a question, and No does nothing.
void TFormMain::EditorDiscard(TProc AThen) {
  if (!FEditor->Dirty()) {
    AThen();
    return;
  }
  ShowAsk(QStringLiteral("✏ Editor map"),
          QStringLiteral("Neuložené změny mapy se ztratí. Pokračovat?"), QStringLiteral("Ano"),
          QStringLiteral("Ne"), std::move(AThen));
}

QString TFormMain::EditorDefaultName() const {
  if (!FEditor->MapName().isEmpty()) return FEditor->MapName();
  // An unnamed map gets a name from the current time, formatted day.month hour.minute.
  return QStringLiteral("Mapa ") +
         QDateTime::currentDateTime().toString(QStringLiteral("dd.MM hh.mm"));
}

// Validates the editor's map under AName. On success it copies the checked map into *AMap when one
// is given (nullptr only validates); on failure it logs every message and shows their summary.
bool TFormMain::EditorMapReady(const QString& ATitle, const std::string& AName, TMapV2* AMap) {
  const TEditorCheck c = CheckEditorMap(FEditor->Editor(), AName);
  if (c.Ok) {
    if (AMap) *AMap = c.Map;
    return true;
  }
  for (const std::string& m : c.Messages) AddLog("Mapa v2: " + m);
  ShowInfo(ATitle, QStringLiteral("Mapa má chyby:\n") + Q(CheckSummary(c.Messages)), 0, mkWarning);
  return false;
}

void TFormMain::EditorSave() {
  ShowInput(QStringLiteral("💾 Uložit mapu"), QStringLiteral("Název mapy"), EditorDefaultName(),
            [this](const QString& AName) { EditorSaveAs(S(AName.trimmed()), false); });
}

void TFormMain::EditorSaveAs(const std::string& AName, bool AOverwrite) {
  if (!EditorMapReady(QStringLiteral("💾 Uložit mapu"), AName, nullptr)) return;
  const std::string folder = UserMapsFolder(DocumentsDir());
  const std::string text = EditorMapText(FEditor->Editor(), AName);
  // The file this map came from or was saved to is its own; any other is asked about.
  const auto file = MapFileName(AName);
  // "Own" means FEditorFile, the path this map was loaded from or last saved to, is the same file
  // the name maps to. If MapFileName yields nothing, the map is never own. Example: a map loaded
  // from the maps folder and saved under its old name is written silently, while saving it under
  // another map's name returns msExists and asks first.
  const bool own = file && !FEditorFile.empty() && FEditorFile == folder + "/" + *file;
  const TMapSave s = SaveMapText(folder, AName, text, AOverwrite || own);
  if (s.Result == msExists) {
    ShowAsk(QStringLiteral("💾 Uložit mapu"),
            Q("Mapa „" + AName + "“ už ve složce map je. Přepsat ji?"), QStringLiteral("Přepsat"),
            QStringLiteral("Ne"), [this, AName] { EditorSaveAs(AName, true); });
    return;
  }
  if (s.Result != msSaved) {
    ShowInfo(QStringLiteral("💾 Uložit mapu"), Q(s.Message), 0, mkError);
    return;
  }
  // Remembering the path lets later saves under the same name overwrite without asking. MarkSaved
  // makes Dirty false.
  FEditorFile = s.Path;
  FEditor->SetMapName(Q(AName));
  FEditor->MarkSaved();
  AddLog("Editor: mapa uložena " + s.Path);
  FEditor->SetStatus(Q("💾 Uloženo: " + s.Path));
  ShowInfo(QStringLiteral("💾 Mapa uložena"), Q(AName), 3, mkInfo);
}

// The list view is made once, but its entries are rebuilt each time it opens, from the user folder
// and the campaigns, which are loaded first. FEditorEntries stays index-parallel to the rows, and
// EditorLoadRow relies on that. Entries that failed to read are shown locked.
void TFormMain::EditorShowList() {
  if (!FEditorList) {
    FEditorList = new TKelListView(FStack);
    FEditorList->SetHeader(QStringLiteral("📂 Načíst mapu"), QStringLiteral("‹ Editor"), QString());
    FEditorList->SetHint(
        QStringLiteral("Tvoje mapy ze složky KeelhaulMaps, mapy kampaní a mise. "
                       "Vestavěnou mapu uložíš jako vlastní kopii."));
    FEditorList->OnBack = [this] { FStack->setCurrentWidget(FEditor); };
    FEditorList->OnRowClick = [this](int ARow) { EditorLoadRow(ARow); };
    FStack->addWidget(FEditorList);
  }
  LoadCampaigns();
  FEditorEntries = EditorMapList(ListUserMaps(UserMapsFolder(DocumentsDir())), Campaigns());
  std::vector<TKelListRow> rows;
  for (const TEditorEntry& e : FEditorEntries) {
    TKelListRow r;
    r.Title = Q(e.Title);
    r.Sub = Q(e.Sub);
    r.Locked = !e.Ok;
    rows.push_back(r);
  }
  FEditorList->SetRows(rows);
  FStack->setCurrentWidget(FEditorList);
}

void TFormMain::EditorLoadRow(int ARow) {
  if (ARow < 0 || ARow >= static_cast<int>(FEditorEntries.size())) return;
  // The entry is copied because the lambda below keeps it by value, independent of FEditorEntries.
  const TEditorEntry e = FEditorEntries[static_cast<size_t>(ARow)];
  if (!e.Ok) {
    for (const std::string& m : e.Messages) AddLog("Mapa v2: " + m);
    ShowInfo(QStringLiteral("📂 Mapa v2 — chyby"),
             Q(e.Messages.empty() ? "Soubor mapy je poškozený." : CheckSummary(e.Messages)), 0,
             mkError);
    return;
  }
  EditorDiscard([this, e] {
    // Built-in maps have an empty Path, so FEditorFile is empty and a later save of one never
    // counts as own.
    FEditorFile = e.Path;
    FEditor->SetMap(EditorFromMap(e.Map), Q(e.SaveName));
    AddLog((e.Path.empty() ? "Editor: načtena vestavěná mapa " : "Editor: načtena mapa ") +
           e.Title);
    FEditor->SetStatus(Q("📂 Načteno: " + e.Title));
    FStack->setCurrentWidget(FEditor);
  });
}

// Empty or whitespace-only clipboard text gets a hint instead of a parse. When reading fails, at
// most six messages are shown and all of them go to the log. When it succeeds, warnings are still
// logged before the unsaved-changes check.
void TFormMain::EditorPaste() {
  const QClipboard* cb = QGuiApplication::clipboard();
  const QString text = cb ? cb->text() : QString();
  if (text.trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("📋 Vložit mapu"),
             QStringLiteral("Schránka je prázdná — zkopíruj JSON mapy z ChatGPT."), 3, mkInfo);
    return;
  }
  const TMapImport imp = ImportMapText(S(text));
  if (!imp.Read.Ok) {
    for (const std::string& m : imp.Read.Messages) AddLog("Mapa v2: " + m);
    std::string lines = imp.Read.Messages.empty() ? "Soubor mapy je poškozený.\n" : "";
    for (size_t i = 0; i < imp.Read.Messages.size() && i < 6; ++i)
      lines += imp.Read.Messages[i] + "\n";
    ShowInfo(QStringLiteral("📋 Mapa v2 — chyby"), Q(lines + "(vše v Deníku — pošli GPT k opravě)"),
             0, mkError);
    return;
  }
  for (const std::string& m : imp.Read.Messages) AddLog("Mapa v2: " + m);
  EditorDiscard([this, imp] { EditorImport(imp, false); });
}

// The pasted text is saved to the user folder first, and only a successful save opens its first
// map. When the paste holds several maps, the editor is named after the first map's NameCZ,
// otherwise after the import name.
void TFormMain::EditorImport(const TMapImport& AImport, bool AOverwrite) {
  const std::string folder = UserMapsFolder(DocumentsDir());
  const TMapSave s = SaveMapText(folder, AImport.Name, AImport.Text, AOverwrite);
  if (s.Result == msExists) {
    ShowAsk(QStringLiteral("📋 Vložit mapu"),
            Q("Mapa „" + AImport.Name + "“ už ve složce map je. Přepsat ji vloženou?"),
            QStringLiteral("Přepsat"), QStringLiteral("Ne"),
            [this, AImport] { EditorImport(AImport, true); });
    return;
  }
  if (s.Result != msSaved) {
    ShowInfo(QStringLiteral("📋 Vložit mapu"), Q(s.Message), 0, mkError);
    return;
  }
  AddLog("Editor: importována mapa v2 " + s.Path);
  const auto& maps = AImport.Read.Campaign.Maps;
  // Pointing FEditorFile at the new file makes a following save of the same name count as own.
  FEditorFile = s.Path;
  FEditor->SetMap(EditorFromMap(maps.front()),
                  Q(maps.size() > 1 ? maps.front().NameCZ : AImport.Name));
  FEditor->SetStatus(Q("📋 Vloženo: " + s.Path));
  ShowInfo(QStringLiteral("📋 Mapa v2"),
           Q(Fmt("Importováno: %s (%d map).", AImport.Name, maps.size())) +
               (maps.size() > 1 ? QStringLiteral("\nDalší mapy najdeš v 📂 Načíst.") : QString()),
           3, mkInfo);
}

// Validates under the chosen name, then puts the v2 text on the clipboard. Nothing is written to
// disk, and neither FEditorFile nor the saved state changes.
void TFormMain::EditorShare() {
  ShowInput(QStringLiteral("📤 Sdílet mapu"), QStringLiteral("Název mapy"), EditorDefaultName(),
            [this](const QString& AName) {
              const std::string name = S(AName.trimmed());
              if (!EditorMapReady(QStringLiteral("📤 Sdílet mapu"), name, nullptr)) return;
              if (QClipboard* cb = QGuiApplication::clipboard())
                cb->setText(Q(EditorMapText(FEditor->Editor(), name)));
              AddLog("Editor: mapa sdílena (v2) " + name);
              ShowInfo(QStringLiteral("📤 Sdílet mapu"),
                       Q("Mapa „" + name + "“ je ve schránce (formát v2).\n") +
                           QStringLiteral("Na jiném zařízení ji načte 📋 Vložit."),
                       0, mkInfo);
            });
}

// Ignored while the battle animates or the computer is thinking. An unnamed map plays under a
// generic name.
void TFormMain::EditorPlay() {
  if (FBattle.FAnimating || FBattle.FAIThinking) return;
  const QString name =
      FEditor->MapName().isEmpty() ? QStringLiteral("aktuální mapa") : FEditor->MapName();
  TMapV2 map;
  if (!EditorMapReady(QStringLiteral("▶ Hrát"), S(name), &map)) return;
  // The battle state is switched to a custom mission built from the checked map. The campaign
  // indices are set to -1 and bonuses are turned off, so nothing of a campaign carries over, then
  // OnAIPicked starts it at the map's AI level.
  TBattleScreenState& b = FBattle;
  b.FCustomActive = true;
  b.FCustomMission = map.Mission;
  b.FCustomMission.NameCZ = b.FCustomMission.NameEN = "Vlastní: " + S(name);
  b.FCustomFacings = map.Facings;
  b.FCampIdx = -1;
  b.FCampMap = -1;
  b.FBonusesOn = false;
  AddLog("Editor: hraje se mapa " + S(name));
  OnAIPicked(MapAILevel(map));
}

// Back from the map list returns to the editor, and back from the editor goes to the menu. Returns
// false when neither page is shown so the caller handles it.
bool TFormMain::EditorBack() {
  QWidget* cur = FStack->currentWidget();
  if (FEditorList && cur == FEditorList) {
    FStack->setCurrentWidget(FEditor);
    return true;
  }
  if (FEditor && cur == FEditor) {
    ShowMenu();
    return true;
  }
  return false;
}

bool TFormMain::EditorKey(QKeyEvent* AEvent) {
  // Keys reach the editor only while its page is current and no message is open.
  if (!FEditor || FStack->currentWidget() != FEditor || FMsg->IsOpen()) return false;
  // Chords with Ctrl, Alt or Meta are left for the window's other shortcuts.
  if (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    return false;
  }
  return FEditor->EditorKey(AEvent->key(), AEvent->text());
}

}  // namespace kel
