/*
 * Turns offsets in a text into line numbers and into short excerpts with marks for a result list.
 * LineCursor counts lines while moving forward, shown_line cuts one stretch around its mark, and
 * plan_lines uses both to pair the text before and after a set of edits. Offsets and edits have to
 * be ascending.
 */
#include "sitesearch/match_lines.h"

#include <algorithm>

namespace kalvane {
namespace {

// Characters shown before the first mark of a cut line.
constexpr qsizetype kLeadChars = 60;

// The last line has no "\n" and ends with the text.
qsizetype end_of_line(QStringView text, qsizetype from) {
    const qsizetype at = text.indexOf(u'\n', from);
    return at < 0 ? text.size() : at;
}

}  // namespace

int LineCursor::move_to(qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, at_, text_.size());
    for (qsizetype i = text_.indexOf(u'\n', at_); i >= 0 && i < offset;
         i = text_.indexOf(u'\n', i + 1)) {
        ++line_;
        start_ = i + 1;
    }
    at_ = offset;
    return line_;
}

qsizetype LineCursor::line_end() const {
    return end_of_line(text_, at_);
}

ShownLine shown_line(QStringView text, qsizetype from, qsizetype to, qsizetype mark_start,
                     qsizetype mark_end) {
    ShownLine out;
    mark_start = std::clamp(mark_start, from, to);
    mark_end = std::clamp(mark_end, mark_start, to);
    qsizetype a = from;
    qsizetype b = to;
    if (to - from > kShownChars) {
        // On a line of 1000, a mark at 500 shows 440 to 740. A mark at 990 would show only 930 to
        // 1000, so the start is moved back to 700 to fill the room.
        a = std::max(from, mark_start - kLeadChars);
        b = std::min(to, a + kShownChars);
        a = std::max(from, b - kShownChars);
        // A mark longer than the room is cut too.
        mark_end = std::min(mark_end, b);
    }
    out.text = text.sliced(a, b - a).toString();
    out.marks.push_back({int(mark_start - a), int(mark_end - mark_start)});
    out.cut_before = a > from;
    out.cut_after = b < to;
    return out;
}

std::vector<PlanLine> plan_lines(QStringView text, const std::vector<TextEdit>& edits,
                                 qsizetype max) {
    std::vector<PlanLine> out;
    LineCursor lines(text);
    std::size_t i = 0;
    while (i < edits.size() && qsizetype(out.size()) < max) {
        PlanLine entry;
        entry.line = lines.move_to(edits[i].start);
        const qsizetype from = lines.line_start();
        qsizetype to = end_of_line(text, edits[i].start + edits[i].length);
        std::size_t last = i + 1;
        // An edit joins the run if it starts on the lines covered so far, their final "\n"
        // included; its own end may then add more lines. The run stops growing once it is too long
        // to show whole.
        while (last < edits.size() && edits[last].start <= to && to - from <= kShownChars) {
            to = std::max(to, end_of_line(text, edits[last].start + edits[last].length));
            ++last;
        }
        if (to - from > kShownChars) {
            // A long line: each edit has an entry of its own, cut around it.
            last = i + 1;
            const TextEdit& e = edits[i];
            to = end_of_line(text, e.start + e.length);
            const qsizetype end = e.start + e.length;
            // For an edit at 500 that turns 10 characters into 20, the start is 440 and the room
            // left 300 - 60 - 20 = 220, so the tail runs from 510 to 730. With no room left, the
            // text stops right after the change.
            entry.before = shown_line(text, from, to, e.start, end);
            // The same stretch after the change: what came before the edit, its new text,
            // and as much of the rest as the room allows.
            const qsizetype a = e.start - entry.before.marks.front().start;
            const qsizetype tail = std::min(
                to, end + std::max<qsizetype>(0, kShownChars - (e.start - a) - e.text.size()));
            entry.after.text = text.sliced(a, e.start - a).toString();
            entry.after.text += e.text;
            entry.after.text += text.sliced(end, tail - end);
            entry.after.marks.push_back({int(e.start - a), int(e.text.size())});
            entry.after.cut_before = a > from;
            entry.after.cut_after = tail < to;
            entry.occurrences = 1;
        } else {
            entry.before.text = text.sliced(from, to - from).toString();
            qsizetype at = from;
            qsizetype shift = 0;
            // shift is how far earlier edits moved the text. In "a foo foo" with foo made barx,
            // the marks before are at 2 and 6, and after at 2 and 7, since the first edit added
            // one.
            for (std::size_t k = i; k < last; ++k) {
                const TextEdit& e = edits[k];
                entry.before.marks.push_back({int(e.start - from), int(e.length)});
                entry.after.text += text.sliced(at, e.start - at);
                entry.after.marks.push_back({int(e.start - from + shift), int(e.text.size())});
                entry.after.text += e.text;
                shift += e.text.size() - e.length;
                at = e.start + e.length;
            }
            entry.after.text += text.sliced(at, to - at);
            entry.occurrences = int(last - i);
        }
        out.push_back(std::move(entry));
        i = last;
    }
    return out;
}

}  // namespace kalvane
