#pragma once
// Searching with a regular expression (Perl-compatible, through QRegularExpression and its JIT)
// and the replacement template that goes with it: plain functions over text, used by the
// dialogs' steps and by the search over a folder's files.
//
// A pattern reads the text line by line as far as its anchors go: `^` and `$` match at every
// line start and end, and `.` never matches a line break. Match Whole Word Only applies the
// literal search's rule (whole_word_at) to each match. Searches of one pass never loop: after
// an empty match the next search starts one character further on.

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <atomic>
#include <functional>
#include <vector>

namespace kalvane {

// pattern as typed, compiled (and readied for the JIT); case-insensitive unless match_case.
// Check isValid() before use.
QRegularExpression compile_pattern(const QString& pattern, bool match_case);

// The message for a pattern that does not compile: "The pattern is not valid: R (at character
// N)." R is the compiler's reason; N counts the pattern's characters from 1 (a character
// outside the Basic Multilingual Plane counts once), naming the one the compiler stopped at
// (one past the last when it stopped at the end).
QString invalid_pattern_message(const QRegularExpression& re);

// Text as the matcher reads it. The matcher takes valid UTF-16 only, and the never-lose
// decoder hands invalid bytes over as lone surrogates: those read as U+FFFD here, one
// character each, so that every offset stays the text's own. Only the view is kept, plus a
// copy where a lone surrogate had to change; text must outlive the subject.
class PatternSubject {
  public:
    explicit PatternSubject(QStringView text);
    PatternSubject(const PatternSubject&) = delete;
    PatternSubject& operator=(const PatternSubject&) = delete;

    // What the matcher reads.
    QStringView view() const { return view_; }
    // The text itself, lone surrogates included: what replacements copy groups from.
    QStringView text() const { return text_; }

  private:
    QStringView text_;
    QString fixed_;
    QStringView view_;
};

struct PatternMatch {
    qsizetype start = -1;
    qsizetype length = 0;
    // The groups, on the subject's view.
    QRegularExpressionMatch groups;

    bool found() const { return start >= 0; }
    qsizetype end() const { return start + length; }
};

// The first match that starts at or after from and ends at or before to (-1: the end of the
// text). Anchors, lookarounds and whole words read the whole text, also outside [from, to).
// A match that ends past to, or is not a whole word when whole_word is set, is passed over:
// the search goes on from one character after its start.
PatternMatch find_pattern(const PatternSubject& s, const QRegularExpression& re, qsizetype from,
                          qsizetype to, bool whole_word);

// Where the search after m starts within one pass: at its end, or one character past an empty
// match (a surrogate pair is one character).
qsizetype next_pass_start(QStringView text, const PatternMatch& m);

// Every match of one pass from from to to, in order and without overlaps, as Replace All and
// the search over files take them: each one is handed to found, which returns false to stop.
// stop (when given) is polled between matches and ends the pass as well.
void for_each_match(const PatternSubject& s, const QRegularExpression& re, qsizetype from,
                    qsizetype to, bool whole_word,
                    const std::function<bool(const PatternMatch&)>& found,
                    const std::atomic<bool>* stop = nullptr);

// The replacement of a pattern search, as typed: \0 to \9 and $0 to $9 stand for the groups
// (\0 and $0 for the whole match; a group the pattern lacks or that took no part stands for
// nothing), \n and \t for a line feed and a tab, \\ and \$ for a backslash and a dollar sign.
// Any other backslash or dollar sign is itself. The ^p, ^j and ^t of literal searches are
// plain characters here.
class ReplacementTemplate {
  public:
    ReplacementTemplate() = default;
    explicit ReplacementTemplate(const QString& typed);

    // Appends the replacement of m, whose groups are copied from s's text.
    void append_to(QString& out, const PatternSubject& s, const PatternMatch& m) const;
    QString expand(const PatternSubject& s, const PatternMatch& m) const;
    // Whether the replacement is the same for every match (it names no group).
    bool fixed() const { return fixed_; }

  private:
    struct Piece {
        QString literal;
        int group = -1;  // >= 0: the group's text instead of literal
    };
    std::vector<Piece> pieces_;
    bool fixed_ = true;
};

// The matches of one pass and what each becomes: the replacements all in one text, so that
// a million of them do not cost a million strings.
struct PatternEdits {
    std::vector<int> starts;
    std::vector<int> lengths;
    QString pool;
    std::vector<qsizetype> pool_at;  // replacement i is pool[pool_at[i], pool_at[i + 1])

    int count() const { return int(starts.size()); }
    QStringView replacement(int i) const {
        return QStringView(pool).sliced(pool_at[i], pool_at[i + 1] - pool_at[i]);
    }
};

// The edits of Replace All with a pattern over text from from to to (-1: its end). Every match
// is found in the text as it stands, as a stream editor finds them: the replacements do not
// change what later matches see. Replacements read line breaks as "\n".
PatternEdits pattern_edits(QStringView text, const QRegularExpression& re,
                           const ReplacementTemplate& replacement, qsizetype from, qsizetype to,
                           bool whole_word, const std::atomic<bool>* stop = nullptr);

}  // namespace kalvane
