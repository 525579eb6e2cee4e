/*
 * Finds what can be typed at the caret and lists the candidates. completion_at scans from the
 * start of the stretch to the caret; where() notes the open tag, its attributes and the last
 * piece, and from these one place is chosen: a reference, an element or end tag name, an attribute
 * name, a value or plain text. The Completion carries the offset where the typed part begins, that
 * part, and the unfiltered items. narrowed() reduces items to those that fit a typed part, and
 * opens_list() tells whether a typed character starts a list.
 */
#include "markup/completion.h"

#include <QSet>
#include <algorithm>

#include "markup/character_references.h"
#include "markup/html_tables.h"
#include "markup/pairing.h"

namespace kalvane::markup {
namespace {

using html::Mode;

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool is_word(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

Item item(const QString& label, const QString& insert, int caret_back = 0,
          const QString& detail = QString()) {
    Item i;
    i.label = label;
    i.insert = insert;
    i.caret_back = caret_back;
    i.detail = detail;
    return i;
}

bool has_letters(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

// Where the caret stands, from one pass of the scanner up to it.
struct Where {
    html::State state = html::kPageStart;  // at the caret
    Mode mode = Mode::Text;
    html::Element element = html::Element::None;
    bool in_tag = false;  // a tag opened in the stretch and not yet closed
    bool closing = false;
    qsizetype name_from = 0;  // offsets in the cut text
    qsizetype name_to = 0;
    QString attribute;          // the last attribute named in the tag
    qsizetype value_from = -1;  // just after the quote of the value being typed
    QStringList present;        // the attributes the tag already has
    html::Piece last;
    bool any = false;
};

Where where(QStringView cut, html::State start) {
    Where w;
    const html::State end = html::scan_pieces(cut, start, [&](const html::Piece& p) {
        const QStringView text = cut.sliced(p.from, p.to - p.from);
        if (p.kind == int(html::Kind::Tag) && text[0] == u'<') {
            // A new tag drops what the previous one left behind. The name starts two characters in
            // for "</td", one for "<td".
            w.in_tag = true;
            w.closing = text.size() > 1 && text[1] == u'/';
            w.name_from = p.from + (w.closing ? 2 : 1);
            w.name_to = p.to;
            w.attribute.clear();
            w.present.clear();
            w.value_from = -1;
        } else if (p.kind == int(html::Kind::Tag) && text[0] == u'>') {
            w.in_tag = false;
        } else if (p.kind == int(html::Kind::Attribute) && text != u"=") {
            // A name may come with its "=" attached. A piece that is "=" alone is passed over, so
            // the name before it stays the current one.
            w.attribute = (text.endsWith(u'=') ? text.chopped(1) : text).toString().toLower();
            w.present << w.attribute;
        } else if (p.kind == int(html::Kind::Value) &&
                   html::mode_of(p.state) == Mode::BeforeValue &&
                   (text[0] == u'"' || text[0] == u'\'')) {
            // An opening quote. The offset stays set after the closing quote, so it has meaning
            // only while the mode is a quoted one.
            w.value_from = p.from + 1;
        }
        w.last = p;
        w.any = true;
        return true;
    });
    w.state = end;
    w.mode = html::mode_of(end);
    w.element = html::element_of(end);
    return w;
}

// The attributes of the tag after the caret, up to its end (a short way at most). When the
// caret is inside a name, the rest of that name is not one.
QStringList attributes_after(QStringView rest, html::State state, bool in_name) {
    QStringList out;
    html::scan_pieces(
        rest.first(std::min<qsizetype>(rest.size(), 4096)), state, [&](const html::Piece& p) {
            const QStringView text = rest.sliced(p.from, p.to - p.from);
            if (p.kind == int(html::Kind::Tag) && (text[0] == u'>' || text[0] == u'<')) {
                // The tag ends here, or a new "<" begins before it was closed; attributes beyond
                // belong to another tag.
                return false;
            }
            // With the caret between "hr" and "ef", the rest begins with "ef" at offset 0, the
            // tail of the name being typed, and that piece is skipped.
            if (p.kind == int(html::Kind::Attribute) && text != u"=" && (p.from > 0 || !in_name)) {
                out << (text.endsWith(u'=') ? text.chopped(1) : text).toString().toLower();
            }
            return true;
        });
    return out;
}

bool all_capitals(QStringView s) {
    int letters = 0;
    for (const QChar c : s) {
        if (c.isLetter()) {
            if (!c.isUpper()) {
                return false;
            }
            ++letters;
        }
    }
    // One capital does not settle it: "T" may begin "Table" as well as "TABLE".
    return letters >= 2;
}

// Every reference once, with its ";"; built at the first call.
const std::vector<Item>& reference_items() {
    static const std::vector<Item> items = [] {
        std::vector<Item> out;
        for (const CharacterReference& r : character_references()) {
            const QLatin1StringView name(r.name);
            if (name.endsWith(u';')) {
                out.push_back(item(name, name, 0, QString::fromUtf16(r.text)));
            }
        }
        return out;
    }();
    return items;
}

void element_items(Completion& c, const QString& before) {
    for (const ElementInfo& e : elements()) {
        const QString name = QLatin1StringView(e.name);
        c.items.push_back(item(name, before + in_case_of(name, c.typed)));
    }
}

void end_tag_items(Completion& c, const Stretch& s, qsizetype lt) {
    const OpenElements open = open_elements_at(s, lt);
    QSet<QString> seen;
    // From the innermost element outwards, so the end tag due next heads the list. Nested elements
    // of one name give a single item.
    for (auto it = open.open.rbegin(); it != open.open.rend(); ++it) {
        const QStringView written = open.tags[std::size_t(*it)].tag.name(s);
        const QString label = written.toString().toLower();
        if (seen.contains(label)) {
            continue;
        }
        seen.insert(label);
        // The start tag's own spelling is used while it agrees with what is typed: for an open
        // "Td", "T" gives "Td>", but "t" gives "td>".
        const QString name = c.typed.isEmpty() || written.startsWith(c.typed)
                                 ? written.toString()
                                 : in_case_of(label, c.typed);
        c.items.push_back(item(label, name + u'>'));
    }
    // The other elements follow, for an end tag whose element is not known to be open. Void
    // elements take no end tag.
    for (const ElementInfo& e : elements()) {
        const QString name = QLatin1StringView(e.name);
        if (!(e.flags & kVoid) && !seen.contains(name)) {
            c.items.push_back(item(name, in_case_of(name, c.typed) + u'>'));
        }
    }
}

}  // namespace

// word is expected in lower case: "table" becomes "TABLE" for the model "TA" and "Table" for "T"
// or "Ta", and stays as it is for "ta" or a model without letters.
QString in_case_of(const QString& word, QStringView model) {
    const auto first =
        std::find_if(model.begin(), model.end(), [](QChar c) { return c.isLetter(); });
    if (first == model.end() || word.isEmpty()) {
        return word;
    }
    if (all_capitals(model)) {
        return word.toUpper();
    }
    if (first->isUpper()) {
        return word.left(1).toUpper() + word.mid(1);
    }
    return word;
}

Completion completion_at(const Stretch& s, qsizetype caret) {
    Completion c;
    if (caret < s.offset || caret > s.end()) {
        return c;
    }
    // Cut at the caret, so that no piece reaches beyond it and the last one can be compared with
    // the caret's place.
    const QStringView cut = s.text.first(caret - s.offset);
    const Where w = where(cut, s.state);
    // Must run before the element and end tag lists are built, as these take their letter case
    // from c.typed. The argument is an offset in the cut text, while c.from counts on the scale of
    // s.offset.
    const auto at_caret = [&](qsizetype from) {
        c.from = s.offset + from;
        c.typed = cut.sliced(from).toString();
    };

    // After "&" and the letters of a name, in text or a value.
    qsizetype amp = cut.size();
    while (amp > 0 && cut.size() - amp < 32 && is_word(cut[amp - 1])) {
        --amp;
    }
    // Of the raw text elements, textarea and title still take references; in script and style "&"
    // is an ordinary character.
    const bool referable =
        w.mode == Mode::Text || w.mode == Mode::DoubleQuoted || w.mode == Mode::SingleQuoted ||
        (w.mode == Mode::RawText &&
         (w.element == html::Element::Textarea || w.element == html::Element::Title));
    // Tested before the other places, because text and quoted values have lists of their own
    // below. "&am" gives amp = 1 and the typed part "am"; a run of more than 32 letters and digits
    // stops short of its "&" and fails here.
    if (amp > 0 && cut[amp - 1] == u'&' && referable) {
        c.place = Place::CharacterReference;
        at_caret(amp);
        c.items = reference_items();
        return c;
    }

    if (w.mode == Mode::Text) {
        // With no name after it, "<" or "</" is still text to the scanner, so both are recognised
        // by their characters.
        if (cut.endsWith(u"</")) {
            c.place = Place::EndTagName;
            at_caret(cut.size());
            end_tag_items(c, s, caret - 2);
        } else if (cut.endsWith(u'<')) {
            c.place = Place::ElementName;
            at_caret(cut.size());
            element_items(c, QString());
        } else {
            c.place = Place::Text;
            at_caret(cut.size());
            // No "<" has been typed yet, so it becomes part of the insertion.
            element_items(c, QStringLiteral("<"));
        }
        return c;
    }
    // Outside a tag, as in a comment or script, the list stays empty. So it does in a tag that
    // opened before the stretch, whose name is not known.
    if (!w.in_tag || !w.any) {
        return c;
    }
    const QString element = cut.sliced(w.name_from, w.name_to - w.name_from).toString().toLower();
    const bool at_end = w.last.to == cut.size();
    const QStringView last = cut.sliced(w.last.from, w.last.to - w.last.from);
    if ((w.mode == Mode::Tag || w.mode == Mode::AfterName) && at_end &&
        w.last.kind == int(html::Kind::Tag) && last[0] == u'<') {
        // The element's name itself.
        c.place = w.closing ? Place::EndTagName : Place::ElementName;
        at_caret(w.name_from);
        if (w.closing) {
            // Back over "</" to its "<": with the stretch at 100 and the name at 7 in the cut
            // text, the end tag starts at 105.
            end_tag_items(c, s, s.offset + w.name_from - 2);
        } else {
            element_items(c, QString());
        }
        return c;
    }
    // Past its name, an end tag has nothing to complete.
    if (w.closing) {
        return c;
    }
    c.element = element;
    // Either a name is being typed, or a blank stands before the caret and a new name can begin.
    // After "=" a value is due, so such a piece is excluded.
    if ((w.mode == Mode::Tag || w.mode == Mode::AfterName) && at_end &&
        ((w.last.kind == int(html::Kind::Attribute) && !last.endsWith(u'=')) ||
         (w.last.kind == html::kPlainPiece && is_blank(last.back())))) {
        c.place = Place::AttributeName;
        at_caret(w.last.kind == html::kPlainPiece ? cut.size() : w.last.from);
        const QStringView tag_name = cut.sliced(w.name_from, w.name_to - w.name_from);
        // Typed letters set the letter case; without them an all-capitals tag name does, so
        // "<TABLE " gives capitals and "<Table " small letters.
        const QStringView model = has_letters(c.typed)     ? QStringView(c.typed)
                                  : all_capitals(tag_name) ? tag_name
                                                           : QStringView();
        QStringList present = w.present;
        const bool in_name = w.last.kind == int(html::Kind::Attribute);
        if (in_name) {
            // Left in, a name typed in full would strike itself off the list.
            present.removeLast();  // the one being typed
        }
        present += attributes_after(s.text.sliced(cut.size()), w.state, in_name);
        for (const QString& a : attributes_of(element)) {
            if (!present.contains(a)) {
                // The 1 counts back over the closing quote, so that the value can be typed next.
                c.items.push_back(item(a, in_case_of(a, model) + QStringLiteral("=\"\""), 1));
            }
        }
        return c;
    }
    if ((w.mode == Mode::DoubleQuoted || w.mode == Mode::SingleQuoted) && w.value_from >= 0) {
        bool tokens = false;
        const QStringList values = attribute_values(element, w.attribute, &tokens);
        if (values.isEmpty()) {
            return c;
        }
        qsizetype from = w.value_from;
        if (tokens) {
            // A value made of several words is completed word by word: in "nofollow no" the search
            // back from the caret stops after the blank, and the typed part is "no". Without a
            // blank the whole value counts.
            for (qsizetype i = cut.size(); i > w.value_from; --i) {
                if (is_blank(cut[i - 1])) {
                    from = i;
                    break;
                }
            }
        }
        c.place = Place::AttributeValue;
        c.attribute = w.attribute;
        at_caret(from);
        for (const QString& v : values) {
            c.items.push_back(item(v, v));
        }
    }
    return c;
}

bool opens_list(const Completion& c, QChar typed) {
    // Once part of a word stands before the caret, a further character does not open the list.
    if (!c.typed.isEmpty()) {
        return false;
    }
    switch (c.place) {
        case Place::ElementName:
            return typed == u'<';
        case Place::AttributeName:
            return is_blank(typed);
        case Place::AttributeValue:
            return typed == u'"' || typed == u'\'';
        case Place::CharacterReference:
            return typed == u'&';
        default:
            return false;
    }
}

std::vector<Item> narrowed(const std::vector<Item>& items, QStringView typed) {
    std::vector<Item> out;
    // Two passes put labels that match in letter case first, each keeping the order of items: for
    // "a", "aacute;" comes before "AElig;", although the table has them the other way round. With
    // nothing typed, the first pass takes every item.
    for (const Item& i : items) {
        if (i.label.startsWith(typed)) {
            out.push_back(i);
        }
    }
    for (const Item& i : items) {
        if (!i.label.startsWith(typed) && i.label.startsWith(typed, Qt::CaseInsensitive)) {
            out.push_back(i);
        }
    }
    return out;
}

}  // namespace kalvane::markup
