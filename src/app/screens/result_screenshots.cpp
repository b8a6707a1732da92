// The result screen for --screenshots: a won escort with the replay offered.
#include <QStackedWidget>
#include <QString>
#include <functional>

#include "ai/profiles.h"
#include "app/board/assets.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"

namespace kel {

void RenderResultScreen(TFormMain& w, const std::function<void(const char*)>& ASave) {
  TfrmResult* r = w.Result();
  r->ShowResult(QStringLiteral("END_WIN1_3"), QStringLiteral("🏆 VÍTĚZSTVÍ!"),
                QStringLiteral("Chráněná loď (Obchodní konvoj) doplula do cíle.\n"
                               "ELO 1216 · výhry 1 · prohry 0"),
                QStringLiteral("Tah 9 · přežilo: Královští 4/4 · Piráti 1/3\n"
                               "Poškození: Královští 41 · Piráti 12\n"
                               "Salvy: Královští 9 · Piráti 6\nELO 1200 → 1216 (+16)"),
                AvatarResName(0), QStringLiteral("Kapitán · Královští  🏆"),
                QStringLiteral("FACE_AI_2"),
                // The opponent as the game names it: the level's own short name.
                QString::fromStdString(LevelShortName(GetLevelProfile(2), 1)) +
                    QStringLiteral(" (AI) · Piráti"),
                true, false);
  r->SetReplay(true);
  r->SetAgainCaption(QStringLiteral("⟲ Znovu"));
  r->SetMenuCaption(QStringLiteral("Zpět do menu"));
  static_cast<QStackedWidget*>(r->parentWidget())->setCurrentWidget(r);
  ASave("result");
}

}  // namespace kel
