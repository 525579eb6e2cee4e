#pragma once
// The steps of Find Next, Replace and Replace All as functions over the editor buffer, without
// the dialogs. Offsets are the buffer's (0-based, a line break is one offset).

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <vector>

#include "editor/text_search.h"
#include "search/pattern_search.h"

namespace kalvane {

class EditorBuffer;

// The Find and Replace escapes: "^p" and "^j" become a line feed, "^t" a tab, the letter in
// either case; any other caret stays as it is.
QString Translate_Specials(const QString& a);

// The option bits of EditorBuffer::Find from the dialogs' switches (each 0 or 1).
int find_options(int whole_word, int match_case);
TextSearch text_search_of(int options);

// The end of a search range: a selection of at least this many characters when a dialog opens
// limits the search to it; a shorter one becomes the search text.
inline constexpr int kShortSelection = 15;

// Where the search ends. Limited to a selection, its end moves with the replacements inside it
// and a selection whose text is all gone is searched no more; otherwise the search runs to the
// end of the text.
struct SearchRange {
    bool limited = false;
    int end = 0;

    // The end argument of EditorBuffer::Find.
    int find_end() const { return limited ? end : -1; }
    // The end of the progress bar's range, for a text of this length.
    int progress_end(int length) const { return limited ? end : length; }
};

// One search of a dialog: the first match of text from start within range becomes the
// selection. Returns its offset, or -1 (also for an empty text, or a range that is used up)
// with the selection left alone.
int find_step(EditorBuffer& b, const QString& text, int start, const SearchRange& range,
              int options);

// find_step with a pattern: the first match of re from start within range becomes the
// selection (an empty match a caret). Returns its offset or -1.
int find_pattern_step(EditorBuffer& b, const QRegularExpression& re, int start,
                      const SearchRange& range, bool whole_word);

// Whether the selection is exactly the match of re that starts where it starts (as a Find Next
// with the pattern left it); if so, *expanded (when given) gets what replacement makes of that
// match.
bool selection_matches_pattern(const EditorBuffer& b, const QRegularExpression& re, bool whole_word,
                               const ReplacementTemplate& replacement, QString* expanded);

// Whether the selection is exactly a match of text under options (whole words judged by the
// characters around it).
bool selection_matches(const EditorBuffer& b, const QString& text, int options);

// Replaces the selection by text and leaves the caret after it. The new text takes the format of
// the character before it (at offset 0, of the character it replaces first).
void replace_selection(EditorBuffer& b, const QString& text);

// The offsets, in text as it stands, of the matches that replacing one after the other from
// from would replace: each search starts right after the previous replacement, and whole words
// are judged by the characters the replacements leave around them. Matches end at or before to
// (-1: the end of the text). keys is fold_keys(text).
std::vector<int> replace_all_matches(QStringView text, QByteArrayView keys, QStringView search,
                                     QStringView replacement, int from, int to, TextSearch how);

// Replace All over a buffer: the matches found in one pass over the text, then replaced in few
// large edits, a batch at a time, so that the caller can let events through between batches.
// Text, caret and formats come out as replacing the matches one by one with
// replace_selection would leave them; untouched text keeps its formats.
class ReplaceAll {
  public:
    // to: -1 for the end of the text. Finds the matches; changes nothing yet.
    ReplaceAll(EditorBuffer& b, const QString& search, const QString& replacement, int options,
               int from, int to);
    // With a pattern: the matches of one pass over the text as it stands (pattern_edits), each
    // replaced by its own expansion of replacement.
    ReplaceAll(EditorBuffer& b, const QRegularExpression& pattern,
               const ReplacementTemplate& replacement, bool whole_word, int from, int to);

    int count() const { return int(matches_.size()); }
    int replaced() const { return next_; }
    bool finished() const { return next_ >= count(); }
    // Replaces the next matches in one edit of the buffer, stopping after about budget_ms
    // milliseconds of work (at least one match, and more where each edit costs much by
    // itself); the caret ends after the last replacement.
    void run(int budget_ms);
    // What the text has grown by so far (negative when it shrank).
    qint64 growth() const { return shift_; }

  private:
    struct FormatRun {
        int start;
        int char_format;
        int block_format;
    };

    void read_formats();
    // The run holding offset pos of the original text.
    const FormatRun& run_at(int pos);
    bool uniform(int from, int to, int char_format, int block_format);
    // Whether every line break in [from, to) opens a paragraph of block_format.
    bool breaks_agree(int from, int to, int block_format);
    int format_before(int i);
    // Where match k of the original text ends, and what it becomes.
    int end_of(int k) const { return matches_[k] + (pattern_ ? edits_.lengths[k] : length_); }
    QStringView replacement_of(int k) const {
        return pattern_ ? edits_.replacement(k) : QStringView(replacement_);
    }

    EditorBuffer& b_;
    QString replacement_;
    bool read_same_ = true;  // the replacements read back from the buffer as they are
    int length_ = 0;         // of a match, without a pattern
    bool pattern_ = false;
    PatternEdits edits_;  // with a pattern: the lengths and replacements of the matches
    bool breaks_in_search_ = false;
    std::vector<int> matches_;
    int next_ = 0;
    qint64 shift_ = 0;  // current offset minus original offset after the replaced matches
    int last_format_ = -1;
    qint64 overhead_ms_ = 0;  // of the last edit, beyond its replacements

    // The original text's formats: runs of equal character format and block format (for a
    // line break, those of the paragraph it opens), in order of offset.
    QString original_;
    std::vector<FormatRun> runs_;
    std::size_t run_index_ = 0;
    QHash<int, QTextCharFormat> formats_;
    int first_block_format_ = -1;
    bool formats_read_ = false;
};

}  // namespace kalvane
