/*
 * Keeps a display copy of a text document in which long lines are split into several paragraphs,
 * so that no single paragraph grows costly to lay out. The text is only read; the splits live in
 * cuts_, an ascending list of text offsets, and mapping between text offsets and view positions
 * means counting cuts in it. rebuild() makes the copy anew, while text_changed() patches it once
 * the text has already changed. Code here edits the view with syncing_ set and keeps cuts_ in
 * step, since any other change to the view counts as foreign and brings a rebuild.
 */
#include "editor/long_line_view.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

namespace kalvane {

// Each cut falls right after the last '>', space or tab that leaves a piece of min_piece to
// max_piece characters, or at max_piece if there is none. With line_start 100, pieces of 4 to 8
// and a line of 20 characters whose one space is at index 5, the cuts are 106 and 114, and the
// remaining 6 characters fit. That last piece may be shorter than min_piece.
std::vector<int> display_cuts(QStringView line, int line_start, int min_piece, int max_piece) {
    std::vector<int> cuts;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (n - pos > max_piece) {
        qsizetype cut = -1;
        for (qsizetype i = pos + max_piece - 1; i >= pos + min_piece - 1; --i) {
            const QChar c = line[i];
            if (c == u'>' || c == u' ' || c == u'\t') {
                cut = i + 1;
                break;
            }
        }
        if (cut < 0) {
            cut = pos + max_piece;
            // line[cut] exists because more than max_piece characters remain. Stepping back one
            // keeps a surrogate pair whole in the next piece.
            if (line[cut - 1].isHighSurrogate() && line[cut].isLowSurrogate()) {
                --cut;
            }
        }
        cuts.push_back(line_start + int(cut));
        pos = cut;
    }
    return cuts;
}

namespace {

// Reports empty sizes and ignores changes, so that edits to a document carrying it cost no layout
// work.
class UnlaidLayout : public QAbstractTextDocumentLayout {
  public:
    explicit UnlaidLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {}
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

  protected:
    void documentChanged(int, int, int) override {}
};

}  // namespace

QTextCursor placed_cursor(QTextDocument& doc, int anchor, int position) {
    QTextCursor c(&doc);
    // An edit block, even an empty one, tells the document's listeners of a change at its end;
    // a document the widget lays out measures cheaply and needs none.
    const bool unlaid = dynamic_cast<UnlaidLayout*>(doc.documentLayout()) != nullptr;
    if (unlaid) {
        c.beginEditBlock();
    }
    // The anchor goes first, so a selection made backwards, with its anchor after its position,
    // keeps its direction.
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    if (unlaid) {
        c.endEditBlock();
    }
    return c;
}

void leave_unlaid(QTextDocument& doc) {
    // A second call finds the layout in place and does nothing. The document owns the new layout
    // and deletes the one it replaces.
    if (dynamic_cast<UnlaidLayout*>(doc.documentLayout()) == nullptr) {
        doc.setDocumentLayout(new UnlaidLayout(&doc));
    }
}

// The text document is held by reference and must outlive this object; the view is a child and
// goes with it. The view starts empty, and rebuild() fills it.
LongLineView::LongLineView(QTextDocument& doc, TextView text, QObject* parent)
    : QObject(parent), doc_(doc), text_(std::move(text)), view_(new QTextDocument(this)) {
    view_->setUndoRedoEnabled(false);
    view_->setDocumentLayout(new QPlainTextDocumentLayout(view_));
    view_->setDefaultFont(doc.defaultFont());
    view_->setDocumentMargin(doc.documentMargin());
    view_->setDefaultTextOption(doc.defaultTextOption());
    connect(view_, &QTextDocument::contentsChange, this, &LongLineView::on_view_change);
}

LongLineView::~LongLineView() = default;

int LongLineView::text_length() const {
    // characterCount() includes the final paragraph end, so an empty document counts 1 and has
    // length 0.
    return doc_.characterCount() - 1;
}

int LongLineView::to_view(int offset) const {
    offset = std::clamp(offset, 0, text_length());
    // Adds one for each cut at or before offset, so an offset on a cut maps to the start of the
    // piece after it. With cuts 100 and 250, offset 99 stays 99, 100 becomes 101 and 250 becomes
    // 252.
    return offset + int(std::upper_bound(cuts_.begin(), cuts_.end(), offset) - cuts_.begin());
}

int LongLineView::to_text(int position) const {
    // The paragraph end of cut i stands at cuts_[i] + i in the view.
    qsizetype lo = 0;
    qsizetype hi = qsizetype(cuts_.size());
    // lo ends as the number of cuts whose paragraph ends lie before position. With cuts 100 and
    // 250 these ends stand at 100 and 251, so positions 100 and 101 both give offset 100, and 252
    // gives 250.
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (cuts_[mid] + mid < position) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return std::clamp(position - int(lo), 0, text_length());
}

bool LongLineView::is_cut(int position) const {
    // The index of a cut is taken from its address within the vector, so the lambda must receive
    // the element by reference; a copy would give a meaningless index.
    const auto at = std::partition_point(cuts_.begin(), cuts_.end(), [&, this](const int& cut) {
        return cut + (&cut - cuts_.data()) < position;
    });
    return at != cuts_.end() && *at + (at - cuts_.begin()) == position;
}

QTextCursor LongLineView::to_view(const QTextCursor& text_cursor) const {
    QTextCursor c(view_);
    // The view can hold less than the text, as after clear(), and positions past its end are held
    // back to it.
    const int end = view_->characterCount() - 1;
    c.setPosition(std::min(to_view(text_cursor.anchor()), end));
    c.setPosition(std::min(to_view(text_cursor.position()), end), QTextCursor::KeepAnchor);
    return c;
}

QTextCursor LongLineView::to_text(const QTextCursor& view_cursor) const {
    // Both ends map separately, so a selection covering just a cut's paragraph end becomes an
    // empty one in the text.
    return placed_cursor(doc_, to_text(view_cursor.anchor()), to_text(view_cursor.position()));
}

void LongLineView::clear() {
    syncing_ = true;
    cuts_.clear();
    lines_from_ = lines_to_ = -1;
    view_->clear();
    view_->setDefaultFont(doc_.defaultFont());
    syncing_ = false;
}

void LongLineView::rebuild() {
    syncing_ = true;
    cuts_.clear();
    lines_from_ = lines_to_ = -1;
    const int n = text_length();
    QString scratch;
    const QStringView all = text_(0, n, scratch);
    // line may equal n: the empty last line after a final newline, or an empty text, still gets
    // its turn before the loop ends.
    for (qsizetype line = 0; line <= n;) {
        qsizetype end = all.indexOf(u'\n', line);
        if (end < 0) {
            end = n;
        }
        if (end - line > kMaxPiece) {
            const std::vector<int> more =
                display_cuts(all.sliced(line, end - line), int(line), kMinPiece, kMaxPiece);
            cuts_.insert(cuts_.end(), more.begin(), more.end());
        }
        line = end + 1;
    }
    // cuts_ has to be complete by now, as copy_into_view() writes the cuts in along with the text.
    view_->clear();
    view_->setDefaultFont(doc_.defaultFont());
    QTextCursor c(view_);
    c.beginEditBlock();
    copy_into_view(c, 0, n);
    c.endEditBlock();
    syncing_ = false;
}

// Copies the text from offset from up to, not including, to, with character formats but no
// paragraph formats. It edits the view only through the cursor and reads cuts_, which must already
// be in the new text's offsets.
void LongLineView::copy_into_view(QTextCursor& at, int from, int to) const {
    // Runs of one character format go in as one insertion each, paragraph ends (the text's and
    // the cuts') within them as "\n".
    const int n = text_length();
    QString run;
    int run_format = -1;
    QTextCharFormat format;
    const auto flush = [&] {
        if (!run.isEmpty()) {
            at.insertText(run, format);
            run.clear();
        }
    };
    // A cut exactly at from is passed over: to_view(from) already lies behind its paragraph end.
    auto cut = std::upper_bound(cuts_.begin(), cuts_.end(), from);
    QString scratch;
    for (QTextBlock b = doc_.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() >= to) {
                break;
            }
            const int start = std::max(f.position(), from);
            const int end = std::min(f.position() + f.length(), to);
            if (start >= end) {
                continue;
            }
            if (f.charFormatIndex() != run_format) {
                flush();
                run_format = f.charFormatIndex();
                format = f.charFormat();
            }
            int pos = start;
            // A cut at the fragment's end waits for the next fragment, and one at the end of the
            // whole range is not written, since its paragraph end is already in the view behind
            // the insertion.
            for (; cut != cuts_.end() && *cut < end; ++cut) {
                run += text_(pos, *cut - pos, scratch);
                run += u'\n';
                pos = *cut;
            }
            run += text_(pos, end - pos, scratch);
        }
        // The last paragraph's end, at n, is left out because the view has a final one of its own.
        const int paragraph_end = b.position() + b.length() - 1;
        if (paragraph_end >= from && paragraph_end < to && paragraph_end < n) {
            run += u'\n';
        }
    }
    flush();
}

// Takes a change as QTextDocument::contentsChange reports it, after the text has taken it: from +
// removed is an offset in the old text, from + added in the new.
void LongLineView::text_changed(int from, int removed, int added) {
    const int n = text_length();
    if (from + added > n) {
        // The report counted the document's final paragraph end.
        const int over = from + added - n;
        added -= over;
        removed = std::max(0, removed - over);
    }
    if (from < 0 || added < 0) {
        rebuild();
        return;
    }
    if (from == 0 && added == n) {
        rebuild();
        return;
    }
    if (lines_from_ >= 0) {
        // The stretch cut at display lines moves with the text, and grows with edits in it.
        const int delta = added - removed;
        // An edit before the stretch shifts it, one touching it widens it, and one behind leaves
        // it. For a stretch of 100 to 500, replacing 30 characters at 80 by 10 gives 80 to 480.
        if (from + removed <= lines_from_) {
            lines_from_ += delta;
            lines_to_ += delta;
        } else if (from <= lines_to_) {
            lines_from_ = std::min(lines_from_, from);
            lines_to_ = std::max(lines_to_ + delta, from + added);
        }
    }
    syncing_ = true;
    const int end = from + removed;
    const int view_from = to_view(from);
    // Counts only cuts before end, so the paragraph end of a cut at end survives the removal.
    // to_view(end) would count that cut too and would clamp to the new, perhaps shorter, text.
    // Both view positions must be taken before cuts_ changes. With cuts 100 and 250, removing 160
    // characters at 90 selects 90 to 251 in the view.
    const int view_end =
        end > from ? end + int(std::lower_bound(cuts_.begin(), cuts_.end(), end) - cuts_.begin())
                   : view_from;
    // Only cuts strictly inside the removed range go. Those at its two edges stay and may now
    // coincide, which drop_stray_cuts() resolves.
    const auto first = std::upper_bound(cuts_.begin(), cuts_.end(), from);
    const auto last = std::lower_bound(first, cuts_.end(), end);
    const auto rest = cuts_.erase(first, last);
    for (auto it = rest; it != cuts_.end(); ++it) {
        *it += added - removed;
    }
    QTextCursor c(view_);
    c.beginEditBlock();
    c.setPosition(view_from);
    c.setPosition(std::min(view_end, view_->characterCount() - 1), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    copy_into_view(c, from, from + added);
    c.endEditBlock();
    drop_stray_cuts(from, from + added);
    // The view positions are worked out only now, because dropping stray cuts moves them.
    cut_long_pieces(to_view(from), to_view(from + added));
    syncing_ = false;
    // Each cut is one paragraph end more in the view than in the text, so the two counts must
    // differ by exactly the number of cuts.
    if (view_->characterCount() != doc_.characterCount() + int(cuts_.size())) {
        rebuild();  // not expected; the text stays right whatever the view holds
    }
}

// Removes cuts that an edit left at either end of the text, next to a newline, or doubled; each
// would show as an empty paragraph. Neighbouring cuts on both sides of the range are looked at
// too.
void LongLineView::drop_stray_cuts(int from, int to) {
    const int n = text_length();
    QString scratch;
    const auto at = [&](int i) { return text_(i, 1, scratch).front(); };
    qsizetype i = std::lower_bound(cuts_.begin(), cuts_.end(), from) - cuts_.begin() - 1;
    const qsizetype stop = std::upper_bound(cuts_.begin(), cuts_.end(), to) - cuts_.begin() + 1;
    // From the back, so that the paragraph ends still to be looked at keep their places.
    for (qsizetype k = std::min<qsizetype>(stop, qsizetype(cuts_.size()) - 1);
         k >= std::max<qsizetype>(i, 0); --k) {
        const int s = cuts_[k];
        // The range tests come first, so that at() reads only characters that exist.
        const bool stray = s <= 0 || s >= n || at(s - 1) == u'\n' || at(s) == u'\n' ||
                           (k > 0 && cuts_[k - 1] == s);
        if (!stray) {
            continue;
        }
        QTextCursor c(view_);
        c.setPosition(s + int(k));
        c.deleteChar();
        cuts_.erase(cuts_.begin() + k);
    }
}

// The parameters are view positions, and to_view hides the method of that name here. A piece may
// grow to twice kMaxPiece before it is cut, so typing in a full piece does not cut it again at
// each key.
void LongLineView::cut_long_pieces(int from_view, int to_view) {
    std::vector<QTextBlock> long_blocks;
    const QTextBlock last = view_->findBlock(to_view);
    for (QTextBlock b = view_->findBlock(from_view); b.isValid(); b = b.next()) {
        if (b.length() - 1 > 2 * kMaxPiece) {
            long_blocks.push_back(b);
        }
        if (b == last) {
            break;
        }
    }
    QString scratch;
    // Working from the back leaves the positions of the earlier blocks unchanged.
    for (auto b = long_blocks.rbegin(); b != long_blocks.rend(); ++b) {
        const int start = to_text(b->position());
        const int length = b->length() - 1;
        const std::vector<int> more =
            display_cuts(text_(start, length, scratch), start, kMinPiece, kMaxPiece);
        if (!more.empty()) {
            insert_cuts(more);
        }
    }
}

// more must be non-empty, ascending and within a single piece, so that the same number of older
// cuts precedes each of its offsets. The caller sets syncing_.
void LongLineView::insert_cuts(const std::vector<int>& more) {
    const auto place = std::lower_bound(cuts_.begin(), cuts_.end(), more.front());
    const int before = int(place - cuts_.begin());
    cuts_.insert(place, more.begin(), more.end());
    QTextCursor c(view_);
    c.beginEditBlock();
    // From the back, no new paragraph end yet precedes the one being inserted. With cuts 100 and
    // 250 and new ones 300 and 400, ends go in at 402 and then 302; the first is pushed to 403,
    // which is 400 plus its index 3.
    for (auto it = more.rbegin(); it != more.rend(); ++it) {
        c.setPosition(*it + before);
        c.insertBlock();
    }
    c.endEditBlock();
}

// Makes each display line of the piece at a view position a paragraph of its own, until
// merge_lines() undoes it. Returns false, changing nothing, if the piece has fewer than two
// laid-out lines.
bool LongLineView::cut_at_lines(int position) {
    const QTextBlock b = view_->findBlock(position);
    const QTextLayout* layout = b.isValid() ? b.layout() : nullptr;
    if (layout == nullptr || layout->lineCount() < 2) {
        return false;
    }
    const int start = to_text(b.position());
    std::vector<int> more;
    // The line starts are gathered before the view is edited, since the edit changes the layout
    // they are read from.
    for (int i = 1; i < layout->lineCount(); ++i) {
        more.push_back(start + layout->lineAt(i).textStart());
    }
    // One stretch covers all such pieces, including whatever lies between them.
    lines_from_ = lines_from_ < 0 ? start : std::min(lines_from_, start);
    lines_to_ = std::max(lines_to_, start + b.length() - 1);
    syncing_ = true;
    insert_cuts(more);
    syncing_ = false;
    return true;
}

void LongLineView::merge_lines() {
    if (lines_from_ < 0) {
        return;
    }
    const int n = text_length();
    const int from = std::clamp(lines_from_, 0, n);
    const int to = std::clamp(lines_to_, from, n);
    lines_from_ = lines_to_ = -1;
    // Pieces are at most twice kMaxPiece long: the piece starts before the stretch and ends
    // after it lie within this window, which is all that is read.
    const int lo = std::max(0, from - 2 * kMaxPiece - 1);
    const int hi = std::min(n, to + 2 * kMaxPiece + 1);
    QString scratch;
    const QString window = text_(lo, hi - lo, scratch).toString();
    const auto cut_before = std::upper_bound(cuts_.begin(), cuts_.end(), from);
    // Without the test, the index would be -1, which makes lastIndexOf() start at the window's
    // last character.
    const qsizetype break_before = from > lo ? window.lastIndexOf(u'\n', from - lo - 1) : -1;
    int start = break_before >= 0 ? lo + int(break_before) + 1 : lo;
    if (cut_before != cuts_.begin() && *(cut_before - 1) >= lo) {
        start = std::max(start, *(cut_before - 1));
    }
    const auto cut_after = std::lower_bound(cuts_.begin(), cuts_.end(), to);
    const qsizetype break_after = window.indexOf(u'\n', to - lo);
    int end = break_after >= 0 ? lo + int(break_after) : hi;
    if (cut_after != cuts_.end() && *cut_after <= hi) {
        end = std::min(end, *cut_after);
    }
    // Line by line between the two.
    for (int line = start; line <= end;) {
        qsizetype line_end = window.indexOf(u'\n', line - lo);
        const int stop = line_end < 0 || lo + line_end > end ? end : lo + int(line_end);
        recut(line, stop);
        line = stop + 1;
    }
}

// Replaces the cuts strictly between from and to, which must hold no newline, by those
// display_cuts() gives; cuts at the two edges stay. If nothing differs, the view is left untouched
// and needs no new layout.
void LongLineView::recut(int from, int to) {
    const auto first = std::upper_bound(cuts_.begin(), cuts_.end(), from);
    const auto last = std::lower_bound(first, cuts_.end(), to);
    const std::vector<int> old(first, last);
    QString scratch;
    const std::vector<int> fresh =
        to - from > kMaxPiece
            ? display_cuts(text_(from, to - from, scratch), from, kMinPiece, kMaxPiece)
            : std::vector<int>();
    if (old == fresh) {
        return;
    }
    const int before = int(first - cuts_.begin());
    syncing_ = true;
    QTextCursor c(view_);
    c.beginEditBlock();
    // The paragraph end of the cut at old[k] stands at old[k] + before + k.
    for (qsizetype k = qsizetype(old.size()) - 1; k >= 0; --k) {
        c.setPosition(old[k] + before + int(k));
        c.deleteChar();
    }
    // With the old paragraph ends gone, just the earlier cuts shift these offsets.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        c.setPosition(*it + before);
        c.insertBlock();
    }
    c.endEditBlock();
    const auto at = cuts_.erase(first, last);
    cuts_.insert(at, fresh.begin(), fresh.end());
    syncing_ = false;
}

void LongLineView::on_view_change(int from, int removed, int added) {
    Q_UNUSED(from);
    Q_UNUSED(removed);
    Q_UNUSED(added);
    if (syncing_) {
        return;
    }
    // Something edited the view itself; the text did not take it, so the view goes back to the
    // text as soon as the change is over.
    ++foreign_;
    // contentsChange arrives while the edit is still under way, so the rebuild waits for the event
    // loop. With this as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        rebuild();
        emit rebuilt();
    });
}

}  // namespace kalvane
