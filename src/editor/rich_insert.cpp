#include "editor/rich_insert.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <vector>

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
    // Paragraph by paragraph over the inserted stretch only: a paste into a large page must
    // not search the rest of it.
    std::vector<int> found;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const QString text = b.text();
        for (qsizetype i = text.indexOf(QChar(u'\0')); i >= 0;
             i = text.indexOf(QChar(u'\0'), i + 1)) {
            const int pos = b.position() + int(i);
            if (pos >= from && pos < to) {
                found.push_back(pos);
            }
        }
    }
    // From the back, so that the positions still to come stay right; cursor follows the
    // deletions by itself.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTextCursor nul(doc);
        nul.setPosition(*it);
        nul.deleteChar();
    }
}

double screen_layout_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

}  // namespace kalvane
