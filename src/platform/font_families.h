#pragma once
// Font faces installed on this desktop.

#include <QString>

namespace kalvane {

// wanted when that face is installed, else the desktop's fixed-pitch face, so that text in
// columns still lines up.
QString fixed_pitch_family(const QString& wanted);

}  // namespace kalvane
