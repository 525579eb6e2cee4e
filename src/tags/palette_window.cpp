/*
 * Implements the tab strip whose tabs act as buttons, and the floating window that carries one. A
 * mouse release or Enter on the strip ends in run_current(), which emits triggered with the
 * selected index; the listener then looks up the tab's string with tab_tag(). The window takes its
 * flags, captions and fixed tabs from the palette tables and reports activation and closing
 * through signals. It never deletes itself, so whoever receives closed() has to dispose of it.
 */
#include "tags/palette_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "tags/palette_tables.h"

namespace kalvane {

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("TabStrip"));
    setExpanding(false);
    setMovable(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);
}

void TabStrip::add_tab(const QString& caption, const QString& tag, const QString& tooltip) {
    const int i = addTab(caption);
    // The string travels with the tab itself, so no separate list has to be kept in step with the
    // tab indexes.
    setTabData(i, tag);
    setTabToolTip(i, tooltip);
}

void TabStrip::clear_tabs() {
    // Removing from the end keeps the remaining indexes unchanged. An empty strip is left as it
    // is.
    while (count() > 0)
        removeTab(count() - 1);
}

QString TabStrip::tab_tag(int index) const {
    return tabData(index).toString();
}

int TabStrip::tabs_width() const {
    int sum = 0;
    for (int i = 0; i < count(); ++i)
        sum += tabRect(i).width();
    return sum;
}

void TabStrip::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling first, so the current index is settled before
    // run_current() reads it.
    QTabBar::mouseReleaseEvent(event);
    // A press dragged off the strip and released elsewhere runs nothing.
    const QPointF p = event->position();
    if (event->button() == Qt::LeftButton && testxy(p.x(), p.y(), QRectF(QPointF(0, 0), size())))
        run_current();
}

void TabStrip::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the number pad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        run_current();
        return;
    }
    QTabBar::keyPressEvent(event);
}

void TabStrip::run_current() {
    const int i = currentIndex();
    // currentIndex() is -1 on a strip without tabs, and then nothing is emitted.
    if (i >= 0)
        emit triggered(i);
}

PaletteWindow::PaletteWindow(int number, QWidget* parent)
    : QWidget(parent), relpos(number), number_(number) {
    const PaletteInfo& info = palette_info(number);
    Qt::WindowFlags flags = Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (resizable()) {
        // The one palette the user may size, minimize and find in the task bar.
        flags |= Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    } else {
        // A title and a close box only: no minimize or maximize button.
        flags |= Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    }
    // setWindowFlags replaces the whole set, so the flags are gathered first and set in one call.
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Together with WindowDoesNotAcceptFocus and the strip's own NoFocus, this keeps a click on a
    // tab from moving the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QString::fromLatin1(info.window));
    setWindowTitle(QString::fromLatin1(info.caption));
    setProperty("Tag", QString::fromLatin1(kFloatbarTag));
    setProperty("HelpContextID", info.help_topic);

    strip_ = new TabStrip(this);
    strip_->setProperty("index", number);
    strip_->setFocusPolicy(Qt::NoFocus);
    strip_->move(0, 0);
    // The Custom palette has no fixed tabs, so this loop adds nothing for it and its strip is
    // filled by Palettes.
    for (const PaletteTab& t : info.tabs)
        strip_->add_tab(QString::fromLatin1(t.caption), QString::fromLatin1(t.tag),
                        QString::fromLatin1(t.tooltip));
}

int PaletteWindow::help_topic() const {
    return palette_info(number_).help_topic;
}

bool PaletteWindow::resizable() const {
    return number_ == kResizablePalette;
}

bool PaletteWindow::event(QEvent* event) {
    // The base class sees the event before activated() goes out, because the listener resizes this
    // window and moves the focus away.
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        emit activated();
    return done;
}

void PaletteWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

}  // namespace kalvane
