#include "documents/child.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QTimer>

#include "documents/document.h"
#include "documents/document_host.h"
#include "documents/editor_place.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "highlight/source_coloring.h"
#include "platform/desktop.h"

namespace kalvane {

namespace {

// Counting the caret's line may take this long on a keystroke, and this long at a time after.
constexpr int kLineOnInputMs = 2;
constexpr int kLineSliceMs = 8;

}  // namespace

Child::Child(DocumentHost& host, int number, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("Child"));
    const double dpi = host_.desktop().logical_dpi();

    Label1 = new QLabel(QStringLiteral("Processing ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    document_ = new Document(this, dpi, number);
    RTB1 = &document_->editor();
    place_ = std::make_unique<EditorPlace>(*RTB1);
    Label1->setGeometry(RTB1->twips_to_px(360), RTB1->twips_to_px(360), RTB1->twips_to_px(2052),
                        RTB1->twips_to_px(252));
    Label1->lower();
    RTB1->widget()->installEventFilter(this);
    // The right button opens the program's own menu when it is released.
    RTB1->widget()->setContextMenuPolicy(Qt::NoContextMenu);

    line_timer_ = new QTimer(this);
    line_timer_->setSingleShot(true);
    line_timer_->setInterval(0);
    connect(line_timer_, &QTimer::timeout, this, [this] { update_line(kLineSliceMs); });
    connect(document_, &Document::caption_changed, this, &Child::show_caption);
    connect(RTB1, &EditorBuffer::SelChange, this, &Child::on_sel_change);
    connect(RTB1, &EditorBuffer::GotFocus, this, &Child::on_got_focus);
    connect(RTB1, &EditorBuffer::MouseUp, this, &Child::on_mouse_up);
    // Files dropped from a file manager open as documents of their own.
    if (auto* w = qobject_cast<EditorWidget*>(RTB1->widget())) {
        connect(w, &EditorWidget::filesDropped, this, [this](const QStringList& paths) {
            for (const QString& p : paths) {
                host_.open_document(p);
            }
        });
    }

    host_.recovery().attach(document_);
    coloring_ = new SourceColoring(*RTB1, *host_.document_settings().syntaxcolor);

    // Window load.
    host_.child_loaded(this);
    show_caption();
    RTB1->setFont(*host_.document_settings().def_font);
}

Child::~Child() = default;

EditorBuffer& Child::editor() {
    return *RTB1;
}

void Child::show_caption() {
    setWindowTitle(document_->caption());
}

QMdiSubWindow* Child::subwindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool Child::query_close() {
    if (!document_->datachanged()) {
        return true;
    }
    Message m;
    m.text = QStringLiteral("Data in ") + document_->filename() +
             QStringLiteral(" has changed. Save it?");
    m.title = windowTitle();
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNoCancel;
    const int answer = host_.desktop().message(m);
    if (answer == kYes) {
        host_.set_current_form(this);
        return host_.do_save();
    }
    return answer == kNo;
}

void Child::closeEvent(QCloseEvent* e) {
    if (unloaded_) {
        e->accept();
        return;
    }
    if (host_.busy() || (!close_confirmed_ && !query_close())) {
        e->ignore();
        return;
    }
    unloaded_ = true;
    {
        const SuppressChanges quiet(*document_);
        RTB1->setText(QString());
    }
    host_.recovery().document_closed(document_);
    host_.child_unloaded(this);
    e->accept();
}

void Child::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fit_editor();
}

void Child::fit_editor() {
    place_->setLeft(4);
    place_->setTop(4);
    const int w = RTB1->px_to_twips(width()) - 4 - place_->Left();
    const int h = RTB1->px_to_twips(height()) - 4 - place_->Top();
    const int margin = w - 500;
    if (w >= 0) {
        place_->setWidth(w);
    }
    if (h >= 0) {
        place_->setHeight(h);
    }
    if (margin >= 0) {
        RTB1->setRightMargin(margin);
    }
    RTB1->Refresh();
}

void Child::take_size_before_shown() {
    QMdiSubWindow* sub = subwindow();
    if (sub == nullptr || sub->isVisible()) {
        return;  // a shown window has its size, and the editor has followed it
    }
    // The window's layout places this document within the window's frame, hidden or not,
    // for the size the window has now; the editor follows through fit_editor as on a resize.
    if (QLayout* layout = sub->layout()) {
        layout->invalidate();
        layout->activate();
    }
    fit_editor();
}

void Child::activated() {
    fit_editor();
    host_.do_status(true);
    on_sel_change();
}

bool Child::eventFilter(QObject* watched, QEvent* e) {
    // The frame's own Undo, Repeat, Cut, Copy and Select All keep their keys while typing:
    // the editor must not take them for its built-in versions.
    if (watched == RTB1->widget() &&
        (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
            k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Copy) ||
            k->matches(QKeySequence::SelectAll)) {
            if (e->type() == QEvent::ShortcutOverride) {
                e->ignore();
                return true;
            }
            // A key press that reached here found no shortcut (a disabled item): drop it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Child::on_sel_change() {
    if (document_->suppress_changes()) {
        return;
    }
    update_line(kLineOnInputMs);
}

void Child::update_line(int budget_ms) {
    if (document_->suppress_changes() || unloaded_) {
        return;
    }
    const std::optional<int> line = RTB1->line_from_char_within(RTB1->SelStart(), budget_ms);
    if (!line) {
        line_timer_->start();
        return;
    }
    line_timer_->stop();
    linenum = *line + 1;
    host_.update_labels(false);
}

void Child::on_got_focus() {
    host_.child_focused(this);
}

void Child::on_mouse_up(int button, int shift, int x, int y) {
    host_.editor_mouse_up(this, button, shift, x, y);
}

}  // namespace kalvane
