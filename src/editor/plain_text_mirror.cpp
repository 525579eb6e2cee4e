#include "editor/plain_text_mirror.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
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
    if (fresh == text_) {
        return false;
    }
    last_splice_ = {0, int(text_.size()), int(fresh.size())};
    text_ = std::move(fresh);
    keys_ = fold_keys(text_);
    return true;
}

bool PlainTextMirror::update(int from, int removed, int added) {
    const int old_length = int(text_.size());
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
            keys_.replace(e.from, e.removed, fold_keys(e.inserted));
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
    if (gone == put && QStringView(text_).sliced(from, gone) == fresh) {
        return false;
    }
    last_splice_ = {from, gone, put};
    splice(from, gone, fresh);
    keys_.replace(from, gone, fold_keys(fresh));
    return true;
}

void PlainTextMirror::splice(int from, int gone, const QString& fresh) {
    const qsizetype size = text_.size() - gone + fresh.size();
    if (size < kSpareFrom || spare_.capacity() > 3 * size) {
        spare_ = QString();
    }
    if (text_.isDetached() || size < kSpareFrom) {
        text_.replace(from, gone, fresh);
        return;
    }
    // A copy of the text is held elsewhere (an undo snapshot keeps it), so the changed text
    // needs a buffer of its own. Memory the process already uses takes it in several times
    // faster than a fresh allocation, whose every page faults on first touch: the spare is
    // the buffer of an earlier such change, free again once its holder let go of it.
    if (spare_.isDetached() && spare_.capacity() >= size) {
        spare_.resize(0);
        spare_.append(QStringView(text_).first(from));
        spare_.append(fresh);
        spare_.append(QStringView(text_).sliced(from + gone));
        std::swap(text_, spare_);
        return;
    }
    QString held = text_;
    text_.replace(from, gone, fresh);
    spare_ = std::move(held);
}

}  // namespace kalvane
