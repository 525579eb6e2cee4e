/*
 * Cuts a bounded piece out of a page and lists the tags in it. stretch_around picks the piece and
 * the scanner state to start from, and tags_in runs the scanner over it, turning positions in the
 * piece into page offsets by adding the stretch's offset. A stretch only views the text, so the
 * page's characters must outlive it.
 */
#include "markup/stretch.h"

#include <algorithm>

namespace kalvane::markup {

Stretch whole_text(QStringView text) {
    return Stretch{text, 0, html::kPageStart, true};
}

Stretch stretch_around(QStringView page, bool whole, const html::LineStates& states, qsizetype pos,
                       qsizetype reach) {
    pos = std::clamp<qsizetype>(pos, 0, page.size());
    // With low at 0 the search below must be skipped, since a start index of -1 makes lastIndexOf
    // search from the end of the page.
    const qsizetype low = std::max<qsizetype>(0, pos - reach);
    // The line start at or before low: the states are known at line starts only.
    const qsizetype line = low == 0 ? 0 : page.lastIndexOf(u'\n', low - 1) + 1;
    const qsizetype high = std::min(page.size(), pos + reach);
    Stretch s;
    s.text = page.sliced(line, high - line);
    s.offset = line;
    s.state = states.at(int(line));
    // Reaching the end of page proves nothing unless whole is set, as page may be just the first
    // part of the text.
    s.at_page_end = whole && high == page.size();
    return s;
}

std::vector<Tag> tags_in(const Stretch& s) {
    std::vector<Tag> tags;
    tags.reserve(std::size_t(s.text.size() / 16));
    const QStringView t = s.text;
    const qsizetype base = s.offset;
    bool open = false;  // the last tag still waits for its ">"
    qsizetype slash = -1;
    html::scan_pieces(t, s.state, [&](const html::Piece& p) {
        if (p.kind != int(html::Kind::Tag)) {
            return true;
        }
        const char16_t c = t[p.from].unicode();
        if (c == u'<') {
            Tag tag;
            tag.start = base + p.from;
            tag.closing = p.to - p.from > 1 && t[p.from + 1] == u'/';
            tag.name_start = tag.start + (tag.closing ? 2 : 1);
            // The piece runs from "<" to the end of the name: "</div" at 10 gives a name from 12
            // to 15.
            tag.name_end = base + p.to;
            tags.push_back(tag);
            open = true;
            slash = -1;
        } else if (c == u'/') {
            slash = p.from;
        } else if (c == u'>' && open) {
            tags.back().end = base + p.to;
            // The slash must stand right before the ">", so "<a / b>" is not self-closing.
            tags.back().self_closing = !tags.back().closing && slash == p.from - 1;
            // Clearing open makes a later ">" without its own "<" leave this tag alone, just as
            // one from a tag begun before the stretch is ignored.
            open = false;
        }
        return true;
    });
    // A name cut short by the end of the stretch is not the tag's name.
    if (!s.at_page_end && !tags.empty() && tags.back().end < 0 && tags.back().name_end == s.end()) {
        // With "<di" at the cut, the page may go on with "v". At the true page end the name is
        // complete and the tag stays, its end at -1.
        tags.pop_back();
    }
    return tags;
}

bool is_tag_name(QStringView name) {
    if (name.isEmpty()) {
        return false;
    }
    const auto letter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    if (!letter(name[0].unicode())) {
        return false;
    }
    for (const QChar ch : name.sliced(1)) {
        const char16_t c = ch.unicode();
        // Both halves of a surrogate pair pass as characters beyond ASCII, while a no-break space
        // fails.
        const bool fits = letter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
                          c == u'.' || c == u':' || (c >= 0x80 && !ch.isSpace());
        if (!fits) {
            return false;
        }
    }
    return true;
}

}  // namespace kalvane::markup
