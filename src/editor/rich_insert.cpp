#include "editor/rich_insert.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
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

void remove_nul_characters(QTextCursor& cursor, int from, int to) {
    QTextDocument* doc = cursor.document();
    if (doc == nullptr || to <= from) {
        return;
    }
    for (int pos = to - 1; pos >= from; --pos) {
        if (doc->characterAt(pos) == QChar(u'\0')) {
            QTextCursor nul(doc);
            nul.setPosition(pos);
            nul.deleteChar();
        }
    }
    // cursor follows the deletions by itself: each one was made through a cursor of its
    // document.
}

double screen_layout_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

}  // namespace kalvane
