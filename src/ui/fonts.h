// The window's typefaces. Tahoma comes with Wine's fonts, which Debian keeps
// outside fontconfig's folders, so it is registered with Qt by hand.
#pragma once

#include <QFont>
#include <QString>

namespace menutrave::ui {

// "Tahoma" once registered, otherwise the system's sans family. Needs a
// QGuiApplication.
QString tahomaFamily();

// Tahoma at a character height of `pixels`.
QFont tahoma(int pixels, bool bold);

// Times New Roman, which fontconfig maps to Liberation Serif.
QFont timesNewRoman(int pixels, bool bold, bool italic);

}  // namespace menutrave::ui
