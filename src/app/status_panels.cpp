/*
 * Fills the status bar with six labels and keeps their texts and states current. A label's enabled
 * state is the indicator: INS, NUM and CAPS look dimmed while off. A timer refreshes time and
 * date, and an event filter on the whole application follows the lock keys. Callers number panels
 * from 1, the array from 0.
 */
#include "app/status_panels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "platform/desktop.h"
#include "platform/keyboard_state.h"

namespace kalvane {

StatusPanels::StatusPanels(QStatusBar* bar, Desktop& desktop)
    : QObject(bar), desktop_(desktop), clock_(new QTimer(this)) {
    const char* names[] = {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(names[i]));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The first panel takes the spare width; the others are permanent widgets, which temporary
        // status messages do not cover.
        if (i == 0) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            bar->addWidget(label, 1);
        } else {
            label->setAlignment(Qt::AlignCenter);
            label->setContentsMargins(6, 0, 6, 0);
            bar->addPermanentWidget(label);
        }
        panels_[i] = label;
    }
    panels_[1]->setEnabled(false);
    panels_[2]->setText(QStringLiteral("NUM"));
    panels_[3]->setText(QStringLiteral("CAPS"));
    // Without an answer the defaults of the fields stand: NUM on, CAPS off.
    if (const auto locks = query_lock_keys()) {
        num_lock_ = locks->num_lock;
        caps_lock_ = locks->caps_lock;
    }
    panels_[2]->setEnabled(num_lock_);
    panels_[3]->setEnabled(caps_lock_);
    refresh_clock();
    connect(clock_, &QTimer::timeout, this, &StatusPanels::refresh_clock);
    clock_->start(1000);
    // Key presses go to the focused widget, not to the status bar, so the filter has to sit on the
    // application.
    qApp->installEventFilter(this);
}

void StatusPanels::set_text(int panel, const QString& text) {
    panels_[panel - 1]->setText(text);
}

QString StatusPanels::text(int panel) const {
    return panels_[panel - 1]->text();
}

void StatusPanels::set_overwrite(bool on) {
    // The panel stays blank until the first call, whatever its argument.
    if (panels_[1]->text().isEmpty()) {
        panels_[1]->setText(QStringLiteral("INS"));
    }
    panels_[1]->setEnabled(on);
}

void StatusPanels::refresh_clock() {
    // One reading serves both panels, so time and date agree at midnight.
    const QDateTime t = desktop_.now();
    panels_[4]->setText(desktop_.short_time(t));
    panels_[5]->setText(desktop_.short_date(t));
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        // A key press travels up the widget chain; count it once.
        const bool seen = k == last_event_ && k->timestamp() == last_timestamp_;
        // Stored for every key press, not just lock keys; the timestamp tells a new event apart
        // from an earlier one at the same address.
        last_event_ = k;
        last_timestamp_ = k->timestamp();
        if (!seen && (key == Qt::Key_NumLock || key == Qt::Key_CapsLock)) {
            // Where the window system tells the state, trust it; else follow the key.
            const auto locks = query_lock_keys();
            if (key == Qt::Key_NumLock) {
                num_lock_ = locks ? locks->num_lock : !num_lock_;
            } else {
                caps_lock_ = locks ? locks->caps_lock : !caps_lock_;
            }
            panels_[2]->setEnabled(num_lock_);
            panels_[3]->setEnabled(caps_lock_);
        }
    }
    // The filter only watches; the key still reaches its widget.
    return QObject::eventFilter(watched, e);
}

}  // namespace kalvane
