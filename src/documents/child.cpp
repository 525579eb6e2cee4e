#include "documents/child.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QTimer>

#include "app/main_window.h"
#include "documents/editor_place.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "highlight/source_coloring.h"
#include "platform/desktop.h"
#include "platform/file_system.h"

namespace kalvane {

namespace {

// Counting the caret's line may take this long on a keystroke, and this long at a time after.
constexpr int kLineOnInputMs = 2;
constexpr int kLineSliceMs = 8;

}  // namespace

Child::Child(Main& main, QWidget* parent) : QWidget(parent), main_(main) {
    setObjectName(QStringLiteral("Child"));
    const double dpi = main_.desktop().logical_dpi();

    Label1 = new QLabel(QStringLiteral("Processing ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RTB1 = new EditorBuffer(this, dpi);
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
    connect(RTB1, &EditorBuffer::Change, this, &Child::on_change);
    connect(RTB1, &EditorBuffer::SelChange, this, &Child::on_sel_change);
    connect(RTB1, &EditorBuffer::GotFocus, this, &Child::on_got_focus);
    connect(RTB1, &EditorBuffer::MouseUp, this, &Child::on_mouse_up);
    // Files dropped from a file manager open as documents of their own.
    if (auto* w = qobject_cast<EditorWidget*>(RTB1->widget())) {
        connect(w, &EditorWidget::filesDropped, this, [this](const QStringList& paths) {
            for (const QString& p : paths) {
                main_.open_document(p);
            }
        });
    }

    main_.recovery().attach(this);
    coloring_ = new SourceColoring(*RTB1, main_.prefs.syntaxcolor);

    // Window load.
    main_.child_loaded(this);
    noname = true;
    suppress_changes = false;
    filename = QStringLiteral("document") + QString::number(main_.documentnum);
    pathname.clear();
    setWindowTitle(filename);
    RTB1->setFont(main_.prefs.def_font);
    notified_about_autocopy = false;
    autocopy = 0;
    datachanged = false;
}

Child::~Child() = default;

QMdiSubWindow* Child::subwindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool Child::query_close() {
    if (!datachanged) {
        return true;
    }
    Message m;
    m.text = QStringLiteral("Data in ") + filename + QStringLiteral(" has changed. Save it?");
    m.title = windowTitle();
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNoCancel;
    const int answer = main_.desktop().message(m);
    if (answer == kYes) {
        main_.set_current_form(this);
        return main_.do_save();
    }
    return answer == kNo;
}

void Child::closeEvent(QCloseEvent* e) {
    if (unloaded_) {
        e->accept();
        return;
    }
    if (main_.busy() || (!close_confirmed_ && !query_close())) {
        e->ignore();
        return;
    }
    unloaded_ = true;
    suppress_changes = true;
    RTB1->setText(QString());
    main_.recovery().document_closed(this);
    main_.child_unloaded(this);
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
    main_.do_status(true);
    on_sel_change();
}

void Child::keep_original(const QByteArray& bytes, const QString& text) {
    original_bytes_ = bytes;
    original_text_ = text;
}

bool Child::save_to(const QString& path, bool references, bool over_link) {
    const QString text = RTB1->Text();
    const bool unchanged = !original_bytes_.isNull() && text == original_text_;
    TextFormat format = file_format;
    const QByteArray bytes =
        unchanged ? original_bytes_ : encode_text_file(text, &format, references);
    FileSystem& fs = main_.file_system();
    if (!(over_link ? fs.write_over_link(path, bytes) : fs.write_file(path, bytes))) {
        return false;
    }
    file_format = format;
    if (!unchanged) {
        original_bytes_ = QByteArray();
        original_text_ = QString();
    }
    return true;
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

void Child::on_change() {
    if (suppress_changes) {
        return;
    }
    datachanged = true;
    main_.do_status(false);
}

void Child::on_sel_change() {
    if (suppress_changes) {
        return;
    }
    update_line(kLineOnInputMs);
}

void Child::update_line(int budget_ms) {
    if (suppress_changes || unloaded_) {
        return;
    }
    const std::optional<int> line = RTB1->line_from_char_within(RTB1->SelStart(), budget_ms);
    if (!line) {
        line_timer_->start();
        return;
    }
    line_timer_->stop();
    linenum = *line + 1;
    main_.update_labels(false);
}

void Child::on_got_focus() {
    main_.set_current_form(this);
    if (main_.restore_me) {
        main_.float_the_toolbars();
        main_.restore_me = false;
    }
}

void Child::on_mouse_up(int button, int shift, int x, int y) {
    main_.editor_mouse_up(this, button, shift, x, y);
}

}  // namespace kalvane
