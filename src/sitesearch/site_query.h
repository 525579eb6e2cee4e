#pragma once
// What a search over a folder's files looks for, and the searches themselves over one text:
// literal (the editor's search) or a pattern (pattern_search), as the dialogs search a document.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <vector>

#include "editor/text_search.h"
#include "search/pattern_search.h"

namespace kalvane {

// The File Types a search starts with.
inline constexpr QStringView kDefaultFileTypes = u"*.htm;*.html;*.shtml;*.css;*.js";

// The wildcard names of a File Types text, separated by ";", spaces around each dropped.
QStringList file_type_globs(const QString& types);
// Whether name matches one of globs (ignoring case); no globs match every name.
bool matches_file_types(const QString& name, const QStringList& globs);

struct SiteQuery {
    // With regex, the pattern as typed; otherwise the text as the literal search takes it (the
    // dialog has translated ^p, ^j and ^t).
    QString search;
    bool regex = false;
    bool match_case = false;
    bool whole_word = false;
    // Replace in Files: the replacement likewise (a template with regex, else plain text).
    bool replacing = false;
    QString replacement;
};

// One change of a text: [start, start + length) becomes text.
struct TextEdit {
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};

// text with edits made (in order of start, none overlapping).
QString apply_edits(QStringView text, const std::vector<TextEdit>& edits);

struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
};

// A query readied for searching: each thread makes its own.
class SiteMatcher {
  public:
    explicit SiteMatcher(const SiteQuery& query);

    // Something can be searched: a search text that is not empty, a pattern that compiles.
    bool valid() const;
    // For a pattern that does not compile, "The pattern is not valid: ..."; else "".
    QString invalid_message() const;

    // The matches in text, in order and without overlaps (a pattern's as one pass finds them,
    // a literal text's each after the one before), at most max of them. stop is polled.
    std::vector<Span> find_all(QStringView text, qsizetype max,
                               const std::atomic<bool>* stop = nullptr) const;
    // What Replace in Files makes of text: the edits Replace All would make over the whole of
    // it (line breaks "\n").
    std::vector<TextEdit> edits(QStringView text, const std::atomic<bool>* stop = nullptr) const;

  private:
    SiteQuery query_;
    QRegularExpression re_;
    ReplacementTemplate template_;
    QString needle_;
    QString replacement_;
    TextSearch how_;
};

}  // namespace kalvane
