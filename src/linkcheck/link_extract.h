#pragma once
// The links of a page and of a style sheet, found as a browser would find them: every URL in
// the attributes that name one, in a refresh declaration, and in the url() and @import of
// style sheets, style elements and style attributes, each with its place in the text. What is
// markup is what the source colouring's scanner says (html::scan): nothing in comments or
// scripts counts, template content does. Character references in values are decoded.

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kalvane::links {

// Where a URL was written.
enum class LinkAttr : std::uint8_t {
    Href,
    Src,
    Srcset,
    Poster,
    Data,
    Action,
    Cite,
    Background,
    Longdesc,
    Usemap,
    Refresh,    // <meta http-equiv=refresh content="n; url=...">
    CssUrl,     // url(...) in a style sheet, a style element or a style attribute
    CssImport,  // @import "..." or @import url(...)
};

// "href", "src", ..., "refresh", "url()", "@import".
QString attr_name(LinkAttr a);

struct FoundLink {
    int offset = 0;  // of the URL's first character in the text
    int line = 1;    // 1-based
    int column = 1;  // 1-based, in characters (a character outside the BMP is one)
    QString url;     // as written, references decoded, outer blanks removed
    LinkAttr attr = LinkAttr::Href;
    // A <link rel=stylesheet> or an @import: the target is a style sheet to check in its turn.
    bool style_sheet = false;
    bool operator==(const FoundLink&) const = default;
};

struct PageLinks {
    std::vector<FoundLink> links;  // in the order of the text
    bool has_base = false;         // a <base href> was met; base is its value
    QString base;
    // The names a fragment may point at: id values and <a name> values, sorted, unique.
    std::vector<QString> anchors;
    // The names a usemap may point at: <map name> and <map id>, sorted, unique.
    std::vector<QString> maps;

    bool has_anchor(const QString& name) const;
    bool has_map(const QString& name) const;
};

// The links of a page's text (line breaks "\n"). cancelled, when given, is polled between
// stretches of a long page; the links found so far are returned once it says true.
PageLinks page_links(QStringView text, const std::atomic_bool* cancelled = nullptr);

// The links of a style sheet's text, each url() and @import.
std::vector<FoundLink> sheet_links(QStringView css);

// --- pieces, for tests ---

// A value with its character references decoded; map, when given, receives for each decoded
// character the offset in raw it came from.
QString decode_references(QStringView raw, std::vector<int>* map = nullptr);

// The URL a refresh declaration's content names and its offset in content; -1 when none.
int refresh_url(QStringView content, QString* url);

struct SrcsetCandidate {
    int offset = 0;
    QString url;
};
std::vector<SrcsetCandidate> srcset_urls(QStringView value);

struct CssUrl {
    int offset = 0;  // of the URL's first character in the CSS text
    QString url;     // escapes decoded
    bool import = false;
};
std::vector<CssUrl> css_urls(QStringView css);

}  // namespace kalvane::links
