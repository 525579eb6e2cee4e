#include "app/startup_logic.h"

#include <algorithm>

namespace kalvane {

QStringList split_command_line(const QString& text) {
    QStringList names;
    QString name;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            if (quoted) {
                names << name;
                name.clear();
            }
            quoted = !quoted;
        } else if (c == QLatin1Char(' ') && !quoted) {
            names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.isEmpty()) {
        names << name;
    }
    return names;
}

void first_fit(FrameGeometry& g, QSize screen) {
    if (g.top > screen.height()) {
        g.top = 250;
    }
    if (g.left > screen.width()) {
        g.left = 250;
    }
    if (g.width < 5000) {
        g.width = 9000;
    }
    if (g.height < 1000) {
        g.height = 5800;
    }
}

void second_fit(FrameGeometry& g, QSize screen) {
    if (g.left + g.width > screen.width() - 500) {
        g.width = screen.width() - g.left - 500;
    }
    if (g.top + g.height > screen.height() - 500) {
        g.height = screen.height() - g.top - 500;
    }
    // A frame pushed against the far edge would be too small to use: keep a usable size and
    // move it back onto the screen instead.
    if (g.width < kMinFrameWidth) {
        g.width = kMinFrameWidth;
        g.left = std::max(0, std::min(g.left, screen.width() - 500 - g.width));
    }
    if (g.height < kMinFrameHeight) {
        g.height = kMinFrameHeight;
        g.top = std::max(0, std::min(g.top, screen.height() - 500 - g.height));
    }
}

}  // namespace kalvane
