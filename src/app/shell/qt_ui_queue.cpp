/*
 * Posts closures to the Qt application object as queued calls, so they run later on its event
 * loop; a single static queue serves the process.
 */
#include "app/shell/qt_ui_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kel {

void TQtUiQueue::Post(std::function<void()> AFn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !AFn) return;
  QMetaObject::invokeMethod(app, std::move(AFn), Qt::QueuedConnection);
}

IUiQueue& AppUiQueue() {
  static TQtUiQueue queue;
  return queue;
}

}  // namespace kel
