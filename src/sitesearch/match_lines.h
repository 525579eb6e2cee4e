#pragma once
// The lines that a result list shows for matches and changes: line numbers, and a line's text
// cut down around its marks when the line is long (pages written on one line have lines of
// megabytes).

#include <QString>
#include <QStringView>
#include <vector>

#include "sitesearch/site_query.h"

namespace kalvane {

// A line (or the lines a change spans) as the list shows it. Cut lines keep at most about this
// many characters, the marks among them.
inline constexpr qsizetype kShownChars = 300;

struct ShownLine {
    struct Mark {
        int start = 0;
        int length = 0;
    };
    QString text;             // a change over several lines keeps their "\n"
    std::vector<Mark> marks;  // in text, in order
    bool cut_before = false;  // the line goes on before text
    bool cut_after = false;   // and after it
};

// Line numbers of ascending offsets of one text, counted on the way.
class LineCursor {
  public:
    explicit LineCursor(QStringView text) : text_(text) {}
    // Moves to offset (never backwards) and returns its line, counted from 1.
    int move_to(qsizetype offset);
    qsizetype line_start() const { return start_; }
    // The end of the line (its "\n" or the end of the text).
    qsizetype line_end() const;

  private:
    QStringView text_;
    qsizetype at_ = 0;
    qsizetype start_ = 0;
    int line_ = 1;
};

// The text of [from, to) with [mark_start, mark_end) marked, cut around the mark when longer
// than kShownChars.
ShownLine shown_line(QStringView text, qsizetype from, qsizetype to, qsizetype mark_start,
                     qsizetype mark_end);

// A change as the plan lists it: the lines it touches before and after.
struct PlanLine {
    int line = 0;  // of the first line, from 1
    int occurrences = 0;
    ShownLine before;
    ShownLine after;
};

// The changes edits make to text, one entry for each run of lines they touch (for each edit
// of a long line), at most max entries.
std::vector<PlanLine> plan_lines(QStringView text, const std::vector<TextEdit>& edits,
                                 qsizetype max);

}  // namespace kalvane
