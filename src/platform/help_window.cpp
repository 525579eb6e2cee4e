/*
 * Maps a topic number to a built-in page and shows it in a browser window that can be reused for
 * further topics.
 */
#include "platform/help_window.h"

#include <QFile>
#include <QUrl>

namespace kalvane {

QString help_page_path(int topic) {
    const QString contents = QStringLiteral(":/help/contents.html");
    if (topic == -1)
        return contents;
    const QString page = QStringLiteral(":/help/topic%1.html").arg(topic);
    return QFile::exists(page) ? page : contents;
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    // Keeps it a separate top-level window even when it has a parent.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Kalvane Help"));
    setOpenExternalLinks(true);
    resize(640, 480);
}

void HelpWindow::show_topic(int topic) {
    setSource(QUrl(QStringLiteral("qrc") + help_page_path(topic)));
    show();
    // show() alone leaves a minimized window minimized.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

}  // namespace kalvane
