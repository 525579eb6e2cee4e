#include "editor/editor_buffer.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "editor/editor_widget.h"
#include "editor/long_line_view.h"
#include "editor/one_line_check.h"
#include "editor/plain_text_mirror.h"
#include "editor/rich_insert.h"
#include "editor/text_search.h"

namespace kalvane {

QString normalized_breaks(const QString& text) {
    if (!text.contains(u'\r')) {
        return text;
    }
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString joined_lines(const QString& plain, qsizetype paragraph_chars) {
    QString out = plain;
    QChar* c = out.data();
    qsizetype start = 0;
    for (qsizetype i = out.indexOf(u'\n'); i >= 0; i = out.indexOf(u'\n', i + 1)) {
        if (i - start < paragraph_chars) {
            c[i] = QChar(QChar::LineSeparator);
        } else {
            start = i + 1;
        }
    }
    return out;
}

namespace {

std::uint32_t to_bgr(const QColor& c) {
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

QFont font_of(const FontChoice& choice) {
    QFont font(choice.name);
    font.setPointSizeF(choice.size > 0 ? choice.size : 10);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikethrough);
    return font;
}

// Blocks whose line counts are kept by their characters: at most this long, this many
// characters in all.
constexpr qsizetype kCachedLineLength = 4'096;
constexpr qsizetype kCachedLineChars = 4'000'000;

// From this many characters on, a write of Text replaces only what differs from the text it
// overwrites.
constexpr qsizetype kPartialFrom = 65'536;

// Typing pauses this long before the display copy's pieces cut at display lines are put back.
constexpr int kMergeLinesAfterMs = 300;

// From this many characters on, a text written whole keeps its lines in paragraphs of about
// kJoinedChars: the document fills a paragraph at a cost that hardly depends on its length,
// and holds some 130 bytes for each, so a page of short lines fills in a fraction of the time
// and in less memory.
constexpr qsizetype kJoinFrom = 1 << 20;
constexpr qsizetype kJoinedChars = 2'048;

// Whether no character or paragraph of doc carries a format of its own, as after a write of
// Text: only then may such a write keep the characters it leaves as they are.
bool plain_document(const QTextDocument& doc) {
    if (!doc.rootFrame()->childFrames().isEmpty()) {
        return false;
    }
    int plain_char = -1;
    int plain_block = -1;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormatIndex() != plain_block) {
            if (!b.blockFormat().properties().isEmpty()) {
                return false;
            }
            plain_block = b.blockFormatIndex();
        }
        if (b.charFormatIndex() != plain_char) {
            if (!b.charFormat().properties().isEmpty()) {
                return false;
            }
            plain_char = b.charFormatIndex();
        }
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormatIndex() != plain_char) {
                if (!f.charFormat().properties().isEmpty()) {
                    return false;
                }
                plain_char = f.charFormatIndex();
            }
        }
    }
    return true;
}

// Whether a line that meets [from, to] of text is too long for the widget to lay out.
bool has_long_line(QStringView text, qsizetype from, qsizetype to) {
    qsizetype start = from > 0 ? text.lastIndexOf(u'\n', from - 1) + 1 : 0;
    while (start <= to && start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = text.size();
        }
        if (end - start > LongLineView::kLongLine) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

struct EditorBuffer::State {
    // A stretch of characters with one character format: a fragment of a paragraph, or the
    // paragraph end on its own.
    struct FormatRun {
        int start = 0;
        int end = 0;
        bool paragraph_end = false;
        QTextCharFormat format;
    };

    QPointer<EditorWidget> widget;
    QTextDocument* doc = nullptr;
    FontChoice font;
    QFont base;

    // Nesting of the buffer's own operations; while above 0 the widget's signals are not
    // passed on, and the operation raises the notifications once at its end.
    int depth = 0;
    // Set while the buffer changes formatting only, so that the plain text need not be
    // compared again.
    bool formatting_only = false;
    bool text_dirty = false;
    bool force_change = false;
    std::pair<int, int> last_selection{0, 0};

    // Moving the widget's cursor scrolls and repaints; while the widget is off screen (bulk
    // operations hide it) the selection lives here and reaches the widget when it shows.
    QTextCursor pending;
    bool deferred = false;

    // While the widget shows the display copy: the selection last put, as long as the widget's
    // cursor stays where it went (shown_at, anchor and position in the copy). It keeps what a
    // text offset at a cut cannot tell the copy, and the format typing at a caret is to use.
    QTextCursor shown_put;
    std::pair<int, int> shown_at{-1, -1};
    // An edit made a line too long for the widget to lay out.
    bool long_line_made = false;
    // The text is being replaced by one the widget can show itself.
    bool leaving_view = false;
    // The text being written is known to hold no long line.
    bool checked_fill = false;
    // The lines of the text share paragraphs (see joined_lines): every line separator in the
    // document ends a line of the text.
    bool joined = false;
    // The text is being written again as it is: the mirror and the notifications stay out.
    bool same_text = false;

    // The run of the last format lookup: reading one character after the other stays
    // within a run or steps to the next one.
    bool run_valid = false;
    FormatRun run;
    QTextBlock run_block;
    QTextBlock::iterator run_fragment;

    // Line counts. The document keeps a running total of its blocks' displayed lines
    // (QTextBlock::firstLineNumber), in which a block that the layout has not reached since
    // it last changed counts as one line. The blocks before lines_exact hold their true
    // counts there, but for those in lines_dirty (sorted, disjoint, inclusive ranges of block
    // numbers), which changed since. Valid for the wrap width (until the widget's relaidOut),
    // document margin and base font they were counted with.
    int lines_exact = 0;
    std::vector<std::pair<int, int>> lines_dirty;
    int block_count = 1;
    qreal lines_margin = -1;
    QFont lines_font;
    OneLineCheck one_line;

    // Runs the idle work while there is some.
    QTimer* idle = nullptr;
    // Puts the display copy's pieces cut at display lines back together once typing pauses.
    QTimer* merge_lines = nullptr;

    // Twips last given for the geometry, returned while the widget keeps the matching pixels.
    int geometry_twips[4] = {0, 0, 0, 0};

    const FormatRun& run_at(int pos);
    // A change of the shown document (doc, or the display copy).
    void note_lines_change(const QTextDocument& shown, int from, int added);
    void forget_lines() {
        lines_exact = 0;
        lines_dirty.clear();
        line_cache.clear();
        line_cache_chars = 0;
    }

    // Line counts of blocks laid out, by their characters, for blocks all in one format (the
    // format index): a block with the same characters in the same format takes as many lines.
    // Large generated pages repeat their rows many times over.
    struct CachedLines {
        int format = -1;
        int lines = 0;
    };
    QHash<QString, CachedLines> line_cache;
    qsizetype line_cache_chars = 0;
};

const EditorBuffer::State::FormatRun& EditorBuffer::State::run_at(int pos) {
    if (run_valid && pos >= run.start && pos < run.end) {
        return run;
    }
    QTextBlock block;
    QTextBlock::iterator it;
    if (run_valid && pos >= run.end && run_block.isValid() &&
        pos < run_block.position() + run_block.length()) {
        block = run_block;
        it = run_fragment;
    } else {
        block = doc->findBlock(pos);
        it = block.begin();
    }
    const int paragraph_end = block.position() + block.length() - 1;
    run_valid = true;
    run_block = block;
    if (pos >= paragraph_end) {
        // A paragraph end's own format is kept as the character format of the block after it.
        const QTextBlock next = block.next();
        run = {paragraph_end, paragraph_end + 1, true,
               next.isValid() ? next.charFormat() : block.charFormat()};
        run_fragment = block.end();
        return run;
    }
    for (; !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (pos < fragment.position() + fragment.length()) {
            run = {fragment.position(), fragment.position() + fragment.length(), false,
                   fragment.charFormat()};
            run_fragment = it;
            return run;
        }
    }
    // Not reached for a consistent document; read the single character through a cursor.
    QTextCursor cursor(doc);
    cursor.setPosition(pos + 1);
    run = {pos, pos + 1, false, cursor.charFormat()};
    run_valid = false;
    return run;
}

void EditorBuffer::State::note_lines_change(const QTextDocument& shown, int from, int added) {
    const QTextDocument* doc = &shown;
    const int count = doc->blockCount();
    const int diff = count - block_count;
    block_count = count;
    // The change replaced old blocks first..old_last by new blocks first..last.
    const int first = doc->findBlock(from).blockNumber();
    const int last =
        doc->findBlock(std::min(from + added, doc->characterCount() - 1)).blockNumber();
    if (first < 0 || last < first) {
        forget_lines();
        return;
    }
    if (first >= lines_exact) {
        return;
    }
    const int old_last = last - diff;
    if (old_last >= lines_exact) {
        lines_exact = first;
        while (!lines_dirty.empty() && lines_dirty.back().first >= first) {
            lines_dirty.pop_back();
        }
        if (!lines_dirty.empty()) {
            lines_dirty.back().second = std::min(lines_dirty.back().second, first - 1);
        }
        return;
    }
    // Inside the counted stretch: the blocks after the change keep their counts and move by
    // diff; the changed ones join the dirty ranges.
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(lines_dirty.size() + 1);
    std::pair<int, int> changed{first, last};
    bool placed = false;
    for (const auto& [a, b] : lines_dirty) {
        if (b < first) {
            ranges.emplace_back(a, b);
        } else if (a > old_last) {
            if (!placed) {
                ranges.push_back(changed);
                placed = true;
            }
            ranges.emplace_back(a + diff, b + diff);
        } else {
            changed.first = std::min(changed.first, a);
            changed.second = std::max(changed.second, b > old_last ? b + diff : last);
        }
    }
    if (!placed) {
        ranges.push_back(changed);
    }
    lines_exact += diff;
    if (ranges.size() > 64) {
        // Edits scattered all over: counting again from the first is cheaper than tracking.
        lines_exact = ranges.front().first;
        ranges.clear();
    }
    lines_dirty = std::move(ranges);
}

class EditorBuffer::Operation {
  public:
    explicit Operation(EditorBuffer& buffer) : buffer_(buffer) {
        if (buffer_.state_->depth++ == 0) {
            buffer_.state_->text_dirty = false;
            buffer_.state_->force_change = false;
        }
    }
    ~Operation() {
        if (--buffer_.state_->depth == 0) {
            buffer_.finish_operation(buffer_.state_->force_change);
        }
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

  private:
    EditorBuffer& buffer_;
};

EditorBuffer::EditorBuffer(QWidget* parent, double dpi)
    : QObject(parent),
      edit_(new EditorWidget(parent)),
      dpi_(dpi > 0 ? dpi : 96),
      state_(std::make_unique<State>()) {
    // The buffer owns the text's document, so that the widget can show another one in its
    // place (see long_line_view.h).
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    edit_->setDocument(doc);
    // The program keeps its own undo history of whole-text snapshots.
    doc->setUndoRedoEnabled(false);
    state_->widget = edit_;
    state_->doc = doc;
    mirror_ = std::make_unique<PlainTextMirror>(*doc);
    apply_font(FontChoice{});

    connect(doc, &QTextDocument::contentsChange, this, &EditorBuffer::on_contents_change);
    connect(doc, &QTextDocument::contentsChanged, this, &EditorBuffer::on_contents_changed);
    connect(edit_, &QPlainTextEdit::cursorPositionChanged, this,
            &EditorBuffer::on_widget_cursor_moved);
    connect(edit_, &QPlainTextEdit::selectionChanged, this, &EditorBuffer::on_widget_cursor_moved);
    connect(edit_, &EditorWidget::shown, this, &EditorBuffer::on_widget_shown);
    edit_->set_line_separation([this](int from, int to) { separate_lines(from, to); });
    state_->idle = new QTimer(this);
    state_->idle->setInterval(0);
    connect(state_->idle, &QTimer::timeout, this, &EditorBuffer::do_idle_work);
    state_->merge_lines = new QTimer(this);
    state_->merge_lines->setSingleShot(true);
    state_->merge_lines->setInterval(kMergeLinesAfterMs);
    connect(state_->merge_lines, &QTimer::timeout, this, [this] {
        if (view_ != nullptr && view_->has_line_cuts() && shown() != state_->doc) {
            keep_top_line([this] {
                view_->merge_lines();
                return true;
            });
        }
    });
    connect(this, &EditorBuffer::SelChange, this, &EditorBuffer::schedule_idle_work);
    connect(edit_, &EditorWidget::relaidOut, this, &EditorBuffer::forget_line_counts);
    connect(edit_, &EditorWidget::focusGained, this, &EditorBuffer::GotFocus);
    connect(edit_, &EditorWidget::overwriteToggled, this, &EditorBuffer::OverwriteToggled);
    connect(edit_, &EditorWidget::mouseReleased, this, [this](int button, int shift, QPoint pos) {
        emit MouseUp(button, shift, px_to_twips(pos.x()), px_to_twips(pos.y()));
    });
}

EditorBuffer::~EditorBuffer() {
    if (state_->widget) {
        disconnect(state_->doc, nullptr, this, nullptr);
        disconnect(state_->widget, nullptr, this, nullptr);
        delete state_->widget.data();
    }
}

QPlainTextEdit* EditorBuffer::widget() const {
    return edit_;
}

QTextDocument* EditorBuffer::document() const {
    return state_->doc;
}

// ---- notifications and the selection ----

void EditorBuffer::on_contents_change(int from, int removed, int added) {
    State& s = *state_;
    s.run_valid = false;
    const bool copy_shown = shown() != s.doc && !s.leaving_view;
    if (!copy_shown) {
        s.note_lines_change(*s.doc, from, added);
    }
    s.shown_at = {-1, -1};
    if (s.same_text) {
        return;
    }
    if (s.formatting_only && removed == added && length() == s.doc->characterCount() - 1) {
        if (copy_shown) {
            view_->text_changed(from, removed, added);
        }
        return;
    }
    const bool spliced = mirror_->update(from, removed, added);
    if (copy_shown) {
        view_->text_changed(from, removed, added);
    } else if (spliced && !s.long_line_made && !s.checked_fill) {
        const PlainTextMirror::Splice& splice = mirror_->last_splice();
        for (QTextBlock b = s.doc->findBlock(splice.from);
             b.isValid() && b.position() <= splice.from + splice.added; b = b.next()) {
            if (b.length() > LongLineView::kLongLine) {
                s.long_line_made = true;
                break;
            }
        }
    }
    if (spliced) {
        s.text_dirty = true;
        const PlainTextMirror::Splice& splice = mirror_->last_splice();
        emit TextSpliced(splice.from, splice.removed, splice.added);
    }
}

void EditorBuffer::on_contents_changed() {
    State& s = *state_;
    if (s.depth > 0 || !s.text_dirty) {
        return;
    }
    // Typing, deleting or dropping in the widget.
    s.text_dirty = false;
    if (s.long_line_made) {
        // Not while the document is still telling of its change.
        QTimer::singleShot(0, this, &EditorBuffer::check_long_lines);
    }
    emit Change();
    const QTextCursor c = current();
    s.last_selection = {c.anchor(), c.position()};
    emit SelChange();
}

void EditorBuffer::on_widget_cursor_moved() {
    State& s = *state_;
    if (s.depth > 0) {
        return;
    }
    // The widget moved its own cursor (the user, or a call on the widget): that is the
    // selection now.
    s.deferred = false;
    s.pending = QTextCursor();
    if (s.text_dirty) {
        return;  // a content change is under way; its end raises SelChange with Change
    }
    const QTextCursor c = current();
    const std::pair<int, int> now{c.anchor(), c.position()};
    if (now != s.last_selection) {
        s.last_selection = now;
        emit SelChange();
    }
}

void EditorBuffer::on_widget_shown() {
    State& s = *state_;
    if (!s.deferred) {
        return;
    }
    ++s.depth;
    show_cursor(s.pending);
    --s.depth;
    s.deferred = false;
    s.pending = QTextCursor();
}

void EditorBuffer::finish_operation(bool force_change) {
    State& s = *state_;
    check_long_lines();
    const bool changed = s.text_dirty || force_change;
    s.text_dirty = false;
    s.force_change = false;
    if (changed) {
        emit Change();
    }
    const QTextCursor c = current();
    const std::pair<int, int> now{c.anchor(), c.position()};
    if (changed || now != s.last_selection) {
        s.last_selection = now;
        emit SelChange();
    }
}

void EditorBuffer::schedule_idle_work() {
    if (!state_->idle->isActive()) {
        state_->idle->start();
    }
}

void EditorBuffer::do_idle_work() {
    // A few milliseconds of copying at a time, so that a key pressed meanwhile waits little.
    constexpr qsizetype kGapStep = 2 << 20;
    if (!mirror_->prepare_gap(current().selectionStart(), kGapStep)) {
        state_->idle->stop();
    }
}

QTextCursor EditorBuffer::current() const {
    const State& s = *state_;
    if (s.deferred) {
        return s.pending;
    }
    const QTextCursor shown = edit_->textCursor();
    if (shown.document() == s.doc) {
        return shown;
    }
    if (std::pair{shown.anchor(), shown.position()} == s.shown_at && !s.shown_put.isNull()) {
        return s.shown_put;
    }
    return view_->to_text(shown);
}

void EditorBuffer::show_cursor(const QTextCursor& cursor) {
    State& s = *state_;
    if (shown() == s.doc) {
        edit_->setTextCursor(cursor);
        return;
    }
    edit_->setTextCursor(view_->to_view(cursor));
    const QTextCursor now = edit_->textCursor();
    s.shown_put = cursor;
    s.shown_at = {now.anchor(), now.position()};
}

void EditorBuffer::put(const QTextCursor& cursor) {
    State& s = *state_;
    ++s.depth;
    if (edit_->isVisible()) {
        show_cursor(cursor);
        s.deferred = false;
        s.pending = QTextCursor();
    } else {
        s.pending = cursor;
        s.deferred = true;
    }
    --s.depth;
}

QTextCursor EditorBuffer::cursor() const {
    return current();
}

int EditorBuffer::offset_at(QPoint widget_px) const {
    const QTextCursor at = edit_->cursorForPosition(edit_->viewport()->mapFrom(edit_, widget_px));
    return shown() == state_->doc ? at.position() : view_->to_text(at.position());
}

QRect EditorBuffer::caret_rect() const {
    const QTextCursor c = current();
    return edit_->cursorRect(shown() == state_->doc ? c : view_->to_view(c));
}

const LongLineView* EditorBuffer::long_line_view() const {
    return shown() == state_->doc ? nullptr : view_;
}

QTextDocument* EditorBuffer::shown() const {
    return edit_->document();
}

void EditorBuffer::enter_view(bool build) {
    State& s = *state_;
    if (view_ == nullptr) {
        view_ = new LongLineView(
            *s.doc,
            [this](qsizetype from, qsizetype n, QString& scratch) {
                return mirror_->view(from, n, scratch);
            },
            this);
        connect(view_->document(), &QTextDocument::contentsChange, this,
                [this](int from, int, int added) {
                    if (shown() == view_->document()) {
                        state_->note_lines_change(*view_->document(), from, added);
                    }
                });
        connect(view_, &LongLineView::rebuilt, this, [this] {
            const QTextCursor c = current();
            ++state_->depth;
            show_cursor(c);
            --state_->depth;
        });
    }
    const QTextCursor keep = current();
    if (build) {
        view_->rebuild();
    } else {
        view_->clear();
    }
    ++s.depth;
    edit_->setDocument(view_->document());
    edit_->set_edit_sink(this);
    // Nothing lays the text's own paragraphs out any more: the widget's layout would lay out a
    // long line whole on every change.
    leave_unlaid(*s.doc);
    --s.depth;
    s.long_line_made = false;
    shown_switched(keep);
}

void EditorBuffer::keep_top_line(const std::function<bool()>& reshape) {
    QTextCursor top = edit_->cursorForPosition(QPoint(0, 0));
    top.movePosition(QTextCursor::StartOfLine);
    const int text_top = view_->to_text(top.position());
    const qreal drawn = edit_->line_top(top.position());
    const int scrolled = edit_->verticalScrollBar()->value();
    if (!reshape()) {
        return;
    }
    // The widget scrolls by displayed lines, counted over the paragraphs before: the line that
    // was at the top is found again where the paragraphs now put it.
    QTextDocument* shown_doc = view_->document();
    const int at = view_->to_view(text_top);
    const QTextBlock b = shown_doc->findBlock(at);
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(shown_doc->documentLayout());
    if (!b.isValid() || layout == nullptr) {
        edit_->verticalScrollBar()->setValue(scrolled);
        return;
    }
    layout->ensureBlockLayout(b);
    const QTextLine line = b.layout()->lineForTextPosition(at - b.position());
    edit_->scroll_to_line(b.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0), at,
                          drawn);
}

void EditorBuffer::leave_view() {
    State& s = *state_;
    s.merge_lines->stop();
    const QTextCursor keep = current();
    ++s.depth;
    s.doc->setDocumentLayout(new QPlainTextDocumentLayout(s.doc));
    edit_->set_edit_sink(nullptr);
    edit_->setDocument(s.doc);
    view_->clear();
    --s.depth;
    shown_switched(keep);
}

void EditorBuffer::shown_switched(const QTextCursor& keep) {
    State& s = *state_;
    // Line counts are the shown document's, and so is the widget's cursor.
    s.block_count = shown()->blockCount();
    s.forget_lines();
    s.shown_at = {-1, -1};
    s.shown_put = QTextCursor();
    s.run_valid = false;
    put(keep);
}

void EditorBuffer::check_long_lines() {
    State& s = *state_;
    if (!s.long_line_made || s.depth > 0) {
        return;
    }
    s.long_line_made = false;
    if (shown() == s.doc) {
        enter_view(true);
        edit_->ensureCursorVisible();
    }
}

bool EditorBuffer::is_cut(int position) const {
    return view_ != nullptr && view_->is_cut(position);
}

void EditorBuffer::replace(const QTextCursor& span, const QString& text) {
    State& s = *state_;
    if (shown() == s.doc || span.document() != shown()) {
        return;
    }
    Operation op(*this);
    // The selection as put keeps the typing format set at a caret.
    const bool as_put = std::pair{span.anchor(), span.position()} == s.shown_at;
    const QTextCursor target = as_put && !s.shown_put.isNull() ? s.shown_put : view_->to_text(span);
    // The widget lays out and draws the whole piece an edit touches: a line of it costs less.
    const int at = span.position();
    keep_top_line([&] { return view_->cut_at_lines(at); });
    s.merge_lines->start();
    put(target);
    apply_edit([&text](QTextCursor& c) {
        if (c.hasSelection()) {
            c.removeSelectedText();
        }
        if (!text.isEmpty()) {
            c.insertText(text);
        }
    });
    edit_->ensureCursorVisible();
}

QMimeData* EditorBuffer::selection_data(const QTextCursor& span) const {
    // What the widget's own copy would carry, from the text.
    const QTextDocumentFragment fragment(view_->to_text(span));
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    return data;
}

void EditorBuffer::insert(const QMimeData* data, const QTextCursor& span,
                          const QTextCursor& moved) {
    State& s = *state_;
    if (shown() == s.doc || span.document() != shown()) {
        return;
    }
    Operation op(*this);
    const QTextCursor at = view_->to_text(span);
    const QTextCursor gone = moved.isNull() ? QTextCursor() : view_->to_text(moved);
    separate_lines(at.selectionStart(), at.selectionEnd());
    put(at);
    apply_edit([&](QTextCursor& c) {
        if (!gone.isNull() && gone.hasSelection()) {
            // The cursor at the drop follows the removal by itself.
            QTextCursor(gone).removeSelectedText();
        }
        const int from = c.selectionStart();
        const RichInsert* rich = rich_insert();
        bool inserted = false;
        if (rich != nullptr) {
            inserted = rich->insert(data, c, dpi_);
        } else if (data->hasText()) {
            c.insertText(data->text());
            inserted = true;
        }
        if (inserted) {
            remove_nul_characters(c, from, c.position());
        }
    });
    edit_->ensureCursorVisible();
}

void EditorBuffer::setCursor(const QTextCursor& cursor) {
    if (cursor.document() != state_->doc) {
        return;
    }
    Operation op(*this);
    put(cursor);
}

void EditorBuffer::apply_edit(const std::function<void(QTextCursor&)>& edit) {
    Operation op(*this);
    QTextCursor c = current();
    c.beginEditBlock();
    edit(c);
    c.endEditBlock();
    // An announcement that no change took up must not apply to a later one.
    mirror_->expect_change(-1, 0, QString());
    put(c);
}

void EditorBuffer::expect_change(int from, int removed, const QString& inserted) {
    mirror_->expect_change(from, removed, inserted);
}

// ---- text and selection ----

QString EditorBuffer::Text() const {
    return mirror_->text();
}

const QString& EditorBuffer::plain_text() const {
    return mirror_->text();
}

QStringView EditorBuffer::plain_prefix(qsizetype end) const {
    return mirror_->prefix(end);
}

QStringView EditorBuffer::plain_view(qsizetype from, qsizetype n, QString& scratch) const {
    return mirror_->view(from, n, scratch);
}

void EditorBuffer::setText(const QString& text) {
    Operation op(*this);
    state_->force_change = true;
    QString plain = normalized_breaks(text);
    if (plain.contains(QChar(u'\0'))) {
        plain.remove(QChar(u'\0'));
    }
    const QString& old = mirror_->text();
    const qsizetype shorter = std::min(old.size(), plain.size());
    if (shorter >= kPartialFrom) {
        // A large text rewritten with most of it as it was (an undo step, a conversion): only
        // the stretch that differs is replaced, and the paragraphs around it keep their layout
        // and line counts. Formatting would survive there, so this holds for plain text only.
        const qsizetype head =
            std::mismatch(old.begin(), old.begin() + shorter, plain.begin()).first - old.begin();
        const qsizetype tail =
            std::mismatch(old.rbegin(), old.rbegin() + (shorter - head), plain.rbegin()).first -
            old.rbegin();
        if (head + tail >= shorter / 2 && plain_document(*state_->doc)) {
            if (shown() == state_->doc && has_long_line(plain, head, plain.size() - tail)) {
                enter_view(true);
            }
            QTextCursor c = placed_cursor(*state_->doc, int(head), int(old.size() - tail));
            // In an edit block the cursor does not measure where it ends up, which on a very
            // long line analyses the whole line.
            c.beginEditBlock();
            c.insertText(plain.mid(head, plain.size() - head - tail));
            c.endEditBlock();
            put(QTextCursor(state_->doc));
            return;
        }
    }
    write_whole(plain, plain.size() >= kJoinFrom);
    put(QTextCursor(state_->doc));
}

void EditorBuffer::write_whole(const QString& plain, bool join) {
    // The document starts afresh, and its formats with it: the counts kept by format go.
    state_->line_cache.clear();
    state_->line_cache_chars = 0;
    mirror_->expect_whole(plain);
    const bool long_line = has_long_line(plain, 0, plain.size());
    state_->joined = join && !long_line;
    edit_->set_lines_joined(state_->joined);
    const QString filled = state_->joined ? joined_lines(plain, kJoinedChars) : plain;
    if (long_line) {
        if (shown() == state_->doc) {
            enter_view(false);
        }
        state_->doc->setPlainText(filled);  // the copy is built from it
    } else if (shown() != state_->doc) {
        // The widget takes the text's document back once it holds no long line.
        state_->leaving_view = true;
        state_->checked_fill = true;
        state_->doc->setPlainText(filled);
        state_->checked_fill = false;
        state_->leaving_view = false;
        leave_view();
    } else {
        // The document's own setPlainText leaves the layout to follow lazily, and the new text
        // takes no formatting of its own. The widget's caret stays at 0 (it would otherwise
        // follow the insertion to the end, laying out all of the text, and back). The widget's
        // setPlainText would also set the typing format on every character again, a walk over
        // the whole page that reports every character as changed.
        edit_->setCurrentCharFormat(QTextCharFormat());
        QTextCursor caret(state_->doc);
        caret.setKeepPositionOnInsert(true);
        edit_->setTextCursor(caret);
        state_->checked_fill = true;
        state_->doc->setPlainText(filled);
        state_->checked_fill = false;
        edit_->setTextCursor(QTextCursor(state_->doc));
    }
    mirror_->expect_whole(QString());
    if (plain.size() >= kPartialFrom) {
        pin_widest_line();
    }
}

void EditorBuffer::separate_lines(int from, int to) const {
    State& s = *state_;
    if (!s.joined) {
        return;
    }
    std::vector<int> breaks;
    for (QTextBlock b = s.doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        const QString text = b.text();
        for (qsizetype i = text.indexOf(QChar::LineSeparator); i >= 0;
             i = text.indexOf(QChar::LineSeparator, i + 1)) {
            breaks.push_back(b.position() + int(i));
        }
    }
    if (breaks.empty()) {
        return;
    }
    // Characters stay as they are, so the buffer has nothing to tell; and every cursor keeps
    // its offset, so this may run in the middle of the widget's own edit (a rich paste).
    s.formatting_only = true;
    QTextCursor c(s.doc);
    c.beginEditBlock();
    // From the last, so that the offsets found stay where they were. The paragraph end goes
    // in after the separator, and then the separator goes: cursors on either side stay put.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        c.setPosition(*it + 1);
        c.insertBlock(c.blockFormat(), c.charFormat());
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    s.formatting_only = false;
}

void EditorBuffer::separate_all_lines() const {
    State& s = *state_;
    if (!s.joined) {
        return;
    }
    if (shown() != s.doc || !plain_document(*s.doc)) {
        separate_lines(0, length());
        return;
    }
    // The same text written again with a paragraph for each line: far faster than
    // separating them one by one.
    auto& self = const_cast<EditorBuffer&>(*this);
    Operation op(self);
    const QTextCursor c = current();
    const std::pair<int, int> keep{c.anchor(), c.position()};
    // A copy of its own: a document filled from the mirror's string would share it, and the
    // next keystroke would copy the page.
    const QString& text = mirror_->text();
    s.same_text = true;
    self.write_whole(QString(text.constData(), text.size()), false);
    s.same_text = false;
    QTextCursor back(s.doc);
    back.setPosition(keep.first);
    back.setPosition(keep.second, QTextCursor::KeepAnchor);
    self.put(back);
}

void EditorBuffer::pin_widest_line() {
    // The widget's layout remembers its widest paragraph, and whenever that one is laid out
    // narrower it measures every paragraph of the page for the next widest: tens of
    // milliseconds on a keystroke in a large page, and a layout object made for every
    // paragraph. Lines wrap at the width, so after a new width no paragraph is wider than the
    // widest the layout then assumes; what it must not remember is a paragraph that exists.
    // So a stand-in paragraph, one glyph too wide for any line, is laid out after the last and
    // joined to it; the layout keeps the number it had, one past the last paragraph, where
    // later edits keep it. The glyph goes again; nobody hears of these edits.
    QTextDocument* doc = shown();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    if (layout == nullptr) {
        return;
    }
    const QSignalBlocker quiet_doc(doc);
    const QSignalBlocker quiet_layout(layout);
    const qreal target =
        std::max<qreal>(layout->documentSize().width(), edit_->viewport()->width()) + 2;
    QFont probe = doc->defaultFont();
    probe.setPointSizeF(100);
    const qreal per_point =
        std::max<qreal>(0.01, QFontMetricsF(probe).horizontalAdvance(u'M') / 100);
    QTextCharFormat wide;
    wide.setFontPointSize(target / per_point + 1);

    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    const int end = c.position();
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("M"), wide);
    layout->ensureBlockLayout(doc->lastBlock());
    for (int i = 0; i < 2; ++i) {
        c.setPosition(end);  // the stand-in's paragraph break, then its glyph
        c.setPosition(end + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

int EditorBuffer::length() const {
    return int(mirror_->size());
}

int EditorBuffer::SelStart() const {
    return current().selectionStart();
}

void EditorBuffer::setSelStart(int offset) {
    Operation op(*this);
    const int at = std::clamp(offset, 0, length());
    put(placed_cursor(*state_->doc, at, at));
}

int EditorBuffer::SelLength() const {
    const QTextCursor c = current();
    return c.selectionEnd() - c.selectionStart();
}

void EditorBuffer::setSelLength(int length) {
    Operation op(*this);
    const int start = SelStart();
    const qint64 end = std::min<qint64>(qint64(start) + std::max(length, 0), this->length());
    put(placed_cursor(*state_->doc, start, int(end)));
}

QString EditorBuffer::SelText() const {
    const QTextCursor c = current();
    const PlainTextMirror& text = *mirror_;
    const int start = c.selectionStart();
    const int end = std::min(c.selectionEnd(), int(text.size()));
    if (start >= end || (end - start == 1 && text.at(start) == u'\n')) {
        return QString();
    }
    return text.mid(start, end - start);
}

void EditorBuffer::setSelText(const QString& text) {
    QString insert = normalized_breaks(text);
    if (insert.contains(QChar(u'\0'))) {
        insert.remove(QChar(u'\0'));  // no page may hold one (it could not be opened again)
    }
    if (shown() == state_->doc && insert.size() > LongLineView::kLongLine &&
        has_long_line(insert, 0, insert.size())) {
        // Before the widget's layout would meet the long line whole.
        Operation op(*this);
        enter_view(true);
    }
    apply_edit([&insert](QTextCursor& c) {
        if (c.hasSelection()) {
            c.removeSelectedText();
        }
        if (!insert.isEmpty()) {
            c.insertText(insert);
        }
    });
}

int EditorBuffer::Find(const QString& what, int start, int end, int options) {
    const QString needle = normalized_breaks(what);
    const QString& text = mirror_->text();
    if (end < 0 || end > text.size()) {
        end = int(text.size());
    }
    TextSearch how;
    how.match_case = (options & kMatchCase) != 0;
    how.whole_word = (options & kWholeWord) != 0;
    const qsizetype found = find_text(text, mirror_->keys(), needle, std::max(start, 0), end, how);
    if (found < 0) {
        return -1;
    }
    Operation op(*this);
    put(placed_cursor(*state_->doc, int(found), int(found + needle.size())));
    return int(found);
}

const QByteArray& EditorBuffer::text_keys() const {
    return mirror_->keys();
}

void EditorBuffer::Span(const QString& set, bool forward, bool negate) {
    QString chars = set;
    if (chars.contains(u'\r') && !chars.contains(u'\n')) {
        chars.append(u'\n');  // a carriage return stands for the line break
    }
    const PlainTextMirror& text = *mirror_;
    const auto spans = [&](QChar c) { return chars.contains(c) != negate; };
    const QTextCursor c = current();
    int start = c.selectionStart();
    int end = c.selectionEnd();
    int anchor = 0;
    int position = 0;
    if (forward) {
        const int old_end = end;
        while (end < text.size() && spans(text.at(end))) {
            ++end;
        }
        if (end == old_end) {
            return;
        }
        anchor = start;
        position = end;
    } else {
        const int old_start = start;
        while (start > 0 && spans(text.at(start - 1))) {
            --start;
        }
        if (start == old_start) {
            return;
        }
        anchor = end;
        position = start;
    }
    Operation op(*this);
    put(placed_cursor(*state_->doc, anchor, position));
}

// ---- character formatting ----

template <class T, class Get>
std::optional<T> EditorBuffer::read_format(Get get) const {
    State& s = *state_;
    const QTextCursor c = current();
    const int start = c.selectionStart();
    const int end = std::min(c.selectionEnd(), length());
    if (start >= end) {
        // The caret: the format that typing would use.
        return get(c.charFormat());
    }
    // Paragraph ends count only when nothing else is selected, so that whole bold lines read
    // as bold whatever their line breaks carry.
    for (const bool with_breaks : {false, true}) {
        std::optional<T> value;
        for (int pos = start; pos < end;) {
            const State::FormatRun& run = s.run_at(pos);
            pos = std::min(run.end, end);
            if (run.paragraph_end && !with_breaks) {
                continue;
            }
            T v = get(run.format);
            if (!value) {
                value = std::move(v);
            } else if (*value != v) {
                return std::nullopt;
            }
        }
        if (value) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<bool> EditorBuffer::SelBold() const {
    const bool base = state_->base.bold();
    return read_format<bool>([base](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : base;
    });
}

std::optional<bool> EditorBuffer::SelItalic() const {
    const bool base = state_->base.italic();
    return read_format<bool>([base](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base;
    });
}

std::optional<bool> EditorBuffer::SelUnderline() const {
    const bool base = state_->base.underline();
    return read_format<bool>([base](const QTextCharFormat& f) {
        if (f.hasProperty(QTextFormat::TextUnderlineStyle)) {
            return f.underlineStyle() != QTextCharFormat::NoUnderline;
        }
        if (f.hasProperty(QTextFormat::FontUnderline)) {
            return f.boolProperty(QTextFormat::FontUnderline);
        }
        return base;
    });
}

std::optional<bool> EditorBuffer::SelStrikethru() const {
    const bool base = state_->base.strikeOut();
    return read_format<bool>([base](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : base;
    });
}

std::optional<QString> EditorBuffer::SelFontName() const {
    const QString base = state_->font.name;
    return read_format<QString>([&base](const QTextCharFormat& f) {
        if (f.hasProperty(QTextFormat::FontFamilies)) {
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty()) {
                return families.first();
            }
        }
        if (f.hasProperty(QTextFormat::FontFamily)) {
            return f.stringProperty(QTextFormat::FontFamily);
        }
        return base;
    });
}

std::optional<double> EditorBuffer::SelFontSize() const {
    const double base = state_->base.pointSizeF();
    const double dpi = dpi_;
    return read_format<double>([base, dpi](const QTextCharFormat& f) {
        if (f.hasProperty(QTextFormat::FontPointSize)) {
            return f.doubleProperty(QTextFormat::FontPointSize);
        }
        if (f.hasProperty(QTextFormat::FontPixelSize)) {
            return f.intProperty(QTextFormat::FontPixelSize) * 72.0 / dpi;
        }
        return base;
    });
}

std::optional<std::uint32_t> EditorBuffer::SelColor() const {
    return read_format<std::uint32_t>([](const QTextCharFormat& f) -> std::uint32_t {
        if (!f.hasProperty(QTextFormat::ForegroundBrush)) {
            return 0;
        }
        const QBrush brush = f.foreground();
        return brush.style() == Qt::NoBrush ? 0 : to_bgr(brush.color());
    });
}

void EditorBuffer::merge_char_format(const QTextCharFormat& format) {
    Operation op(*this);
    QTextCursor c = current();
    // Without a selection this sets the format that typing at the caret uses.
    state_->formatting_only = true;
    c.mergeCharFormat(format);
    state_->formatting_only = false;
    put(c);
}

void EditorBuffer::setSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge_char_format(f);
}

void EditorBuffer::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    merge_char_format(f);
}

void EditorBuffer::setSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    merge_char_format(f);
}

void EditorBuffer::setSelStrikethru(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    merge_char_format(f);
}

void EditorBuffer::setSelFontName(const QString& name) {
    QTextCharFormat f;
    f.setFontFamilies({name});
    merge_char_format(f);
}

void EditorBuffer::setSelFontSize(double points) {
    if (points <= 0) {
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(points);
    merge_char_format(f);
}

// ---- paragraph formatting ----

int alignment_code(Qt::Alignment a) {
    if (a & Qt::AlignRight) {
        return kAlignRight;
    }
    if (a & Qt::AlignHCenter) {
        return kAlignCenter;
    }
    return kAlignLeft;
}

std::optional<int> EditorBuffer::SelAlignment() const {
    const QTextCursor c = current();
    const int start = c.selectionStart();
    const int last = std::max(start, c.selectionEnd() - 1);
    QTextBlock block = state_->doc->findBlock(start);
    const int value = alignment_code(block.blockFormat().alignment());
    while (block.isValid() && block.position() + block.length() <= last) {
        block = block.next();
        if (block.isValid() && alignment_code(block.blockFormat().alignment()) != value) {
            return std::nullopt;
        }
    }
    return value;
}

void EditorBuffer::setSelAlignment(int alignment) {
    QTextBlockFormat f;
    f.setAlignment(alignment == kAlignRight    ? Qt::AlignRight
                   : alignment == kAlignCenter ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
    Operation op(*this);
    QTextCursor c = current();
    separate_lines(c.selectionStart(), c.selectionEnd());
    state_->formatting_only = true;
    c.mergeBlockFormat(f);
    state_->formatting_only = false;
    put(c);
}

int EditorBuffer::SelIndent() const {
    const QTextBlockFormat f = state_->doc->findBlock(SelStart()).blockFormat();
    const qreal px = f.leftMargin() + f.indent() * state_->doc->indentWidth();
    return layout_to_twips(px, dpi_);
}

// ---- base font and wrapping ----

FontChoice EditorBuffer::Font() const {
    return state_->font;
}

void EditorBuffer::setFont(const FontChoice& font) {
    State& s = *state_;
    // Every change of the base font lays the whole text out again.
    if (font == s.font && s.doc->defaultFont() == s.base && edit_->font() == s.base) {
        return;
    }
    apply_font(font);
}

void EditorBuffer::apply_font(const FontChoice& font) {
    State& s = *state_;
    s.font = font;
    s.base = font_of(font);
    edit_->setFont(s.base);
    s.doc->setDefaultFont(s.base);
    if (view_ != nullptr) {
        view_->document()->setDefaultFont(s.base);
    }
    forget_line_counts();
}

int EditorBuffer::RightMargin() const {
    return right_margin_;
}

void EditorBuffer::setRightMargin(int twips) {
    const int px = twips > 0 ? std::max(1, twips_to_px(twips)) : 0;
    right_margin_ = twips;
    // A new wrap width lays every paragraph out again (and says so through relaidOut).
    edit_->set_wrap_width(px);
}

void EditorBuffer::forget_line_counts() {
    state_->forget_lines();
}

int EditorBuffer::GetLineFromChar(int offset) const {
    return *count_lines_to(offset, -1);
}

std::optional<int> EditorBuffer::line_from_char_within(int offset, int budget_ms) const {
    return count_lines_to(offset, std::max(0, budget_ms));
}

std::optional<int> EditorBuffer::count_lines_to(int offset, int budget_ms) const {
    State& s = *state_;
    QTextDocument* doc = shown();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    offset = std::clamp(offset, 0, length());
    // Lines are counted in the document shown; the text's offsets are found there through the
    // copy's cuts.
    const LongLineView* copy = doc != s.doc ? view_ : nullptr;
    if (copy != nullptr) {
        offset = copy->to_view(offset);
    }
    const QTextBlock block = doc->findBlock(offset);
    if (!block.isValid() || layout == nullptr) {
        return 0;
    }
    if (doc->documentMargin() != s.lines_margin || doc->defaultFont() != s.lines_font) {
        s.forget_lines();
        s.lines_margin = doc->documentMargin();
        s.lines_font = doc->defaultFont();
    }
    const QTextOption option = doc->defaultTextOption();
    const int width = edit_->layout_width();
    qreal line_width = width > 0 ? width - 2 * doc->documentMargin() : 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) {
        line_width = 1e-6;  // room the check does not know of: lay everything out
    }
    s.one_line.set_line(line_width, option.tabs().isEmpty() ? option.tabStopDistance() : 0,
                        layout->paintDevice());
    const PlainTextMirror& text = *mirror_;
    QString scratch;
    // Puts a block's true line count into the document's total. A count other than one comes
    // from a layout (or is stale after a change) and takes the layout, which keeps what is
    // laid out; a count of one, what a block not laid out yet holds, stands when the check
    // confirms it, or becomes that of a block like it laid out before.
    // Characters laid out since the clock was last read: long paragraphs take long.
    qsizetype laid_out = 0;
    const auto lay_out = [&](const QTextBlock& b) {
        if (b.layout() == nullptr || b.layout()->lineCount() == 0) {
            laid_out += b.length();
        }
        layout->ensureBlockLayout(b);
    };
    const auto count = [&](QTextBlock b) {
        if (b.lineCount() != 1) {
            lay_out(b);
            return;
        }
        const int at = copy != nullptr ? copy->to_text(b.position()) : b.position();
        const QStringView chars = text.view(at, b.length() - 1, scratch);
        if (s.one_line.fits(b, chars)) {
            return;
        }
        int format = -1;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const int index = it.fragment().charFormatIndex();
            if (format >= 0 && index != format) {
                format = -1;
                break;
            }
            format = index;
        }
        if (format < 0 || chars.size() > kCachedLineLength) {
            lay_out(b);
            return;
        }
        const auto known = s.line_cache.constFind(QString::fromRawData(chars.data(), chars.size()));
        if (known != s.line_cache.constEnd() && known->format == format) {
            b.setLineCount(known->lines);
            return;
        }
        lay_out(b);
        if (s.line_cache_chars + chars.size() <= kCachedLineChars) {
            s.line_cache.insert(chars.toString(), {format, b.lineCount()});
            s.line_cache_chars += chars.size();
        }
    };

    // Laying out a block whose line count changes tells the widget to rework its scroll bars;
    // it hears of all of them at once instead.
    const int lines_before = doc->lineCount();
    QSignalBlocker quiet(layout);
    const int number = block.blockNumber();
    // A budget is looked at only every so many blocks or laid-out characters, and never
    // before that many, so that a page of ordinary size always gets its answer at once.
    constexpr int kBlocksPerLook = 512;
    constexpr qsizetype kCharsPerLook = 8'192;
    QElapsedTimer clock;
    clock.start();
    int counted = 0;
    const auto out_of_time = [&] {
        if (budget_ms < 0 || (++counted % kBlocksPerLook != 0 && laid_out < kCharsPerLook)) {
            return false;
        }
        laid_out = 0;
        return clock.elapsed() >= budget_ms;
    };
    bool finished = true;
    // The changed blocks up to this one; what lies beyond waits for a question about it.
    while (finished && !s.lines_dirty.empty() && s.lines_dirty.front().first <= number) {
        auto& [first, last] = s.lines_dirty.front();
        const int upto = std::min(last, number);
        QTextBlock b = doc->findBlockByNumber(first);
        int n = first;
        for (; n <= upto && b.isValid(); ++n, b = b.next()) {
            count(b);
            if (out_of_time()) {
                finished = false;
                ++n;
                break;
            }
        }
        if (n <= last && b.isValid()) {
            first = n;
            break;
        }
        s.lines_dirty.erase(s.lines_dirty.begin());
    }
    if (finished && s.lines_exact <= number) {
        QTextBlock b = doc->findBlockByNumber(s.lines_exact);
        int n = s.lines_exact;
        for (; n <= number && b.isValid(); ++n, b = b.next()) {
            count(b);
            if (out_of_time()) {
                finished = n == number;
                ++n;
                break;
            }
        }
        s.lines_exact = finished ? number + 1 : n;
    }
    quiet.unblock();
    if (doc->lineCount() != lines_before) {
        emit layout->documentSizeChanged(layout->documentSize());
    }
    if (!finished) {
        return std::nullopt;
    }
    int within = 0;
    if (block.isVisible() && block.lineCount() > 1) {
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        const QTextLine line = lines->lineForTextPosition(offset - block.position());
        within = line.isValid() ? line.lineNumber() : lines->lineCount() - 1;
    }
    return block.firstLineNumber() + within;
}

// ---- printing, focus, visibility, geometry ----

bool EditorBuffer::SelPrint(PrintJob& job) const {
    QTextDocument content;
    content.setDefaultFont(state_->base);
    QTextCursor(&content).insertFragment(current().selection());
    return job.print(content);
}

void EditorBuffer::Refresh() {
    edit_->viewport()->update();
}

void EditorBuffer::SetFocus() {
    edit_->setFocus(Qt::OtherFocusReason);
}

void EditorBuffer::setVisible(bool visible) {
    edit_->setVisible(visible);
}

bool EditorBuffer::isVisible() const {
    return !edit_->isHidden();
}

bool EditorBuffer::overwriteMode() const {
    return edit_->overwriteMode();
}

int EditorBuffer::twips_to_px(int twips) const {
    return qRound(twips * dpi_ / 1440.0);
}

int EditorBuffer::px_to_twips(int px) const {
    return qRound(px * 1440.0 / dpi_);
}

qreal EditorBuffer::twips_to_layout(int twips, double dpi) {
    return twips * dpi / 1440.0;
}

int EditorBuffer::layout_to_twips(qreal px, double dpi) {
    return qRound(px * 1440.0 / dpi);
}

namespace {

// Twips read back as given as long as the pixels still match them, so that a value set and
// read again is the same number despite the rounding to whole pixels.
int twips_reading(int stored, int px, const EditorBuffer& b) {
    return b.twips_to_px(stored) == px ? stored : b.px_to_twips(px);
}

}  // namespace

int EditorBuffer::Left() const {
    return twips_reading(state_->geometry_twips[0], edit_->x(), *this);
}

int EditorBuffer::Top() const {
    return twips_reading(state_->geometry_twips[1], edit_->y(), *this);
}

int EditorBuffer::Width() const {
    return twips_reading(state_->geometry_twips[2], edit_->width(), *this);
}

int EditorBuffer::Height() const {
    return twips_reading(state_->geometry_twips[3], edit_->height(), *this);
}

void EditorBuffer::setGeometryTwips(int left, int top, int width, int height) {
    state_->geometry_twips[0] = left;
    state_->geometry_twips[1] = top;
    state_->geometry_twips[2] = width;
    state_->geometry_twips[3] = height;
    edit_->setGeometry(twips_to_px(left), twips_to_px(top), twips_to_px(width),
                       twips_to_px(height));
    // A hidden widget hears of its new size only when it shows; the wrap must follow now.
    edit_->fit_text_area();
}

void EditorBuffer::setLeft(int twips) {
    setGeometryTwips(twips, Top(), Width(), Height());
}

void EditorBuffer::setTop(int twips) {
    setGeometryTwips(Left(), twips, Width(), Height());
}

void EditorBuffer::setWidth(int twips) {
    setGeometryTwips(Left(), Top(), twips, Height());
}

void EditorBuffer::setHeight(int twips) {
    setGeometryTwips(Left(), Top(), Width(), twips);
}

}  // namespace kalvane
