#pragma once
// The cross-reference report as plain functions: the sorted name list, the one-pass search of
// every name in a page, and the report's text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kalvane {

// s with blanks appended until it is at least n characters long.
QString pad_right(QString s, int n);

// One file of the folder: its name lower-cased, as the report shows it, and as listed.
struct XrefName {
    QString lower;
    QString listed;
};

// The name list of a folder listing: names beginning with "~" left out, each lower-cased,
// sorted by character code of the lower-cased name, names equal after lower-casing by the
// name as listed.
std::vector<XrefName> xref_names(const QStringList& listing);

// Finds which of many names occur in a text, in one pass over it (Aho-Corasick), comparing
// the lower-cased text with names that are lower-case already.
class MultiNameMatcher {
  public:
    // Most entries of the full transition table; above it the automaton walks failure links
    // instead (names over a large alphabet).
    static constexpr qsizetype kDenseLimit = qsizetype(1) << 23;

    explicit MultiNameMatcher(const QStringList& lower_names, qsizetype dense_limit = kDenseLimit);

    // Indexes of the names found in the text, each once, in no particular order.
    void find_in(QStringView text, std::vector<int>& hits);
    // The same for a page's bytes, read as the documents are (UTF-8, else Windows-1252).
    void find_in_page(const QByteArray& bytes, std::vector<int>& hits);

    bool dense() const { return !delta_.empty(); }

  private:
    int next(int state, int cls) const;
    void report(int state, std::vector<int>& hits);
    template <class Unit, class Classes>
    void scan(const Unit* p, qsizetype n, const Classes& cls, std::vector<int>& hits);

    int classes_ = 1;                   // class 0: a character of no name
    std::vector<std::uint16_t> lower_;  // class of each UTF-16 unit, after lower-casing it
    std::vector<std::uint16_t> raw_;    // class of each unit as it stands
    // The trie: children of each node as (class, node), sorted by class.
    std::vector<std::vector<std::pair<std::uint16_t, int>>> children_;
    std::vector<int> fail_;
    std::vector<int> dict_;  // nearest node on the failure chain that ends a name, or -1
    std::vector<int> out_begin_;
    std::vector<int> out_;  // name indexes, grouped by node
    std::vector<std::uint8_t> reports_;
    std::vector<int> delta_;  // full transition table, when it fits
    std::vector<std::uint32_t> stamp_;
    std::uint32_t generation_ = 0;
};

struct XrefEntry {
    QString name;       // lower-cased
    QStringList pages;  // the pages that mention it, as listed
};

struct XrefResult {
    std::vector<XrefEntry> entries;  // in the order of the name list
    QStringList unreadable;          // pages that could not be read
    QStringList too_large;           // those of them that were over the size limit
};

// A page as read: its bytes, or none; too_large when it was over the size limit.
struct XrefPage {
    std::optional<QByteArray> bytes;
    bool too_large = false;
};

// Which pages mention which files. files: the folder's listing of every file; pages: its
// listing of "*.htm*"; read: a page by name; between_pages runs after every page (to let
// window events through).
XrefResult cross_reference_scan(const QStringList& files, const QStringList& pages,
                                const std::function<XrefPage(const QString&)>& read,
                                const std::function<void()>& between_pages = {});

// The report's text, every line ending in CR LF: the heading, the rule, a line per entry
// (with only_unreferenced, only the entries no page mentions) and, when some pages could not
// be read, an empty line and their names, " (too large)" after those over the size limit.
QString xref_report(const XrefResult& result, bool only_unreferenced);

}  // namespace kalvane
