// `keelwright --screenshots DIR`: every screen that exists, rendered offscreen to PNG at
// a phone portrait size (360 x 640 points at 3x) and a desktop size (1600 x 900), and the
// battle screen on a tall phone (400 x 860 at 2x), for people to look at. A diagnostic,
// not a feature of the menus.
#pragma once

#include <QString>
#include <QStringList>

namespace kel {

// Writes the pictures into ADir (created when missing); the files written, or an empty
// list with AError set.
QStringList RenderScreenshots(const QString& ADir, QString& AError);

}  // namespace kel
