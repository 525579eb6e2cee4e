#include "editor/rich_insert.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

namespace kalvane {

namespace {
const RichInsert* g_rich_insert = nullptr;
}

void set_rich_insert(const RichInsert* insert) {
    g_rich_insert = insert;
}

const RichInsert* rich_insert() {
    return g_rich_insert;
}

QStringList dropped_local_files(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths << url.toLocalFile();
    }
    return paths;
}

double screen_layout_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

}  // namespace kalvane
