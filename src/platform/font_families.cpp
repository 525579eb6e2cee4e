/*
 * Picks a font family by trying the wanted one, then the desktop's fixed font, then the first
 * family listed as fixed-pitch.
 */
#include "platform/font_families.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace kalvane {

QString fixed_pitch_family(const QString& wanted) {
    if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive))
        return wanted;
    const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // QFontInfo describes the font actually matched, so a proportional substitute is caught here.
    if (QFontInfo(QFont(system)).fixedPitch())
        return system;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family))
            return family;
    }
    return system;
}

}  // namespace kalvane
