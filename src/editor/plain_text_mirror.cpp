#include "editor/plain_text_mirror.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <utility>

#include "editor/text_search.h"

namespace kalvane {
namespace {

// Characters that QTextDocument stores where a line ends: the paragraph separator between
// blocks, the line separator of a soft break, and the markers that open and close a frame.
bool is_break(QChar c) {
    const char16_t u = c.unicode();
    return u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 ||
           u == 0xFDD1;
}

// Below this length single-character lookups beat copying whole blocks.
constexpr int kShortRead = 64;

// From this length on the mirror keeps a spare buffer for its text (see splice).
constexpr qsizetype kSpareFrom = 1 << 20;

// Room a gap is widened by beyond what an edit needs.
qsizetype headroom(qsizetype size) {
    return std::clamp<qsizetype>(size / 64, 256, 1 << 20);
}

}  // namespace

PlainTextMirror::PlainTextMirror(const QTextDocument& doc) : doc_(doc) {
    rebuild();
}

QString PlainTextMirror::as_inserted(const QString& text) {
    const auto first = std::find_if(text.begin(), text.end(), is_break);
    if (first == text.end()) {
        return text;
    }
    QString out = text;
    std::replace_if(out.begin() + (first - text.begin()), out.end(), is_break, QChar(u'\n'));
    return out;
}

void PlainTextMirror::expect_whole(const QString& text) {
    expected_ = as_inserted(text);
}

void PlainTextMirror::expect_change(int from, int removed, const QString& inserted) {
    expected_change_ = {from, removed, inserted};
}

QString PlainTextMirror::read(const QTextDocument& doc, int from, int to) {
    QString out;
    if (to <= from) {
        return out;
    }
    const int want = to - from;
    out.reserve(want);
    if (want <= kShortRead) {
        for (int pos = from; pos < to; ++pos) {
            const QChar c = doc.characterAt(pos);
            out.append(is_break(c) ? QChar(u'\n') : c);
        }
        return out;
    }
    for (QTextBlock block = doc.findBlock(from); block.isValid() && out.size() < want;
         block = block.next()) {
        const QString text = block.text();
        const int at = from + int(out.size()) - block.position();
        const int take = std::min(int(text.size()) - at, want - int(out.size()));
        if (take > 0) {
            const qsizetype start = out.size();
            out.append(QStringView(text).sliced(at, take));
            std::replace(out.begin() + start, out.end(), QChar(QChar::LineSeparator), QChar(u'\n'));
        }
        if (out.size() < want) {
            out.append(u'\n');
        }
    }
    return out;
}

bool PlainTextMirror::rebuild() {
    expected_change_ = {};
    QString fresh = read(doc_, 0, doc_.characterCount() - 1);
    if (fresh == text()) {
        return false;
    }
    last_splice_ = {0, int(size()), int(fresh.size())};
    text_ = std::move(fresh);
    keys_ = QByteArray();
    keys_valid_ = false;
    gap_at_ = 0;
    gap_ = 0;
    return true;
}

bool PlainTextMirror::update(int from, int removed, int added) {
    const int old_length = int(size());
    const int new_length = doc_.characterCount() - 1;
    if (from < 0 || from > old_length || from > new_length) {
        return rebuild();
    }
    // Trust the start and the removed count (clamped to the mirror); what was added follows
    // from the new length, which keeps the final paragraph end out of the count.
    Q_UNUSED(added);
    const int gone = std::clamp(removed, 0, old_length - from);
    const int put = new_length - (old_length - gone);
    if (put < 0 || from + put > new_length) {
        return rebuild();
    }
    if (expected_change_.from >= 0) {
        const ExpectedChange e = std::exchange(expected_change_, {});
        const int e_put = int(e.inserted.size());
        // The announced change lies within the reported one and accounts for all of the
        // change in length.
        if (e.from >= from && e.removed >= 0 && e.from + e.removed <= from + gone &&
            e.from + e_put <= from + put && old_length - e.removed + e_put == new_length) {
            last_splice_ = {e.from, e.removed, e_put};
            splice(e.from, e.removed, e.inserted);
            return e.removed > 0 || e_put > 0;
        }
    }
    QString fresh;
    if (from == 0 && gone == old_length && put == expected_.size()) {
        // The insertion that was announced; the clearing before it does not match.
        fresh = std::move(expected_);
        expected_ = QString();
    } else {
        fresh = read(doc_, from, from + put);
    }
    QString scratch;
    if (gone == put && view(from, gone, scratch) == fresh) {
        return false;
    }
    last_splice_ = {from, gone, put};
    splice(from, gone, fresh);
    return true;
}

QString PlainTextMirror::mid(qsizetype from, qsizetype n) const {
    QString scratch;
    const QStringView v = view(from, n, scratch);
    return v.data() == scratch.constData() ? scratch : v.toString();
}

QStringView PlainTextMirror::view(qsizetype from, qsizetype n, QString& scratch) const {
    from = std::clamp<qsizetype>(from, 0, size());
    n = std::clamp<qsizetype>(n, 0, size() - from);
    if (from + n <= gap_at_) {
        return QStringView(text_).sliced(from, n);
    }
    if (from >= gap_at_) {
        return QStringView(text_).sliced(from + gap_, n);
    }
    const qsizetype head = gap_at_ - from;
    scratch.resize(0);
    scratch.reserve(n);
    scratch.append(QStringView(text_).sliced(from, head));
    scratch.append(QStringView(text_).sliced(gap_at_ + gap_, n - head));
    return scratch;
}

namespace {

// Moves the gap of buf (gap characters at at) to to.
template <class T>
void move_gap(T* buf, qsizetype at, qsizetype gap, qsizetype to) {
    if (to < at) {
        std::memmove(buf + to + gap, buf + to, (at - to) * sizeof(T));
    } else if (to > at) {
        std::memmove(buf + at, buf + at + gap, (to - at) * sizeof(T));
    }
}

// Widens the gap of buf (gap characters at at) by extra, moving what follows it.
template <class Buffer>
void widen_gap(Buffer& buf, qsizetype at, qsizetype gap, qsizetype extra) {
    const qsizetype total = buf.size();
    buf.resize(total + extra);
    auto* data = buf.data();
    std::memmove(data + at + gap + extra, data + at + gap, (total - at - gap) * sizeof(*data));
}

}  // namespace

void PlainTextMirror::open_gap(qsizetype at, qsizetype room) {
    if (gap_ < room) {
        // Room for what comes next as well, so that typing widens the gap only now and then.
        const qsizetype extra = room - gap_ + headroom(size());
        widen_gap(text_, gap_at_, gap_, extra);
        if (keys_valid_) {
            widen_gap(keys_, gap_at_, gap_, extra);
        }
        gap_ += extra;
    }
    if (at != gap_at_) {
        move_gap(text_.data(), gap_at_, gap_, at);
        if (keys_valid_) {
            move_gap(keys_.data(), gap_at_, gap_, at);
        }
        gap_at_ = at;
    }
}

bool PlainTextMirror::prepare_gap(qsizetype caret, qsizetype budget) {
    caret = std::clamp<qsizetype>(caret, 0, size());
    if (size() < kSpareFrom || !text_.isDetached() || (keys_valid_ && !keys_.isDetached())) {
        return false;  // small texts move fast enough; a shared one is copied by the next edit
    }
    if (gap_ < headroom(size()) / 2) {
        open_gap(gap_at_, headroom(size()));
        return true;
    }
    if (caret == gap_at_) {
        return false;
    }
    const qsizetype step = std::min(budget, caret > gap_at_ ? caret - gap_at_ : gap_at_ - caret);
    open_gap(caret > gap_at_ ? gap_at_ + step : gap_at_ - step, 0);
    return gap_at_ != caret;
}

QStringView PlainTextMirror::prefix(qsizetype end) {
    end = std::clamp<qsizetype>(end, 0, size());
    if (gap_ == 0 || gap_at_ >= end) {
        return QStringView(text_).first(end);
    }
    if (!text_.isDetached() || (keys_valid_ && !keys_.isDetached())) {
        return QStringView(text()).first(end);
    }
    open_gap(end, 0);
    return QStringView(text_).first(end);
}

void PlainTextMirror::close_gap() const {
    if (gap_ == 0) {
        return;
    }
    const qsizetype total = text_.size();
    move_gap(text_.data(), gap_at_, gap_, total - gap_);
    text_.resize(total - gap_);
    if (keys_valid_) {
        move_gap(keys_.data(), gap_at_, gap_, total - gap_);
        keys_.resize(total - gap_);
    }
    gap_at_ = 0;
    gap_ = 0;
}

const QByteArray& PlainTextMirror::keys() const {
    close_gap();
    if (!keys_valid_) {
        keys_ = fold_keys(text_);
        keys_valid_ = true;
    }
    return keys_;
}

void PlainTextMirror::splice(int from, int gone, const QString& fresh) {
    if (gone == size()) {
        // The whole text anew (a file opened): taken as it is, shared with the writer until
        // either changes it; its keys wait for a search.
        text_ = fresh;
        keys_ = QByteArray();
        keys_valid_ = false;
        gap_at_ = 0;
        gap_ = 0;
        return;
    }
    const qsizetype length = size() - gone + fresh.size();
    if (length < kSpareFrom || spare_.capacity() > 3 * length) {
        spare_ = QString();
    }
    if (!text_.isDetached() && length >= kSpareFrom) {
        // A copy of the text is held elsewhere (an undo snapshot keeps it), so the changed
        // text needs a buffer of its own. Memory the process already uses takes it in several
        // times faster than a fresh allocation, whose every page faults on first touch: the
        // spare is the buffer of an earlier such change, free again once its holder let go.
        QString out;
        if (spare_.isDetached() && spare_.capacity() >= length) {
            out = std::move(spare_);
            out.resize(0);
        } else {
            out.reserve(length);
        }
        QString scratch;
        out.append(view(0, from, scratch));
        out.append(fresh);
        out.append(view(from + gone, size() - from - gone, scratch));
        if (keys_valid_ && gap_ == 0) {
            keys_.replace(from, gone, fold_keys(fresh));
        } else if (keys_valid_) {
            keys_ = fold_keys(out);
        }
        spare_ = std::move(text_);
        text_ = std::move(out);
        gap_at_ = 0;
        gap_ = 0;
        return;
    }
    // Detaches a buffer shared with a reader (a small text, or the keys) before writing it.
    text_.data();
    if (keys_valid_) {
        keys_.data();
    }
    open_gap(from, fresh.size() - gone);
    gap_ += gone;  // the removed characters follow the gap: they join it
    std::copy(fresh.begin(), fresh.end(), text_.begin() + from);
    if (keys_valid_) {
        const QByteArray keys = fold_keys(fresh);
        std::copy(keys.begin(), keys.end(), keys_.begin() + from);
    }
    gap_at_ = from + fresh.size();
    gap_ -= fresh.size();
    if (gap_ > 4 * headroom(size()) && gap_ > size()) {
        // A large stretch deleted: the room it leaves is given back.
        close_gap();
        text_.squeeze();
        keys_.squeeze();
    }
}

}  // namespace kalvane
