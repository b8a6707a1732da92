// The result screen for --screenshots: a won escort with the replay offered.
#include <QStackedWidget>
#include <QString>
#include <functional>

#include "app/board/assets.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"

namespace kel {

void RenderResultScreen(TFormMain& w, const std::function<void(const char*)>& ASave) {
  TfrmResult* r = w.Result();
  r->ShowResult(QStringLiteral("END_WIN1_3"), QStringLiteral("🏆 VÍTĚZSTVÍ!"),
                QStringLiteral("Chráněná loď (Obchodní konvoj) doplula do cíle.\n"
                               "ELO 1216 · výhry 1 · prohry 0"),
                QStringLiteral("Tah 9 · přežilo: Královští 4/4 · Piráti 1/3"), AvatarResName(0),
                QStringLiteral("Kapitán · Královští  🏆"), QStringLiteral("FACE_AI_2"),
                QStringLiteral("Korzár (AI) · Piráti"), true, false);
  r->SetReplay(true);
  r->SetAgainCaption(QStringLiteral("⟲ Znovu"));
  r->SetMenuCaption(QStringLiteral("Zpět do menu"));
  static_cast<QStackedWidget*>(r->parentWidget())->setCurrentWidget(r);
  ASave("result");
}

}  // namespace kel
