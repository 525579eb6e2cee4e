/*
 * Answers questions about HTML from constant tables: which elements exist, how each one behaves,
 * which attributes it takes and which values an attribute accepts. Lists are kept as single
 * strings of words separated by blanks; words() splits one when a caller wants the list, and
 * lists() searches one in place. The flag and attribute queries go through element_info(), while
 * attribute_values() scans kValues by itself. Two orders carry meaning: kElements must stay sorted
 * by name for the binary search, and the first fitting row of kValues wins. Nothing here changes
 * at run time, so the lookups can be called in any order.
 */
#include "markup/html_tables.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kalvane::markup {
namespace {

// The elements of the living standard's index, with the older ones that the palettes insert
// (center, font, marquee, frameset, bgsound, ...) or that old pages hold. Attributes include
// the presentational ones of older HTML that hand-written pages still use (bgcolor, align,
// width, ...). Sorted by name.
// clang-format off
constexpr ElementInfo kElements[] = {
    {"a", "charset coords download href hreflang name ping referrerpolicy rel rev shape target type", kFormatting},
    {"abbr", "", 0},
    {"acronym", "", kLegacy},
    {"address", "", kSpecial | kClosesP},
    {"applet", "align alt archive code codebase height hspace name object vspace width", kLegacy | kSpecial | kScope},
    {"area", "alt coords download href nohref ping referrerpolicy rel shape target", kVoid | kSpecial},
    {"article", "", kSpecial | kClosesP},
    {"aside", "", kSpecial | kClosesP},
    {"audio", "autoplay controls crossorigin loop muted preload src", 0},
    {"b", "", kFormatting},
    {"base", "href target", kVoid | kSpecial},
    {"basefont", "color face size", kVoid | kLegacy | kSpecial},
    {"bdi", "", 0},
    {"bdo", "", 0},
    {"bgsound", "balance loop src volume", kVoid | kLegacy | kSpecial},
    {"big", "", kLegacy | kFormatting},
    {"blink", "", kLegacy},
    {"blockquote", "cite", kSpecial | kClosesP},
    {"body", "alink background bgcolor link onafterprint onbeforeprint onbeforeunload onhashchange onlanguagechange onmessage onmessageerror onoffline ononline onpagehide onpageshow onpopstate onrejectionhandled onstorage onunhandledrejection onunload text vlink", kSpecial | kOptionalEnd},
    {"br", "clear", kVoid | kSpecial},
    {"button", "disabled form formaction formenctype formmethod formnovalidate formtarget name popovertarget popovertargetaction type value", kSpecial},
    {"canvas", "height width", 0},
    {"caption", "align", kSpecial | kOptionalEnd | kScope | kTableRole},
    {"center", "", kLegacy | kSpecial | kClosesP},
    {"cite", "", 0},
    {"code", "", kFormatting},
    {"col", "align span valign width", kVoid | kSpecial | kTableRole},
    {"colgroup", "align span valign width", kSpecial | kOptionalEnd | kTableRole},
    {"data", "value", 0},
    {"datalist", "", 0},
    {"dd", "", kSpecial | kOptionalEnd | kClosesP},
    {"del", "cite datetime", 0},
    {"details", "name open", kSpecial | kClosesP},
    {"dfn", "", 0},
    {"dialog", "open", kSpecial | kClosesP},
    {"dir", "compact", kLegacy | kSpecial | kClosesP},
    {"div", "align", kSpecial | kClosesP},
    {"dl", "compact", kSpecial | kClosesP},
    {"dt", "", kSpecial | kOptionalEnd | kClosesP},
    {"em", "", kFormatting},
    {"embed", "height src type width", kVoid | kSpecial},
    {"fieldset", "disabled form name", kSpecial | kClosesP},
    {"figcaption", "", kSpecial | kClosesP},
    {"figure", "", kSpecial | kClosesP},
    {"font", "color face size", kLegacy | kFormatting},
    {"footer", "", kSpecial | kClosesP},
    {"form", "accept-charset action autocomplete enctype method name novalidate rel target", kSpecial | kClosesP},
    {"frame", "frameborder longdesc marginheight marginwidth name noresize scrolling src", kVoid | kLegacy | kSpecial},
    {"frameset", "border cols frameborder framespacing onload onunload rows", kLegacy | kSpecial},
    {"h1", "align", kSpecial | kClosesP | kHeading},
    {"h2", "align", kSpecial | kClosesP | kHeading},
    {"h3", "align", kSpecial | kClosesP | kHeading},
    {"h4", "align", kSpecial | kClosesP | kHeading},
    {"h5", "align", kSpecial | kClosesP | kHeading},
    {"h6", "align", kSpecial | kClosesP | kHeading},
    {"head", "profile", kSpecial | kOptionalEnd},
    {"header", "", kSpecial | kClosesP},
    {"hgroup", "", kSpecial | kClosesP},
    {"hr", "align color noshade size width", kVoid | kSpecial | kClosesP},
    {"html", "manifest version", kSpecial | kOptionalEnd | kScope},
    {"i", "", kFormatting},
    {"iframe", "align allow allowfullscreen frameborder height loading longdesc marginheight marginwidth name referrerpolicy sandbox scrolling src srcdoc width", kSpecial},
    {"image", "align alt border height src width", kVoid | kLegacy},
    {"img", "align alt border crossorigin decoding fetchpriority height hspace ismap loading longdesc lowsrc name referrerpolicy sizes src srcset usemap vspace width", kVoid | kSpecial},
    {"input", "accept align alt autocomplete checked dirname disabled form formaction formenctype formmethod formnovalidate formtarget height list max maxlength min minlength multiple name pattern placeholder popovertarget popovertargetaction readonly required size src step type value width", kVoid | kSpecial},
    {"ins", "cite datetime", 0},
    {"isindex", "action prompt", kVoid | kLegacy | kSpecial},
    {"kbd", "", 0},
    {"keygen", "challenge disabled form keytype name", kVoid | kLegacy | kSpecial},
    {"label", "for form", 0},
    {"legend", "align", 0},
    {"li", "type value", kSpecial | kOptionalEnd | kClosesP},
    {"link", "as blocking color crossorigin disabled fetchpriority href hreflang imagesizes imagesrcset integrity media referrerpolicy rel sizes type", kVoid | kSpecial},
    {"listing", "", kLegacy | kSpecial | kClosesP},
    {"main", "", kSpecial | kClosesP},
    {"map", "name", 0},
    {"mark", "", 0},
    {"marquee", "behavior bgcolor direction height hspace loop scrollamount scrolldelay truespeed vspace width", kLegacy | kSpecial | kScope},
    {"math", "display", 0},
    {"menu", "", kSpecial | kClosesP},
    {"meta", "charset content http-equiv media name", kVoid | kSpecial},
    {"meter", "high low max min optimum value", 0},
    {"multicol", "cols gutter width", kLegacy},
    {"nav", "", kSpecial | kClosesP},
    {"nextid", "n", kVoid | kLegacy},
    {"nobr", "", kLegacy | kFormatting},
    {"noembed", "", kLegacy | kSpecial},
    {"noframes", "", kLegacy | kSpecial},
    {"noscript", "", kSpecial},
    {"object", "align archive border classid codebase codetype data declare form height hspace name standby type usemap vspace width", kSpecial | kScope},
    {"ol", "compact reversed start type", kSpecial | kClosesP},
    {"optgroup", "disabled label", kOptionalEnd},
    {"option", "disabled label selected value", kOptionalEnd},
    {"output", "for form name", 0},
    {"p", "align", kSpecial | kOptionalEnd | kClosesP},
    {"param", "name type value valuetype", kVoid | kLegacy | kSpecial},
    {"picture", "", 0},
    {"plaintext", "", kLegacy | kSpecial | kClosesP},
    {"pre", "width", kSpecial | kClosesP},
    {"progress", "max value", 0},
    {"q", "cite", 0},
    {"rb", "", kLegacy | kOptionalEnd},
    {"rp", "", kOptionalEnd},
    {"rt", "", kOptionalEnd},
    {"rtc", "", kLegacy | kOptionalEnd},
    {"ruby", "", 0},
    {"s", "", kFormatting},
    {"samp", "", 0},
    {"script", "async blocking charset crossorigin defer fetchpriority integrity language nomodule referrerpolicy src type", kSpecial | kRawText},
    {"search", "", kSpecial | kClosesP},
    {"section", "", kSpecial | kClosesP},
    {"select", "autocomplete disabled form multiple name required size", kSpecial},
    {"slot", "name", 0},
    {"small", "", kFormatting},
    {"source", "height media sizes src srcset type width", kVoid | kSpecial},
    {"spacer", "align height size type width", kVoid | kLegacy},
    {"span", "", 0},
    {"strike", "", kLegacy | kFormatting},
    {"strong", "", kFormatting},
    {"style", "blocking media type", kSpecial | kRawText},
    {"sub", "", 0},
    {"summary", "", kSpecial | kClosesP},
    {"sup", "", 0},
    {"svg", "height preserveAspectRatio viewBox width xmlns", 0},
    {"table", "align bgcolor border cellpadding cellspacing frame rules summary width", kSpecial | kScope | kClosesP},
    {"tbody", "align valign", kSpecial | kOptionalEnd | kTableRole},
    {"td", "abbr align axis bgcolor colspan headers height nowrap rowspan scope valign width", kSpecial | kOptionalEnd | kScope | kTableRole},
    {"template", "shadowrootclonable shadowrootdelegatesfocus shadowrootmode", kSpecial | kScope},
    {"textarea", "autocomplete cols dirname disabled form maxlength minlength name placeholder readonly required rows wrap", kSpecial | kRawText},
    {"tfoot", "align valign", kSpecial | kOptionalEnd | kTableRole},
    {"th", "abbr align axis bgcolor colspan headers height nowrap rowspan scope valign width", kSpecial | kOptionalEnd | kScope | kTableRole},
    {"thead", "align valign", kSpecial | kOptionalEnd | kTableRole},
    {"time", "datetime", 0},
    {"title", "", kSpecial | kRawText},
    {"tr", "align bgcolor valign", kSpecial | kOptionalEnd | kTableRole},
    {"track", "default kind label src srclang", kVoid | kSpecial},
    {"tt", "", kLegacy | kFormatting},
    {"u", "", kFormatting},
    {"ul", "compact type", kSpecial | kClosesP},
    {"var", "", 0},
    {"video", "autoplay controls crossorigin height loop muted playsinline poster preload src width", 0},
    {"wbr", "", kVoid | kSpecial},
    {"xmp", "", kLegacy | kSpecial | kClosesP},
};
// clang-format on

constexpr const char* kGlobal =
    "accesskey autocapitalize autofocus class contenteditable dir draggable enterkeyhint hidden "
    "id inert inputmode is itemid itemprop itemref itemscope itemtype lang nonce popover slot "
    "spellcheck style tabindex title translate";

// The pieces of such a literal are joined with nothing between them, so each piece but the last
// must end in a blank. Without it, "oncanplay" and "oncanplaythrough" at the first break would run
// together into one name that is no attribute. Handlers such as onbeforeunload and onhashchange
// are left out because they stand in the entry of body, and so are not offered on every element.
constexpr const char* kEventHandlers =
    "onabort onauxclick onbeforeinput onbeforematch onbeforetoggle onblur oncancel oncanplay "
    "oncanplaythrough onchange onclick onclose oncontextlost oncontextmenu oncontextrestored "
    "oncopy oncuechange oncut ondblclick ondrag ondragend ondragenter ondragleave ondragover "
    "ondragstart ondrop ondurationchange onemptied onended onerror onfocus onformdata oninput "
    "oninvalid onkeydown onkeypress onkeyup onload onloadeddata onloadedmetadata onloadstart "
    "onmousedown onmouseenter onmouseleave onmousemove onmouseout onmouseover onmouseup onpaste "
    "onpause onplay onplaying onprogress onratechange onreset onresize onscroll onscrollend "
    "onsecuritypolicyviolation onseeked onseeking onselect onslotchange onstalled onsubmit "
    "onsuspend ontimeupdate ontoggle onvolumechange onwaiting onwheel";

// One row of kValues: the values offered for one attribute on some elements. A row fits when the
// attribute matches and the element is either named in it or covered by "*". The same attribute
// may have several rows, as type has for input, button, ol and others, each with its own values.
struct ValueSet {
    const char* elements;  // the elements it holds for, separated by blanks; "*": any other
    // A single name, compared as a whole without regard to letter case; unlike the elements field
    // it cannot hold a list. That is why target and formtarget need a row each even though they
    // share their values.
    const char* attribute;
    // Handed out in the order written here, which is therefore the order of the offer and not an
    // alphabetical one: "get" comes before "post" for a form's method.
    const char* values;
    // True when the attribute's value may hold several of the words at once, as in rel="noopener
    // noreferrer"; false when it takes a single one, as method does.
    bool tokens;
};

// Shared by the rows for target and formtarget, so that a change here reaches both.
constexpr const char* kTargets = "_blank _self _parent _top";
// One list serves a, area, form and link alike, so a word added here is offered on all four.
constexpr const char* kRel =
    "alternate author bookmark canonical dns-prefetch external help icon license manifest "
    "modulepreload next nofollow noopener noreferrer opener pingback preconnect prefetch "
    "preload prev privacy-policy search stylesheet tag terms-of-service";
// Shared by enctype on a form and formenctype on a button or input, which overrides the form's
// choice and so takes the same values.
constexpr const char* kEnctypes =
    "application/x-www-form-urlencoded multipart/form-data text/plain";
// For the fields only: input, select and textarea. A form has a row of its own with just "on off",
// so the names of field contents are not offered there.
constexpr const char* kAutocomplete =
    "on off name honorific-prefix given-name additional-name family-name honorific-suffix "
    "nickname email username new-password current-password one-time-code organization-title "
    "organization street-address address-line1 address-line2 address-line3 address-level1 "
    "address-level2 country country-name postal-code cc-name cc-number cc-exp cc-csc "
    "transaction-currency transaction-amount language bday sex tel tel-national url photo";
// For input only; the type attribute of button, ol, ul, li, script and style has separate rows in
// kValues. The common "text" stands first because the order is kept in the result.
constexpr const char* kInputTypes =
    "text button checkbox color date datetime-local email file hidden image month number "
    "password radio range reset search submit tel time url week";

// An element's own entry comes before "*".
constexpr ValueSet kValues[] = {
    {"a area base form", "target", kTargets, false},
    {"button input", "formtarget", kTargets, false},
    {"a area form link", "rel", kRel, true},
    {"form", "method", "get post dialog", false},
    {"button input", "formmethod", "get post dialog", false},
    {"form", "enctype", kEnctypes, false},
    {"button input", "formenctype", kEnctypes, false},
    {"form", "autocomplete", "on off", false},
    {"input select textarea", "autocomplete", kAutocomplete, true},
    {"input", "type", kInputTypes, false},
    {"button", "type", "submit reset button", false},
    {"ol", "type", "1 a A i I", false},
    {"ul", "type", "disc circle square", false},
    {"li", "type", "1 a A i I disc circle square", false},
    {"script", "type", "module importmap text/javascript", false},
    {"script", "language", "JavaScript", false},
    {"style", "type", "text/css", false},
    {"link", "as", "audio document embed fetch font image object script style track video worker",
     false},
    {"audio video", "preload", "none metadata auto", false},
    {"img", "decoding", "sync async auto", false},
    {"textarea", "wrap", "soft hard", false},
    {"a area", "shape", "rect circle poly default", false},
    {"th td", "scope", "row col rowgroup colgroup", false},
    {"track", "kind", "subtitles captions descriptions chapters metadata", false},
    {"iframe", "sandbox",
     "allow-downloads allow-forms allow-modals allow-orientation-lock allow-pointer-lock "
     "allow-popups allow-popups-to-escape-sandbox allow-presentation allow-same-origin "
     "allow-scripts allow-top-navigation allow-top-navigation-by-user-activation "
     "allow-top-navigation-to-custom-protocols",
     true},
    {"meta", "http-equiv",
     "content-type default-style refresh x-ua-compatible content-security-policy", false},
    {"meta", "name",
     "application-name author color-scheme description generator keywords referrer robots "
     "theme-color viewport",
     false},
    {"meta script", "charset", "utf-8", false},
    {"template", "shadowrootmode", "open closed", false},
    {"button input", "popovertargetaction", "toggle show hide", false},
    {"marquee", "behavior", "scroll slide alternate", false},
    {"marquee", "direction", "left right up down", false},
    {"frame iframe", "scrolling", "yes no auto", false},
    {"br", "clear", "left right all none", false},
    {"table", "frame", "void above below hsides lhs rhs vsides box border", false},
    {"table", "rules", "none groups rows cols all", false},
    {"img applet iframe object", "align", "top middle bottom left right", false},
    {"caption", "align", "top bottom left right", false},
    {"*", "align", "left center right justify", false},
    {"*", "valign", "top middle bottom baseline", false},
    {"*", "dir", "ltr rtl auto", false},
    {"*", "crossorigin", "anonymous use-credentials", false},
    {"*", "referrerpolicy",
     "no-referrer no-referrer-when-downgrade origin origin-when-cross-origin same-origin "
     "strict-origin strict-origin-when-cross-origin unsafe-url",
     false},
    {"*", "loading", "lazy eager", false},
    {"*", "fetchpriority", "high low auto", false},
    {"*", "contenteditable", "true false plaintext-only", false},
    {"*", "draggable", "true false", false},
    {"*", "spellcheck", "true false", false},
    {"*", "translate", "yes no", false},
    {"*", "hidden", "hidden until-found", false},
    {"*", "autocapitalize", "none off sentences on words characters", false},
    {"*", "inputmode", "none text tel url email numeric decimal search", false},
    {"*", "enterkeyhint", "enter done go next previous search send", false},
    {"*", "popover", "auto manual", false},
};

// Splits a table string into new strings, keeping their order and letter case, so that viewBox
// stays as written. Skipping empty parts matters for the many elements with "" as their
// attributes: they give an empty list, where a plain split would give a list holding one empty
// string.
QStringList words(const char* list) {
    return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
}

// Whether word is one of the blank-separated words of list, letter case ignored. It compares whole
// words and not substrings: in "a area base form", "area" is found but "are" is not. It works on
// views of the list, so the scan of kValues builds no strings for the rows it passes over.
bool lists(const char* list, QStringView word) {
    const QLatin1StringView all(list);
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype to = all.indexOf(u' ', from);
        // No blank is left after the last word, so that word runs to the end of the string. For
        // "th td" and the word TD, the first round compares "th" (0 to 2); the second starts at 3,
        // finds no blank, takes 5 as the end and matches "td".
        if (to < 0) {
            to = all.size();
        }
        if (all.sliced(from, to - from).compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
        // Steps over the blank. After the last word this gives one more than the size, which ends
        // the loop.
        from = to + 1;
    }
    return false;
}

}  // namespace

// A view of the static table itself, not a copy, so it stays valid for the whole run of the
// program.
std::span<const ElementInfo> elements() {
    return kElements;
}

// Folds the name into a small buffer on the stack, then finds it by binary search, without
// allocating memory. The result points into kElements, so there is exactly one address for each
// known element and callers may compare pointers instead of names, as Pairer::same() in
// pairing.cpp does. Null means an empty or unknown name.
const ElementInfo* element_info(QStringView name) {
    // The names are short and in lower case; a name is compared with its ASCII capitals
    // folded, as HTML compares tag names.
    char folded[16];
    // At most 15 characters fit beside the closing zero. The longest names in the table, such as
    // blockquote and figcaption, have 10, so a longer name cannot be a known element. An element
    // added with 16 or more characters would never be found unless the buffer grew too.
    if (name.isEmpty() || name.size() >= qsizetype(sizeof folded)) {
        return nullptr;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // The table holds only ASCII, so any other character rules out a match, and the narrowing
        // to char below loses nothing. A zero must be refused as well: strcmp would stop at it and
        // take "b", zero, "x" for the element b.
        if (c >= 0x80 || c == 0) {
            return nullptr;
        }
        // Capitals lie 32 below their small letters in ASCII: T is 84 and becomes 116, which is t.
        // Digits and hyphens pass unchanged, so H1 becomes h1.
        folded[i] = c >= u'A' && c <= u'Z' ? char(c + 32) : char(c);
    }
    // In bounds because the size is at most 15 here; strcmp needs the zero.
    folded[name.size()] = 0;
    // Needs kElements in the byte order of strcmp, in which digits come before letters: h1 to h6
    // stand before head. An entry put in the wrong place could make itself or others impossible to
    // find.
    const auto it = std::lower_bound(
        std::begin(kElements), std::end(kElements), folded,
        [](const ElementInfo& e, const char* n) { return std::strcmp(e.name, n) < 0; });
    // The search gives the first entry not less than the name, which need not be equal to it. For
    // "td" that is td itself; for "tc" it is also td, which this test turns down; for "zzz" it is
    // the end of the table, which must not be read.
    if (it != std::end(kElements) && std::strcmp(it->name, folded) == 0) {
        return it;
    }
    return nullptr;
}

// An unknown or custom element has no flags, so the answer for it is false whatever the flag, and
// callers need no null check of their own.
bool has_flag(QStringView element, ElementFlag flag) {
    const ElementInfo* info = element_info(element);
    return info != nullptr && (info->flags & flag) != 0;
}

// Built anew on each call, so the caller owns the list and may change it.
QStringList global_attributes() {
    QStringList out = words(kGlobal) + words(kEventHandlers);
    // Each of the two lists comes in its own order, and joining them only puts one after the
    // other. Sorting places the handlers among the rest: onabort to onwheel end up between nonce
    // and popover.
    out.sort();
    return out;
}

// An unknown element still gets the global attributes, since it is only its own part that is
// empty.
QStringList attributes_of(QStringView element) {
    const ElementInfo* info = element_info(element);
    QStringList out = info != nullptr ? words(info->attributes) : QStringList();
    // The element's own attributes stay in front, so the result is sorted within each part but not
    // as a whole: for td, width is followed by accesskey. A binary search over the full list would
    // not work.
    out += global_attributes();
    return out;
}

// Takes the first row of kValues that fits, which is why a row naming elements has to stand above
// the "*" row for the same attribute. For align, img gets "top middle bottom left right" and
// caption its own four values, while td passes both rows and reaches "left center right justify".
// Below them, the "*" row would be taken for img too.
QStringList attribute_values(QStringView element, QStringView attribute, bool* tokens) {
    for (const ValueSet& set : kValues) {
        // A "*" row fits whatever the element is, even an unknown one, and does not check that the
        // element lists the attribute. Callers wanting to know whether it belongs there must ask
        // attributes_of().
        const bool any = set.elements[0] == '*';
        if (QLatin1StringView(set.attribute).compare(attribute, Qt::CaseInsensitive) == 0 &&
            (any || lists(set.elements, element))) {
            // Written on both ways out, here and after the loop, so the caller's variable needs no
            // starting value and keeps none from an earlier call.
            if (tokens != nullptr) {
                *tokens = set.tokens;
            }
            return words(set.values);
        }
    }
    if (tokens != nullptr) {
        *tokens = false;
    }
    // No row has an empty list of values, so an empty result always means that no known set
    // applies, as for href.
    return {};
}

}  // namespace kalvane::markup
