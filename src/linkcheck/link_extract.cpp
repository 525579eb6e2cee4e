/*
 * Collects the links, anchors, map names and base URL of a page, and the links of a style sheet,
 * each link with its line and column. page_links() runs the HTML scanner stretch by stretch and
 * feeds the spans to a Collector, which keeps the open tag, its attributes and any style text from
 * one stretch to the next. A tag's attributes are evaluated at its ">", when all are known. Where
 * the scanner takes text for markup, the Collector names an offset and scanning starts again
 * there. Lines and columns are worked out at the end, in a single walk over the text.
 */
#include "linkcheck/link_extract.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "highlight/html_scan.h"
#include "platform/text_decoding.h"

namespace kalvane::links {

namespace {

// The scanner is run over stretches of at least this many characters that end after a line
// break; it never looks past a line break, so the states carry over exactly.
constexpr qsizetype kStretch = 64 * 1024;

// HTML's five blanks only: a no-break space, which QChar::isSpace() accepts, stays part of a tag
// name here.
bool is_space(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f';
}

bool equals_ci(QStringView a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString attr_name(LinkAttr a) {
    static const char* const kNames[] = {"href",    "src",   "srcset",     "poster",   "data",
                                         "action",  "cite",  "background", "longdesc", "usemap",
                                         "refresh", "url()", "@import"};
    // The enum value is the index, so the names must keep the order of LinkAttr; a value past the
    // end gives "?".
    const auto i = std::size_t(a);
    return QString::fromLatin1(i < std::size(kNames) ? kNames[i] : "?");
}

bool PageLinks::has_anchor(const QString& name) const {
    // Needs the sorted order that finish() gives the list; the match is exact, letter case
    // included.
    return std::binary_search(anchors.begin(), anchors.end(), name);
}

bool PageLinks::has_map(const QString& name) const {
    return std::binary_search(maps.begin(), maps.end(), name);
}

namespace {

struct Attr {
    QString name;         // lower case
    qsizetype from = -1;  // the raw value with its quotes; from < 0 without a value
    qsizetype to = -1;
};

// Reads the spans the scanner gives for a page and collects what the links need.
class Collector {
  public:
    explicit Collector(QStringView t) : t_(t) {}

    // Takes the spans of one stretch (offsets into the page). Returns where scanning must
    // start again in page text after a stretch the scanner reads as markup but a browser does
    // not (the contents of a textarea or title, a CDATA section); -1 to go on as it was.
    qsizetype take(const std::vector<html::Span>& spans, qsizetype shift);
    // The page ended.
    PageLinks finish();

  private:
    void tag_piece(qsizetype from, qsizetype to);
    void attribute(qsizetype from, qsizetype to);
    void value(qsizetype from, qsizetype to);
    void close_value() { in_value_ = expect_value_ = false; }
    // The ">" of the present tag; may ask for a restart (textarea, title).
    qsizetype end_tag_at(qsizetype gt);
    void style_text_ended();
    void add(qsizetype offset, QString url, LinkAttr attr, bool sheet = false);
    void add_value(const Attr& a, LinkAttr attr, bool sheet = false);
    void add_css(QStringView css, qsizetype offset, const std::vector<int>* map);
    const Attr* find(QLatin1StringView name) const;
    QString value_of(const Attr& a, qsizetype* content_from = nullptr,
                     std::vector<int>* map = nullptr) const;

    QStringView t_;
    PageLinks out_;
    // True from the "<" of a start tag to its ">"; attributes and values met at other times, as in
    // an end tag, are ignored.
    bool in_start_tag_ = false;
    QString tag_;
    std::vector<Attr> attrs_;
    // An "=" was read and its value has not come yet; once it has, in_value_ says that adjoining
    // spans may still lengthen it.
    bool expect_value_ = false;
    bool in_value_ = false;
    // Range of the style text gathered so far, -1 for none. It outlives a stretch, so a url() cut
    // by a stretch border is read whole.
    qsizetype style_from_ = -1;
    qsizetype style_to_ = -1;
    qsizetype restart_ = -1;
};

const Attr* Collector::find(QLatin1StringView name) const {
    for (const Attr& a : attrs_) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

// Strips the quotes and decodes character references. map gives the raw offset of each decoded
// character, and is left empty when there is no "&" and both counts agree. For "a&amp;b" with its
// opening quote at 10, content_from is 11 and the decoded b, index 2, maps to 6.
QString Collector::value_of(const Attr& a, qsizetype* content_from, std::vector<int>* map) const {
    if (a.from < 0) {
        if (content_from != nullptr) {
            *content_from = -1;
        }
        return QString();
    }
    qsizetype from = a.from;
    qsizetype to = a.to;
    const QChar first = t_[from];
    if (first == u'"' || first == u'\'') {
        ++from;
        // A value cut short has no closing quote; the length test keeps a lone quote from being
        // taken as its own end.
        if (to > from && t_[to - 1] == first) {
            --to;
        }
    }
    if (content_from != nullptr) {
        *content_from = from;
    }
    const QStringView raw = t_.sliced(from, to - from);
    if (!raw.contains(u'&')) {
        if (map != nullptr) {
            map->clear();
        }
        return raw.toString();
    }
    return decode_references(raw, map);
}

void Collector::add(qsizetype offset, QString url, LinkAttr attr, bool sheet) {
    FoundLink link;
    link.offset = int(offset);
    link.url = std::move(url);
    link.attr = attr;
    link.style_sheet = sheet;
    out_.links.push_back(std::move(link));
}

void Collector::add_value(const Attr& a, LinkAttr attr, bool sheet) {
    qsizetype from = 0;
    std::vector<int> map;
    const QString v = value_of(a, &from, &map);
    if (a.from < 0) {
        return;
    }
    // Blanks around a URL are not part of it; an empty one names the page itself.
    qsizetype s = 0;
    qsizetype e = v.size();
    while (s < e && v[s].unicode() <= u' ') {
        ++s;
    }
    while (e > s && v[e - 1].unicode() <= u' ') {
        --e;
    }
    if (e == s) {
        return;
    }
    // The link's place is its first character after the blanks: for " a&amp;b" with the quote at
    // 10, from is 11 and s is 1, which gives 12.
    const qsizetype at = map.empty() ? from + s : from + (s < qsizetype(map.size()) ? map[s] : 0);
    add(at, v.sliced(s, e - s), attr, sheet);
}

// offset is where css begins in the page. A style attribute passes the map of its decoded value,
// since css_urls() then counts in decoded characters; style elements pass nullptr, as their text
// is not decoded and the offsets simply add up.
void Collector::add_css(QStringView css, qsizetype offset, const std::vector<int>* map) {
    for (CssUrl& u : css_urls(css)) {
        qsizetype at = offset + u.offset;
        if (map != nullptr && !map->empty()) {
            at = offset + (u.offset < int(map->size()) ? (*map)[std::size_t(u.offset)] : 0);
        }
        add(at, u.url.trimmed(), u.import ? LinkAttr::CssImport : LinkAttr::CssUrl, u.import);
    }
}

// Turns the gathered attributes into links and anchors; an end tag yields nothing. Waiting for the
// ">" lets one attribute decide about another whatever their order, as rel does for href and
// http-equiv for content. Returns where to scan on after the start of a textarea or title, else
// -1.
qsizetype Collector::end_tag_at(qsizetype gt) {
    const bool start = in_start_tag_;
    in_start_tag_ = false;
    close_value();
    if (!start) {
        return -1;
    }
    // The first of a repeated attribute counts, as in HTML.
    std::vector<Attr> attrs;
    for (Attr& a : attrs_) {
        if (std::none_of(attrs.begin(), attrs.end(),
                         [&](const Attr& b) { return b.name == a.name; })) {
            attrs.push_back(std::move(a));
        }
    }
    // Done before any value is read, so that the loop below and find() agree: of href=x HREF=y
    // only x is left.
    attrs_ = std::move(attrs);

    // These count on whatever element they stand; the href of a base never gets this far, as the
    // loop handles it first.
    static const std::pair<QLatin1StringView, LinkAttr> kLinkAttrs[] = {
        {QLatin1StringView("href"), LinkAttr::Href},
        {QLatin1StringView("src"), LinkAttr::Src},
        {QLatin1StringView("poster"), LinkAttr::Poster},
        {QLatin1StringView("data"), LinkAttr::Data},
        {QLatin1StringView("action"), LinkAttr::Action},
        {QLatin1StringView("cite"), LinkAttr::Cite},
        {QLatin1StringView("background"), LinkAttr::Background},
        {QLatin1StringView("longdesc"), LinkAttr::Longdesc},
        {QLatin1StringView("usemap"), LinkAttr::Usemap},
    };
    const bool is_base = tag_ == QLatin1StringView("base");
    for (const Attr& a : attrs_) {
        // An id is an anchor on any element, and on a map its map name too; a name is an anchor on
        // an "a" alone, and on a map only its map name.
        if (a.name == QLatin1StringView("id")) {
            const QString id = value_of(a);
            if (!id.isEmpty()) {
                out_.anchors.push_back(id);
                if (tag_ == QLatin1StringView("map")) {
                    out_.maps.push_back(id);
                }
            }
            continue;
        }
        if (a.name == QLatin1StringView("name")) {
            const QString name = value_of(a);
            if (!name.isEmpty() && tag_ == QLatin1StringView("a")) {
                out_.anchors.push_back(name);
            } else if (!name.isEmpty() && tag_ == QLatin1StringView("map")) {
                out_.maps.push_back(name);
            }
            continue;
        }
        if (a.name == QLatin1StringView("style")) {
            std::vector<int> map;
            qsizetype from = 0;
            const QString css = value_of(a, &from, &map);
            // from is -1 when the style attribute has no value.
            if (from >= 0) {
                add_css(css, from, &map);
            }
            continue;
        }
        if (a.name == QLatin1StringView("srcset")) {
            std::vector<int> map;
            qsizetype from = 0;
            const QString v = value_of(a, &from, &map);
            for (SrcsetCandidate& c : srcset_urls(v)) {
                const qsizetype at =
                    map.empty()
                        ? from + c.offset
                        : from + (c.offset < int(map.size()) ? map[std::size_t(c.offset)] : 0);
                add(at, std::move(c.url), LinkAttr::Srcset);
            }
            continue;
        }
        if (is_base && a.name == QLatin1StringView("href")) {
            // The first base with an href wins, even an empty one; later ones are dropped, and
            // none is listed as a link.
            if (!out_.has_base) {
                out_.has_base = true;
                out_.base = value_of(a).trimmed();
            }
            continue;
        }
        for (const auto& [name, attr] : kLinkAttrs) {
            if (a.name == name) {
                bool sheet = false;
                if (attr == LinkAttr::Href && tag_ == QLatin1StringView("link")) {
                    const Attr* rel = find(QLatin1StringView("rel"));
                    if (rel != nullptr) {
                        const QString rels = value_of(*rel);
                        // rel is a list of words in any letter case: "alternate  StyleSheet"
                        // splits into two words, and the second marks the link as a style sheet.
                        const QStringList words = rels.simplified().split(u' ');
                        for (const QString& word : words) {
                            sheet = sheet || equals_ci(word, QLatin1StringView("stylesheet"));
                        }
                    }
                }
                add_value(a, attr, sheet);
                break;
            }
        }
    }
    // Comes after the loop because it takes two attributes together, in either order. With the
    // content "0;url=a.html" starting at 20, the URL has index 6 and the link is placed at 26.
    if (tag_ == QLatin1StringView("meta")) {
        const Attr* equiv = find(QLatin1StringView("http-equiv"));
        const Attr* content = find(QLatin1StringView("content"));
        if (equiv != nullptr && content != nullptr &&
            equals_ci(QStringView(value_of(*equiv)).trimmed(), QLatin1StringView("refresh"))) {
            std::vector<int> map;
            qsizetype from = 0;
            const QString v = value_of(*content, &from, &map);
            QString url;
            const int at = refresh_url(v, &url);
            if (at >= 0 && from >= 0) {
                add(map.empty() ? from + at
                                : from + (at < int(map.size()) ? map[std::size_t(at)] : 0),
                    url, LinkAttr::Refresh);
            }
        }
    }
    attrs_.clear();

    // The scanner reads the contents of these as markup; HTML reads them as text, up to the
    // element's end tag.
    if (tag_ == QLatin1StringView("textarea") || tag_ == QLatin1StringView("title")) {
        const QLatin1StringView name(tag_ == QLatin1StringView("title") ? "title" : "textarea");
        qsizetype p = gt + 1;
        // Looks for the element's own end tag: "</TITLE >" matches, "</titles>" does not. The
        // offset returned is that of its "<", so the end tag is scanned as markup and, being no
        // start tag, asks for no second restart.
        for (;;) {
            p = t_.indexOf(u"</", p);
            if (p < 0) {
                // Without an end tag the rest of the page is text, and scanning ends.
                return t_.size();
            }
            const qsizetype e = p + 2 + name.size();
            if (e <= t_.size() && equals_ci(t_.sliced(p + 2, name.size()), name) &&
                (e == t_.size() || is_space(t_[e].unicode()) || t_[e] == u'/' || t_[e] == u'>')) {
                return p;
            }
            ++p;
        }
    }
    return -1;
}

// Takes openings and ">" in any mix within one span, so it walks the characters one by one.
// Attributes arrive in spans of their own between the two; a "/" before the ">" is passed over.
void Collector::tag_piece(qsizetype from, qsizetype to) {
    close_value();
    qsizetype i = from;
    while (i < to) {
        const QChar c = t_[i];
        if (c == u'<') {
            const bool end = i + 1 < to && t_[i + 1] == u'/';
            qsizetype q = i + (end ? 2 : 1);
            const qsizetype name_from = q;
            while (q < to && !is_space(t_[q].unicode()) && t_[q] != u'/' && t_[q] != u'>') {
                ++q;
            }
            in_start_tag_ = !end;
            attrs_.clear();
            // An end tag leaves tag_ as it was, which does no harm: end_tag_at() returns before
            // reading it when in_start_tag_ is false.
            if (!end) {
                tag_ = t_.sliced(name_from, q - name_from).toString().toLower();
            }
            i = q;
        } else if (c == u'>') {
            const qsizetype r = end_tag_at(i);
            if (r >= 0) {
                // What is left of this piece lies in text that will be skipped or scanned again,
                // so it must not be read now.
                restart_ = r;
                return;
            }
            ++i;
        } else {
            ++i;
        }
    }
}

// Copes with a name, a name ending in "=", and an "=" by itself, as in href = "x". Each name adds
// an Attr without a value, which value() fills in if an "=" was seen.
void Collector::attribute(qsizetype from, qsizetype to) {
    close_value();
    if (!in_start_tag_) {
        return;
    }
    const QStringView s = t_.sliced(from, to - from);
    if (s == u"=") {
        // An "=" with no name before it, or after a name that already has its value, announces
        // nothing.
        expect_value_ = !attrs_.empty() && attrs_.back().from < 0;
        return;
    }
    Attr a;
    if (s.size() > 1 && s.back() == u'=') {
        a.name = s.chopped(1).toString().toLower();
        expect_value_ = true;
    } else {
        a.name = s.toString().toLower();
    }
    attrs_.push_back(std::move(a));
}

// References are spans of their own, so one value may come in several. "a&amp;b" at 10 can arrive
// as 10 to 12, 12 to 17 and 17 to 19, and grows to 10 to 19. A span that does not adjoin the last
// one is left out, and references in page text are ignored for want of a start tag.
void Collector::value(qsizetype from, qsizetype to) {
    if (!in_start_tag_ || attrs_.empty()) {
        return;
    }
    if (expect_value_) {
        attrs_.back().from = from;
        attrs_.back().to = to;
        expect_value_ = false;
        in_value_ = true;
    } else if (in_value_ && attrs_.back().to == from) {
        attrs_.back().to = to;
    }
}

void Collector::style_text_ended() {
    if (style_from_ >= 0) {
        add_css(t_.sliced(style_from_, style_to_ - style_from_), style_from_, nullptr);
    }
    style_from_ = style_to_ = -1;
}

// Called stretch by stretch in page order; shift turns the spans' offsets into page offsets, so
// values and style text join up over stretch borders. A restart returns at once, because the spans
// after it were read in the wrong state and must not be collected.
qsizetype Collector::take(const std::vector<html::Span>& spans, qsizetype shift) {
    restart_ = -1;
    for (const html::Span& span : spans) {
        const qsizetype from = shift + span.start;
        const qsizetype to = from + span.length;
        if (span.kind == html::Kind::Style) {
            if (style_from_ < 0) {
                style_from_ = from;
            }
            // Style spans are joined up to the end of the latest one, with whatever lies between
            // them; the next span of another kind hands the text to add_css().
            style_to_ = to;
            continue;
        }
        if (style_from_ >= 0) {
            style_text_ended();
        }
        switch (span.kind) {
            case html::Kind::Tag:
                tag_piece(from, to);
                break;
            case html::Kind::Attribute:
                attribute(from, to);
                break;
            case html::Kind::Value:
            case html::Kind::Entity:
                value(from, to);
                break;
            case html::Kind::Declaration:
                close_value();
                // A CDATA section runs to "]]>", which the scanner does not know.
                if (t_.sliced(from).startsWith(u"<![CDATA[")) {
                    // 9 is the length of "<![CDATA[". If the span stopped short of the section's
                    // end, say at the first ">" of "<![CDATA[a>b]]>", end lies beyond to and
                    // scanning starts again after "]]>". A section that is never closed takes up
                    // the rest of the page.
                    const qsizetype close = t_.indexOf(u"]]>", from + 9);
                    const qsizetype end = close < 0 ? t_.size() : close + 3;
                    if (end > to) {
                        restart_ = end;
                    }
                }
                break;
            default:  // comments and scripts hold no links
                close_value();
                break;
        }
        if (restart_ >= 0) {
            return restart_;
        }
    }
    return -1;
}

void sort_unique(std::vector<QString>& v) {
    // A name given twice, or as both id and name of one element, is kept once; std::unique() drops
    // only neighbours, so the sort must come first.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// 1-based lines and columns (in characters) of the links, which are sorted by offset.
void place_links(QStringView t, std::vector<FoundLink>& links) {
    // The order lets one walk serve all the links: pos, line and column carry on from link to link
    // and never go back. Links at the same offset keep the order in which they were found.
    std::stable_sort(links.begin(), links.end(),
                     [](const FoundLink& a, const FoundLink& b) { return a.offset < b.offset; });
    qsizetype pos = 0;
    int line = 1;
    int column = 1;
    for (FoundLink& link : links) {
        const qsizetype target = std::clamp<qsizetype>(link.offset, 0, t.size());
        while (pos < target) {
            // A surrogate pair counts as one character: its high half moves the column on, the low
            // half after it does not. A link after one letter and one pair has offset 3 and column
            // 3.
            const char16_t c = t[pos].unicode();
            if (c == u'\n') {
                ++line;
                column = 1;
            } else if (!QChar::isLowSurrogate(c) || pos == 0 ||
                       !QChar::isHighSurrogate(t[pos - 1].unicode())) {
                ++column;
            }
            ++pos;
        }
        link.line = line;
        link.column = column;
    }
}

}  // namespace

// A style element still open when the page ends has its text read here. The result is moved out,
// so this may be called only once, after the last take().
PageLinks Collector::finish() {
    style_text_ended();
    sort_unique(out_.anchors);
    sort_unique(out_.maps);
    place_links(t_, out_.links);
    return std::move(out_);
}

// Each stretch is scanned from the state the last one ended in. A cancelled call returns the links
// met so far, sorted and placed as usual, so only the flag tells the caller that the result is
// partial.
PageLinks page_links(QStringView text, const std::atomic_bool* cancelled) {
    Collector collector(text);
    std::vector<html::Span> spans;
    html::State state = html::kPageStart;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            break;
        }
        qsizetype end = n;
        if (n - pos > kStretch) {
            // If the first line break from 65536 on is at 70000, the first stretch ends at 70001.
            // A long line makes its stretch longer, up to the whole rest of the page.
            const qsizetype nl = text.indexOf(u'\n', pos + kStretch);
            end = nl < 0 ? n : nl + 1;
        }
        spans.clear();
        const html::State after = html::scan(text.sliced(pos, end - pos), state, &spans);
        const qsizetype restart = collector.take(spans, pos);
        if (restart >= 0) {
            // The restart lies beyond everything collected so far, so pos only moves forward and
            // the loop ends. The state in after belongs to misread text and is dropped for that of
            // plain page text.
            pos = restart;
            state = html::kPageStart;
        } else {
            pos = end;
            state = after;
        }
    }
    return collector.finish();
}

// A sheet has no references to decode, so the offsets from css_urls() hold as they are. Only an
// @import is marked as a style sheet; what a url() names is an ordinary target.
std::vector<FoundLink> sheet_links(QStringView css) {
    std::vector<FoundLink> out;
    for (CssUrl& u : css_urls(css)) {
        FoundLink link;
        link.offset = u.offset;
        link.url = u.url.trimmed();
        link.attr = u.import ? LinkAttr::CssImport : LinkAttr::CssUrl;
        link.style_sheet = u.import;
        out.push_back(std::move(link));
    }
    place_links(css, out);
    return out;
}

}  // namespace kalvane::links
