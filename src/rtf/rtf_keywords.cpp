/*
 * Builds one lookup table from control word to action on the first call of keywords() and hands
 * out that same table from then on. Three lists feed it in turn: words that open a skipped
 * destination, words with an action of their own, and words that stand for a single character. The
 * reader looks a word up here and branches on the Kw it finds; a word the table lacks is ignored,
 * and its group is skipped if \* came before it. The keys are views of string literals, so the
 * table owns no text.
 */
#include "rtf/rtf_keywords.h"

namespace kalvane::rtf_words {

const std::unordered_map<std::string_view, KwInfo>& keywords() {
    // A function-local static is initialised once, and a concurrent first call waits until the
    // table is complete. The map is never deleted, which keeps references to it valid even while
    // other statics are being destroyed at exit.
    static const auto* table = [] {
        auto* t = new std::unordered_map<std::string_view, KwInfo>;
        // Destinations whose text is not document text. They have to be listed even though many
        // are usually written after \*: a word that comes without \* and is not found here is
        // ignored, and the text of its group would then land in the document.
        for (std::string_view w :
             {"info",        "stylesheet", "pict",         "object",
              "header",      "headerl",    "headerr",      "headerf",
              "footer",      "footerl",    "footerr",      "footerf",
              "footnote",    "annotation", "atnid",        "atnauthor",
              "atndate",     "atnicn",     "atnparent",    "atnref",
              "atntime",     "atrfend",    "atrfstart",    "author",
              "buptim",      "category",   "comment",      "company",
              "creatim",     "doccomm",    "keywords",     "manager",
              "nextfile",    "operator",   "printim",      "revtim",
              "subject",     "title",      "hlinkbase",    "template",
              "pntxta",      "xe",         "tc",           "txe",
              "rxe",         "pn",         "pntxtb",       "xmlopen",
              "nonshppict",  "do",         "listtable",    "listoverridetable",
              "revtbl",      "rsidtbl",    "filetbl",      "colorschememapping",
              "themedata",   "datastore",  "latentstyles", "xmlnstbl",
              "ftnsep",      "ftnsepc",    "ftncn",        "aftnsep",
              "aftnsepc",    "aftncn",     "private",      "pgdsctbl",
              "bkmkstart",   "bkmkend",    "generator",    "userprops",
              "docvar",      "objdata",    "picprop",      "shpinst",
              "shptxt",      "background", "protusertbl",  "wgrffmtfilter",
              "fldtype",     "blipuid",    "password",     "passwordhash",
              "mmathPr",     "oldcprops",  "oldpprops",    "oldtprops",
              "oldsprops",   "sp",         "sn",           "sv",
              "pgp",         "ud",         "mmath",        "fchars",
              "lchars",      "pnseclvl",   "listpicture",  "ebcstart",
              "ebcend",      "formfield",  "datafield",    "htmltag",
              "nonesttables"}) {
            // emplace keeps the entry that is already there, so a word repeated in one of the
            // later lists would still mean kSkipDest.
            t->emplace(w, KwInfo{Kw::kSkipDest});
        }
        // Several words may share one Kw: the underline styles all become the same underline, and
        // \li and \lin set the same indent, so the one that comes last in the text counts.
        // Matching is exact, case included, so uldb needs a row of its own beside ul.
        const std::pair<std::string_view, Kw> words[] = {
            {"fonttbl", Kw::kFontTable},
            {"colortbl", Kw::kColorTable},
            {"ansi", Kw::kAnsi},
            {"mac", Kw::kMac},
            {"pc", Kw::kPc},
            {"pca", Kw::kPca},
            {"ansicpg", Kw::kAnsiCpg},
            {"deff", Kw::kDeff},
            {"uc", Kw::kUc},
            {"u", Kw::kU},
            {"plain", Kw::kPlain},
            {"b", Kw::kBold},
            {"i", Kw::kItalic},
            {"ul", Kw::kUnderline},
            {"uld", Kw::kUnderline},
            {"uldash", Kw::kUnderline},
            {"uldashd", Kw::kUnderline},
            {"uldashdd", Kw::kUnderline},
            {"uldb", Kw::kUnderline},
            {"ulhwave", Kw::kUnderline},
            {"ulldash", Kw::kUnderline},
            {"ulth", Kw::kUnderline},
            {"ulthd", Kw::kUnderline},
            {"ulthdash", Kw::kUnderline},
            {"ulthdashd", Kw::kUnderline},
            {"ulthdashdd", Kw::kUnderline},
            {"ulthldash", Kw::kUnderline},
            {"ululdbwave", Kw::kUnderline},
            {"ulw", Kw::kUnderline},
            {"ulwave", Kw::kUnderline},
            {"ulnone", Kw::kUnderlineNone},
            {"strike", Kw::kStrike},
            {"striked", Kw::kStrike},
            {"f", Kw::kFont},
            {"fs", Kw::kFontSize},
            {"cf", Kw::kColor},
            {"v", Kw::kHidden},
            {"pard", Kw::kPard},
            {"ql", Kw::kAlignLeft},
            {"qr", Kw::kAlignRight},
            {"qc", Kw::kAlignCenter},
            {"qj", Kw::kAlignJustify},
            {"qd", Kw::kAlignJustify},
            {"li", Kw::kLeftIndent},
            {"lin", Kw::kLeftIndent},
            {"ri", Kw::kRightIndent},
            {"rin", Kw::kRightIndent},
            {"fi", Kw::kFirstIndent},
            {"intbl", Kw::kInTable},
            {"itap", Kw::kItap},
            {"fcharset", Kw::kCharset},
            {"cpg", Kw::kCpg},
            {"red", Kw::kRed},
            {"green", Kw::kGreen},
            {"blue", Kw::kBlue},
            {"par", Kw::kPar},
            {"line", Kw::kBreak},
            {"page", Kw::kBreak},
            {"sect", Kw::kBreak},
            {"column", Kw::kBreak},
            {"cell", Kw::kCell},
            {"nestcell", Kw::kCell},
            {"row", Kw::kRow},
            {"bin", Kw::kBin},
            // The number or bullet of a list item as the writer showed it, for readers that
            // know no lists: the older and the newer form, which some writers give both.
            {"listtext", Kw::kListText},
            {"pntext", Kw::kListText},
            {"field", Kw::kField},
            {"fldinst", Kw::kFieldInst},
            {"fldrslt", Kw::kFieldResult},
        };
        for (const auto& [w, kw] : words) {
            t->emplace(w, KwInfo{kw});
        }
        // Each word gives one UTF-16 unit, because KwInfo::ch is a char16_t; a character above
        // U+FFFF would not fit. For example, \emdash is stored as kChar with U+2014, and the
        // reader outputs it like text.
        const std::pair<std::string_view, char16_t> chars[] = {
            {"tab", u'\t'},           {"emdash", u'\u2014'},    {"endash", u'\u2013'},
            {"emspace", u'\u2003'},   {"enspace", u'\u2002'},   {"qmspace", u'\u2005'},
            {"bullet", u'\u2022'},    {"lquote", u'\u2018'},    {"rquote", u'\u2019'},
            {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"zwj", u'\u200D'},
            {"zwnj", u'\u200C'},      {"ltrmark", u'\u200E'},   {"rtlmark", u'\u200F'},
            {"zwbo", u'\u200B'},
        };
        for (const auto& [w, c] : chars) {
            t->emplace(w, KwInfo{Kw::kChar, c});
        }
        return t;
    }();
    return *table;
}

}  // namespace kalvane::rtf_words
