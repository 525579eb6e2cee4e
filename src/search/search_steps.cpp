#include "search/search_steps.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "editor/editor_buffer.h"
#include "editor/plain_text_mirror.h"

namespace kalvane {
namespace {

// The format that text put at pos takes: that of the character before it; a line break's is
// that of the paragraph it opens. At offset 0 there is none, and the character after stands in.
QTextCharFormat format_before(QTextDocument& doc, int pos) {
    const QTextBlock block = doc.findBlock(pos);
    if (pos > 0 && pos == block.position()) {
        return block.charFormat();
    }
    QTextCursor c(&doc);
    c.setPosition(pos);
    return c.charFormat();
}

// The last two characters of a + b: all a whole-word test reads before a position.
QString last_two(QStringView a, QStringView b) {
    if (b.size() >= 2) {
        return b.last(2).toString();
    }
    QString out = a.last(std::min<qsizetype>(a.size(), 2 - b.size())).toString();
    out.append(b);
    return out;
}

// Stretches of nearby matches are rewritten in one edit: the text between two matches is
// written again with them while it is short. A stretch never spans more than kMaxSpan
// characters, so that one edit stays short enough to let events through after it.
constexpr int kMaxGap = 400;
constexpr int kMaxGapBreaks = 2;
constexpr int kMaxSpan = 1 << 18;

}  // namespace

QString Translate_Specials(const QString& a) {
    QString out;
    out.reserve(a.size());
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = a.at(i);
        if (c == u'^' && i + 1 < n) {
            const QChar next = a.at(i + 1).toUpper();
            if (next == u'P' || next == u'J') {
                out.append(u'\n');
                ++i;
                continue;
            }
            if (next == u'T') {
                out.append(u'\t');
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

int find_options(int whole_word, int match_case) {
    int options = 0;
    if (match_case) {
        options |= kMatchCase;
    }
    if (whole_word) {
        options |= kWholeWord;
    }
    return options;
}

TextSearch text_search_of(int options) {
    TextSearch how;
    how.match_case = (options & kMatchCase) != 0;
    how.whole_word = (options & kWholeWord) != 0;
    return how;
}

int find_step(EditorBuffer& b, const QString& text, int start, const SearchRange& range,
              int options) {
    if (range.limited && range.end <= 0) {
        return -1;
    }
    return b.Find(text, start, range.find_end(), options);
}

int find_pattern_step(EditorBuffer& b, const QRegularExpression& re, int start,
                      const SearchRange& range, bool whole_word) {
    if (range.limited && range.end <= 0) {
        return -1;
    }
    const PatternSubject subject(b.plain_text());
    const PatternMatch m = find_pattern(subject, re, start, range.find_end(), whole_word);
    if (!m.found()) {
        return -1;
    }
    b.setSelStart(int(m.start));
    b.setSelLength(int(m.length));
    return int(m.start);
}

bool selection_matches_pattern(const EditorBuffer& b, const QRegularExpression& re, bool whole_word,
                               const ReplacementTemplate& replacement, QString* expanded) {
    const PatternSubject subject(b.plain_text());
    const int start = b.SelStart();
    const QStringView view = subject.view();
    if (start < 0 || start > view.size() ||
        (start > 0 && start < view.size() && QChar::isLowSurrogate(view[start].unicode()) &&
         QChar::isHighSurrogate(view[start - 1].unicode()))) {
        return false;  // the matcher never starts between the halves of a pair
    }
    PatternMatch m;
    m.groups = re.match(subject.view(), start, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption |
                            QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!m.groups.hasMatch() || m.groups.capturedLength() != b.SelLength() ||
        (whole_word && !whole_word_at(subject.view(), start, b.SelLength()))) {
        return false;
    }
    m.start = start;
    m.length = b.SelLength();
    if (expanded) {
        *expanded = replacement.expand(subject, m);
    }
    return true;
}

bool selection_matches(const EditorBuffer& b, const QString& text, int options) {
    const QString needle = normalized_breaks(text);
    const int start = b.SelStart();
    const int length = b.SelLength();
    if (needle.isEmpty() || length != needle.size()) {
        return false;
    }
    return find_text_simple(b.Text(), needle, start, start + length, text_search_of(options)) ==
           start;
}

void replace_selection(EditorBuffer& b, const QString& text) {
    const QString insert = normalized_breaks(text);
    QTextDocument& doc = *b.document();
    b.apply_edit([&](QTextCursor& c) {
        const QTextCharFormat format = format_before(doc, c.selectionStart());
        c.removeSelectedText();
        if (!insert.isEmpty()) {
            c.insertText(insert, format);
        }
    });
}

std::vector<int> replace_all_matches(QStringView text, QByteArrayView keys, QStringView search,
                                     QStringView replacement, int from, int to, TextSearch how) {
    std::vector<int> out;
    const qsizetype m = search.size();
    const qsizetype end = to < 0 ? text.size() : std::min<qsizetype>(to, text.size());
    qsizetype pos = std::clamp<qsizetype>(from, 0, text.size());
    if (m == 0) {
        return out;
    }
    if (!how.whole_word) {
        for (qsizetype q = find_text(text, keys, search, pos, end, how); q >= 0;
             q = find_text(text, keys, search, q + m, end, how)) {
            out.push_back(int(q));
        }
        return out;
    }
    // A whole word is judged by the characters around it: after it the text is still the
    // original, but the characters before a match right after a replacement (or one further
    // on) are the replacement's. Those two places are tried on the text as it will read.
    QString before = last_two(text.first(pos), {});
    QString probe;
    while (pos + m <= end) {
        qsizetype found = -1;
        for (qsizetype k = 0; k < 2 && pos + k + m <= end; ++k) {
            const QString lead = last_two(before, text.sliced(pos, k));
            probe = lead;
            probe.append(text.sliced(pos + k, std::min(m + 2, text.size() - pos - k)));
            if (find_text_simple(probe, search, lead.size(), lead.size() + m, how) == lead.size()) {
                found = pos + k;
                break;
            }
        }
        if (found < 0) {
            found = find_text(text, keys, search, pos + 2, end, how);
        }
        if (found < 0) {
            break;
        }
        out.push_back(int(found));
        before = last_two(last_two(before, text.sliced(pos, found - pos)), replacement);
        pos = found + m;
    }
    return out;
}

ReplaceAll::ReplaceAll(EditorBuffer& b, const QString& search, const QString& replacement,
                       int options, int from, int to)
    : b_(b), replacement_(normalized_breaks(replacement)), original_(b.Text()) {
    read_same_ = PlainTextMirror::as_inserted(replacement_) == replacement_;
    const QString needle = normalized_breaks(search);
    length_ = int(needle.size());
    breaks_in_search_ = needle.contains(u'\n');
    matches_ = replace_all_matches(original_, b.text_keys(), needle, replacement_, from, to,
                                   text_search_of(options));
}

ReplaceAll::ReplaceAll(EditorBuffer& b, const QRegularExpression& pattern,
                       const ReplacementTemplate& replacement, bool whole_word, int from, int to)
    : b_(b), pattern_(true), original_(b.Text()) {
    edits_ = pattern_edits(original_, pattern, replacement, from, to, whole_word);
    read_same_ = PlainTextMirror::as_inserted(edits_.pool) == edits_.pool;
    matches_ = std::move(edits_.starts);
    for (int k = 0; k < count() && !breaks_in_search_; ++k) {
        breaks_in_search_ =
            QStringView(original_).sliced(matches_[k], edits_.lengths[k]).contains(u'\n');
    }
}

void ReplaceAll::read_formats() {
    formats_read_ = true;
    const QTextDocument& doc = *b_.document();
    const QTextBlock first = doc.begin();
    // A page as it was loaded holds one character format and one paragraph format: one run,
    // without a walk over every paragraph.
    int char_formats = 0;
    int block_formats = 0;
    for (const QTextFormat& f : doc.allFormats()) {
        char_formats += f.isCharFormat() ? 1 : 0;
        block_formats += f.isBlockFormat() ? 1 : 0;
    }
    if (char_formats == 1 && block_formats == 1) {
        formats_.insert(first.charFormatIndex(), first.charFormat());
        runs_.push_back({0, first.charFormatIndex(), first.blockFormatIndex()});
        first_block_format_ = first.charFormatIndex();
        return;
    }
    const auto add = [this](int start, int char_format, int block_format) {
        if (runs_.empty() || runs_.back().char_format != char_format ||
            runs_.back().block_format != block_format) {
            runs_.push_back({start, char_format, block_format});
        }
    };
    const auto keep = [this](int index, const QTextCharFormat& f) {
        if (!formats_.contains(index)) {
            formats_.insert(index, f);
        }
    };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int block_format = block.blockFormatIndex();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            keep(f.charFormatIndex(), f.charFormat());
            add(f.position(), f.charFormatIndex(), block_format);
        }
        const QTextBlock next = block.next();
        if (next.isValid()) {
            keep(next.charFormatIndex(), next.charFormat());
            add(block.position() + block.length() - 1, next.charFormatIndex(),
                next.blockFormatIndex());
        }
    }
    keep(first.charFormatIndex(), first.charFormat());
    // At offset 0 the character after stands in for the one before, or, on an empty first
    // line, the line's own format.
    first_block_format_ =
        first.length() > 1 && !runs_.empty() ? runs_.front().char_format : first.charFormatIndex();
    if (runs_.empty()) {
        runs_.push_back({0, first.charFormatIndex(), first.blockFormatIndex()});
    }
}

const ReplaceAll::FormatRun& ReplaceAll::run_at(int pos) {
    // The places asked for mostly move forward a little.
    if (pos < runs_[run_index_].start) {
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), pos,
                                            [](int p, const FormatRun& r) { return p < r.start; });
        run_index_ = std::size_t(std::max<std::ptrdiff_t>(after - runs_.begin() - 1, 0));
    }
    while (run_index_ + 1 < runs_.size() && runs_[run_index_ + 1].start <= pos) {
        ++run_index_;
    }
    return runs_[run_index_];
}

bool ReplaceAll::uniform(int from, int to, int char_format, int block_format) {
    const FormatRun& run = run_at(from);
    if (run.char_format != char_format || run.block_format != block_format) {
        return false;
    }
    return run_index_ + 1 == runs_.size() || runs_[run_index_ + 1].start >= to;
}

bool ReplaceAll::breaks_agree(int from, int to, int block_format) {
    for (int pos = from; pos < to; ++pos) {
        if (original_[pos] == u'\n' && run_at(pos).block_format != block_format) {
            return false;
        }
    }
    return true;
}

int ReplaceAll::format_before(int i) {
    const int at = matches_[i];
    if (i > 0 && end_of(i - 1) == at) {
        return last_format_;  // right after the previous replacement
    }
    return at == 0 ? first_block_format_ : run_at(at - 1).char_format;
}

void ReplaceAll::run(int budget_ms) {
    if (finished()) {
        return;
    }
    if (!formats_read_) {
        read_formats();
    }
    QElapsedTimer clock;
    clock.start();
    // An edit costs a share of its own besides the replacements (the layout of a changed
    // paragraph, which on a page of one long line is all of it): the edits grow until that
    // share stays small.
    const qint64 budget = std::max<qint64>(budget_ms, 3 * overhead_ms_);
    qint64 work_ms = 0;
    QTextDocument& doc = *b_.document();
    b_.apply_edit([&](QTextCursor& c) {
        // The text of the stretch from the first replacement of this edit to its last, as the
        // buffer will read it, so that it need not read it back from the document.
        const int edit_from = matches_[next_];
        const qint64 edit_shift = shift_;
        QString edited;
        do {
            const int first = next_;
            const int start = matches_[first];
            const int format = format_before(first);
            const int block_format = doc.findBlock(int(start + shift_)).blockFormatIndex();
            int end = end_of(first);
            int last = first + 1;
            // Where a removal takes line breaks, the paragraph that survives it depends on
            // which of them was empty; joined removals agree with single ones only where all
            // those paragraphs have the same format.
            bool joinable = !breaks_in_search_ || breaks_agree(start, end, block_format);
            while (joinable && last < count()) {
                const int gap_to = matches_[last];
                if (gap_to - end > kMaxGap || end_of(last) - start > kMaxSpan) {
                    break;
                }
                if (gap_to > end) {
                    const QStringView gap = QStringView(original_).sliced(end, gap_to - end);
                    if (gap.count(u'\n') > kMaxGapBreaks ||
                        !uniform(end, gap_to, format, block_format)) {
                        break;
                    }
                }
                if (breaks_in_search_ && !breaks_agree(gap_to, end_of(last), block_format)) {
                    break;
                }
                end = end_of(last);
                ++last;
            }
            if (first > 0 && start > edit_from) {
                const int gap_from = end_of(first - 1);
                edited.append(QStringView(original_).sliced(gap_from, start - gap_from));
            }
            QString fresh;
            fresh.reserve((pattern_ ? edits_.pool_at[last] - edits_.pool_at[first]
                                    : qsizetype(last - first) * replacement_.size()) +
                          (end - start));
            for (int k = first; k < last; ++k) {
                fresh.append(replacement_of(k));
                if (k + 1 < last) {
                    const int gap_from = end_of(k);
                    fresh.append(
                        QStringView(original_).sliced(gap_from, matches_[k + 1] - gap_from));
                }
            }
            c.setPosition(int(start + shift_));
            c.setPosition(int(end + shift_), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            if (!fresh.isEmpty()) {
                c.insertText(fresh, formats_.value(format));
            }
            shift_ += fresh.size() - (end - start);
            last_format_ = format;
            next_ = last;
            edited.append(read_same_ ? fresh : PlainTextMirror::as_inserted(fresh));
        } while (!finished() && clock.elapsed() < budget);
        b_.expect_change(int(edit_from + edit_shift), end_of(next_ - 1) - edit_from, edited);
        work_ms = clock.elapsed();
    });
    overhead_ms_ = clock.elapsed() - work_ms;
}

}  // namespace kalvane
