#include "platform/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvane {

namespace {

// What an application-modal window keeps from the other windows, for one window and one
// control of another: user input, and the window manager's close.
class InputGuard : public QObject {
  public:
    InputGuard(QWidget* window, QWidget* control) : window_(window), control_(control) {}

    bool eventFilter(QObject* target, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease:
            case QEvent::InputMethod:
                return !allowed(target);
            case QEvent::Close:
                // Only the user's: the program's own closes keep their answers.
                if (e->spontaneous() && !allowed(target)) {
                    e->ignore();
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    bool allowed(QObject* target) const {
        // Events reach a widget's window object first, which hands them on to the widget.
        if (target->isWindowType()) {
            return true;
        }
        if (!target->isWidgetType()) {
            return false;  // shortcuts of actions
        }
        auto* w = static_cast<QWidget*>(target);
        return w->window() == window_ || w == control_;
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> control_;
};

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PBForm"));
    setWindowTitle(QStringLiteral("PBForm"));
    // Fixed single border, no maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // While an operation runs, only this window takes input: the operation keeps working on
    // the document it started in.
    setWindowModality(Qt::ApplicationModal);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("PBar"));
    bar_->setAccessibleName(QStringLiteral("Progress"));
    bar_->setMinimumWidth(320);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelfl = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    row->addStretch();
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgressWindow::closeEvent(QCloseEvent* e) {
    // The operation unloads the window itself; a close by the user is a Cancel.
    cancelfl = true;
    e->ignore();
}

void ProgressWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cancelfl = true;
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

Progress::Progress(QWidget* owner) : owner_(owner) {}

Progress::~Progress() = default;

ProgressWindow& Progress::load() {
    if (!window_) {
        window_ = std::make_unique<ProgressWindow>(owner_);
    }
    return *window_;
}

void Progress::pbar_setup(int a, int b, const QString& t) {
    if (a >= b) {
        return;
    }
    ProgressWindow& w = load();
    // Maximum, minimum, value, in this order.
    w.bar()->setMaximum(b);
    w.bar()->setMinimum(a);
    w.bar()->setValue(a);
    w.setWindowTitle(t);
    w.setAccessibleName(t);
    if (let_through_ && !guard_) {
        // The toolkit's modality would hold back the control's events too.
        w.setWindowModality(Qt::NonModal);
        guard_ = std::make_unique<InputGuard>(&w, let_through_.data());
        QCoreApplication::instance()->installEventFilter(guard_.get());
    }
    w.show();
}

bool Progress::pbar_val(int v) {
    ProgressWindow& w = load();
    if (w.bar()->minimum() <= v && v <= w.bar()->maximum()) {
        w.bar()->setValue(v);
    }
    return w.cancelfl;
}

void Progress::set_max(int b) {
    ProgressWindow& w = load();
    if (b >= w.bar()->minimum()) {
        w.bar()->setMaximum(b);
    }
}

void Progress::unload() {
    guard_.reset();
    let_through_.clear();
    if (window_) {
        window_->hide();
        window_.reset();
    }
}

void Progress::request_cancel() {
    if (window_) {
        window_->cancelfl = true;
    }
}

bool EventPump::pump() {
    const qint64 now = clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
    if (last_ms_ >= 0 && now - last_ms_ < 30) {
        return false;
    }
    last_ms_ = now;
    QCoreApplication::processEvents();
    return true;
}

}  // namespace kalvane
