// Reads RTF into a QTextDocument at a cursor. One pass over the tokens with a stack of group
// states; text of the same formatting is gathered into runs and inserted with one call each,
// which is what keeps large files fast.

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/editor_buffer.h"
#include "rtf/rtf_codec.h"
#include "rtf/rtf_codepages.h"
#include "rtf/rtf_keywords.h"
#include "rtf/rtf_sink.h"
#include "rtf/rtf_tokenizer.h"

namespace kalvane {

namespace {

// Groups nested deeper than this share the state of the deepest one, so that hostile input
// cannot make the stack grow with it.
constexpr std::size_t kMaxDepth = 1000;
// RTF's own limits for sizes and indents, so that junk numbers cannot upset the layout.
constexpr int kMaxHalfPoints = 3276;
// 31680 twips are 22 inches, at 1440 twips to the inch.
constexpr int kMaxTwips = 31680;

// kFieldInst: a field's instruction, read for the text a MACROBUTTON shows.
enum class Dest : std::uint8_t { kText, kSkip, kFontTable, kColorTable, kFieldInst };

using namespace rtf_words;
using namespace rtf_read;

// What a group inherits from the one around it and gives back when it closes: group_start copies
// the whole struct and group_end drops the copy. Anything that must outlive a brace, such as a
// pending break, belongs in Reader instead.
struct GroupState {
    CharState ch;
    ParaState para;
    Dest dest = Dest::kText;
    bool in_table = false;
    bool hidden = false;
    std::int32_t uc = 1;
};

// Turns tokens into calls on the sink. run() hands each token to a handler, which acts according
// to the destination of the innermost group. Document text goes through before_output() to the
// sink; font and colour table content fills fonts_ and colors_; field instructions go through a
// small state machine. Breaks and cell tabs are held back until more text shows that they are
// needed.
class Reader {
  public:
    Reader(QByteArrayView rtf, QTextCursor& cursor, double dpi)
        : tokens_(rtf.constData(), rtf.size()), sink_(cursor, dpi, fonts_, colors_, default_font_) {
        stack_.reserve(64);
        // The bottom state belongs to no group. group_end never pops it, so state() has an element
        // to return at every point.
        stack_.emplace_back();
    }

    void run();

  private:
    GroupState& state() { return stack_.back(); }

    void group_start();
    bool group_end();  // false once the document's outermost group has closed
    void word(const RtfToken& t);
    void symbol(char c);
    void text(std::string_view bytes);
    void hex(unsigned char b);

    // Text output, with the separators that wait for more text to follow.
    void before_output();
    void output(QStringView s);
    void output_char(char32_t c);
    // \par (paragraph_mark), \line and the other breaks.
    void line_break(bool paragraph_mark);
    // Text of a field's instruction; of a MACROBUTTON's, what follows the macro name is shown.
    void instruction(QStringView s);
    void show_instruction_text(const CharState& ch, QStringView s);
    void flush_bytes();
    CodePageDecoder& decoder(int code_page);
    int code_page_of_font(int font) const;

    // Font and colour tables.
    void font_text(std::string_view bytes);
    void font_byte(unsigned char b);
    void font_unicode(char32_t c);
    void font_commit();
    void color_text(std::string_view bytes);

    RtfTokenizer tokens_;
    std::vector<GroupState> stack_;
    // These groups have no state of their own, so their closing braces are counted off here before
    // the stack is popped again.
    std::size_t overflow_ = 0;  // groups opened beyond kMaxDepth
    // Tells a stray closing brace before the document from one after it; once set, it stays set.
    bool root_open_ = false;
    std::optional<ParaState> root_para_;  // the paragraph state when the document closed

    // Filled by font_commit under the number given with \f. A code page of 0 in an entry means
    // that the document's code page applies.
    std::unordered_map<int, FontEntry> fonts_;
    std::vector<ColorEntry> colors_;
    int default_font_ = 0;
    // Used until one of \ansi, \mac, \pc, \pca or \ansicpg sets another page.
    int doc_code_page_ = 1252;
    std::vector<std::unique_ptr<CodePageDecoder>> decoders_;

    // Font table entry being read.
    int font_index_ = -1;
    // The page from \fcharset, or 0 if that names none. font_cpg_, from \cpg, takes precedence
    // over it when it is not 0.
    int font_charset_cp_ = 0;
    int font_cpg_ = 0;
    // The raw bytes of the name wait here, so that a \fcharset or \cpg that follows some of them
    // still decides how they are decoded.
    QByteArray font_bytes_;
    QString font_name_;
    bool font_done_ = true;
    // The stack size when the entry's \f was read; group_end compares against it to see that the
    // group holding the entry has closed.
    int font_entry_depth_ = 0;

    // Colour table entry being read.
    ColorEntry color_;

    // Bytes of text waiting to be decoded in the code page of their font.
    QByteArray bytes_;
    // Scratch space for flush_bytes, kept as a member so that its memory can be reused.
    QString decoded_;

    int skip_ = 0;                 // fallback characters still to pass over after \u
    char16_t high_surrogate_ = 0;  // first half of a pair from \u
    // \* came: the destination that follows is skipped unless it is one this reader reads.
    bool starred_ = false;

    // The paragraph has shown its list text (\listtext or \pntext); a second one is the same.
    bool list_text_kept_ = false;

    // Where the instruction of the field being read has got to: its first word, then for
    // MACROBUTTON the macro's name and the text shown.
    enum class Inst : std::uint8_t { kWord, kBeforeName, kName, kBeforeText, kText, kOther };
    // Kept across calls, because one instruction may arrive in several pieces of text with
    // formatting words between them.
    Inst inst_ = Inst::kOther;
    QString inst_word_;
    // Blanks of the shown text that wait for more of it: those at its end are not shown.
    QString inst_blanks_;
    CharState inst_blanks_ch_;
    // The field's instruction showed text: its result, if any, would repeat it.
    bool macro_shown_ = false;

    // A \par that has been read but not yet passed on, with the formatting in force at the mark.
    // It is copied because a \pard or \plain before the next text would change the group's state.
    struct PendingPar {
        ParaState para;
        CharState ch;  // the mark's own formatting
    };
    std::optional<PendingPar> pending_par_;
    // A cell's tab and a blank for a break inside a cell, with the formatting they had.
    std::optional<CharState> pending_tab_;
    std::optional<CharState> pending_space_;
    // The paragraph format of the row's first \cell, which becomes the format of the whole line
    // when \row arrives.
    std::optional<ParaState> row_para_;

    // Declared last, so that the font and colour tables and the default font handed to its
    // constructor already exist.
    Sink sink_;
};

// Reads tokens until the bytes run out or the outermost group closes, so anything after that group
// is ignored. What is still pending is then settled, and the sink is flushed last.
void Reader::run() {
    bool open = true;  // until the end of the bytes or of the document's outermost group
    while (open) {
        const RtfToken t = tokens_.next();
        if (t.kind == RtfToken::kEnd) {
            break;
        }
        // Text and hex tokens may be halves of one multi-byte character, so their bytes are
        // gathered. Any other token may change the font or the group, so the bytes are decoded
        // first, while the font they belong to is still current.
        if (t.kind != RtfToken::kText && t.kind != RtfToken::kHex) {
            flush_bytes();
        }
        // The \* was not followed by a control word, so there is no destination to recognise and
        // the group is skipped. This happens before the token is handled, so that a group opened
        // here inherits the skipping.
        if (starred_ && t.kind != RtfToken::kWord) {
            starred_ = false;
            state().dest = Dest::kSkip;
        }
        switch (t.kind) {
            case RtfToken::kGroupStart:
                skip_ = 0;
                group_start();
                break;
            case RtfToken::kGroupEnd:
                skip_ = 0;
                open = group_end();
                break;
            case RtfToken::kWord:
                // A whole control word counts as one fallback character and has no effect. The
                // data of a \bin belongs to it and must be passed over too, or it would be read as
                // RTF.
                if (skip_ > 0) {
                    --skip_;
                    if (t.word == "bin" && t.has_param) {
                        tokens_.skip_bytes(t.param);
                    }
                    break;
                }
                word(t);
                break;
            case RtfToken::kSymbol:
                if (skip_ > 0) {
                    --skip_;
                    break;
                }
                symbol(t.symbol);
                break;
            case RtfToken::kHex:
                if (skip_ > 0) {
                    --skip_;
                    break;
                }
                hex(t.byte);
                break;
            case RtfToken::kText: {
                std::string_view bytes = t.word;
                if (skip_ > 0) {
                    const auto n = std::min<std::size_t>(skip_, bytes.size());
                    skip_ -= static_cast<int>(n);
                    bytes.remove_prefix(n);
                }
                if (!bytes.empty()) {
                    text(bytes);
                }
                break;
            }
            case RtfToken::kEnd:
                break;
        }
    }
    // Input that breaks off inside text leaves the loop at kEnd, before the flush in there, so its
    // last bytes are still waiting.
    flush_bytes();
    // Likewise, a font entry cut off by the end of the input is stored with what was read of it.
    if (font_index_ >= 0 && !font_done_) {
        font_commit();
    }
    if (pending_par_) {
        // The mark that ends the last paragraph gives it its format but no line of its own.
        sink_.end_paragraph(pending_par_->para);
    } else if (sink_.produced()) {
        // After a proper close the stack is back at its bottom state, which knows nothing of the
        // last \pard; hence the copy in root_para_. If the document was cut off, the innermost
        // open group still has the right state.
        sink_.end_paragraph(root_para_.value_or(state().para));
    }
    sink_.flush();
}

void Reader::group_start() {
    // The bottom state plus kMaxDepth groups fit on the stack; deeper ones are merely counted.
    if (stack_.size() > kMaxDepth) {
        ++overflow_;
        return;
    }
    root_open_ = true;
    // The new group starts with its parent's formatting and destination, so a group inside a
    // skipped one is skipped as well.
    GroupState copy = state();
    stack_.push_back(copy);
}

// Closing the outermost group returns false and ends the reading. Groups counted in overflow_ are
// the innermost ones, so they close first and leave the stack as it is.
bool Reader::group_end() {
    if (overflow_ > 0) {
        --overflow_;
        return true;
    }
    if (stack_.size() <= 1) {
        return !root_open_;  // a stray brace before any group is ignored
    }
    const Dest closing = state().dest;
    // Two entries are the bottom state and the outermost group, so this brace ends the document.
    if (stack_.size() == 2) {
        root_para_ = state().para;
    }
    stack_.pop_back();
    // In "{\rtf1{\fonttbl{\f0 Arial}}" the entry begins at stack size 4; its brace leaves 3, which
    // is less, so Arial is stored. A group nested inside the entry closes back to 4 and does not
    // end it.
    if (closing == Dest::kFontTable && font_index_ >= 0 && !font_done_ &&
        static_cast<int>(stack_.size()) < font_entry_depth_) {
        font_commit();  // an entry in braces that lacks its ";"
    }
    return stack_.size() > 1;
}

// A negative number stands for the default font. A font that is not in the table, or one without a
// page of its own, falls back to the document's code page.
int Reader::code_page_of_font(int font) const {
    auto it = fonts_.find(font >= 0 ? font : default_font_);
    if (it != fonts_.end() && it->second.code_page != 0) {
        return it->second.code_page;
    }
    return doc_code_page_;
}

// Decoders are kept for reuse, since text may switch between the same few fonts again and again.
// They are held by pointer, so a reference handed out stays valid when the vector grows.
CodePageDecoder& Reader::decoder(int code_page) {
    for (auto& d : decoders_) {
        if (d->code_page() == code_page) {
            return *d;
        }
    }
    if (decoders_.size() >= 16) {
        return *decoders_.front();
    }
    decoders_.push_back(std::make_unique<CodePageDecoder>(code_page));
    return *decoders_.back();
}

// Decodes the gathered bytes as one piece, using the font of the current group. It has to run
// before anything changes that font and before other text is output, or characters would be
// garbled or out of order.
void Reader::flush_bytes() {
    if (bytes_.isEmpty()) {
        return;
    }
    // decode() appends, so the text of the previous flush has to go first.
    decoded_.clear();
    decoder(code_page_of_font(state().ch.font)).decode(bytes_.constData(), bytes_.size(), decoded_);
    bytes_.clear();
    decoded_.removeIf(is_dropped_decoded);
    output(decoded_);
}

// Passes on the breaks that were waiting, now that something follows them. The paragraph break
// goes first, because a tab or blank held at the same time belongs to the line after it. Each is
// reset before it is sent, so it is sent once.
void Reader::before_output() {
    if (pending_par_) {
        const PendingPar p = *pending_par_;
        pending_par_.reset();
        sink_.paragraph_break(p.para, p.ch);
    }
    if (pending_tab_) {
        const CharState ch = *pending_tab_;
        pending_tab_.reset();
        sink_.append(ch, QChar(u'\t'));
    }
    if (pending_space_) {
        const CharState ch = *pending_space_;
        pending_space_.reset();
        sink_.append(ch, QChar(u' '));
    }
}

// The common way out for decoded text: hidden text is dropped, a field's instruction goes to its
// state machine, and the other destinations take nothing from here.
void Reader::output(QStringView s) {
    if (s.isEmpty() || state().hidden) {
        return;
    }
    if (state().dest == Dest::kFieldInst) {
        instruction(s);
        return;
    }
    if (state().dest != Dest::kText) {
        return;
    }
    // Unicode's line and paragraph separators break the line as \line does; left in the text
    // the first would be a break that the writer could not tell from \line.
    qsizetype start = 0;
    // Each piece between separators calls before_output() afresh, since line_break may have left
    // something waiting. Inside a table cell, "a", U+2028 and "b" come out as "a b": the break
    // becomes a pending blank, which is sent ahead of "b".
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QChar::LineSeparator || s[i] == QChar::ParagraphSeparator) {
            if (i > start) {
                before_output();
                sink_.append(state().ch, s.sliced(start, i - start));
            }
            line_break(false);
            start = i + 1;
        }
    }
    if (start < s.size()) {
        before_output();
        sink_.append(state().ch, s.sliced(start));
    }
}

void Reader::line_break(bool paragraph_mark) {
    GroupState& s = state();
    if (s.hidden) {
        return;
    }
    // A new line may show its own list text again.
    list_text_kept_ = false;
    if (s.in_table) {
        // A table row stays one line: breaks inside a cell read as blanks.
        if (!pending_tab_) {
            // Several breaks in a row leave a single blank, and a break at the start of a cell,
            // where the tab is still waiting, leaves none.
            pending_space_ = s.ch;
        }
        return;
    }
    // This sends an earlier \par that was still waiting, so two in a row give an empty line.
    before_output();
    if (paragraph_mark) {
        // The break of a \par waits for more content, because the last one in the document must
        // not open another line; run() uses its format to end the paragraph instead. \line and the
        // other breaks are passed on at once.
        pending_par_ = PendingPar{s.para, s.ch};
        sink_.mark_produced();
    } else {
        sink_.paragraph_break(s.para, s.ch);
    }
}

// Steps through the instruction one character at a time, continuing where the last piece stopped.
// In "MACROBUTTON NoMacro Click here" the first word is compared without regard to case, NoMacro
// is passed over, and "Click here" is shown. For any other first word the state becomes kOther and
// nothing is shown.
void Reader::instruction(QStringView s) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (inst_) {
            case Inst::kWord:
                if (!blank(c)) {
                    inst_word_ += c;
                    if (inst_word_.size() > 11) {
                        inst_ = Inst::kOther;  // longer than MACROBUTTON
                        return;
                    }
                } else if (!inst_word_.isEmpty()) {
                    inst_ =
                        inst_word_.compare(QLatin1String("MACROBUTTON"), Qt::CaseInsensitive) == 0
                            ? Inst::kBeforeName
                            : Inst::kOther;
                }
                break;
            case Inst::kBeforeName:
                if (!blank(c)) {
                    inst_ = Inst::kName;
                }
                break;
            case Inst::kName:
                if (blank(c)) {
                    inst_ = Inst::kBeforeText;
                }
                break;
            case Inst::kBeforeText:
            case Inst::kText:
                if (inst_ == Inst::kBeforeText && blank(c)) {
                    break;
                }
                inst_ = Inst::kText;
                // From the first character of the shown text on, the rest of the piece goes out in
                // one call with the current formatting.
                show_instruction_text(state().ch, s.sliced(i));
                return;
            case Inst::kOther:
                return;
        }
    }
}

// Holds back blanks at the end of a piece until more text comes. For "Click " followed by "here",
// "Click" is sent at once and the blank goes out ahead of "here". If nothing follows, the blank is
// dropped when the next instruction clears it.
void Reader::show_instruction_text(const CharState& ch, QStringView s) {
    qsizetype end = s.size();
    while (end > 0 && (s[end - 1] == u' ' || s[end - 1] == u'\t' || s[end - 1] == u'\u00A0')) {
        --end;
    }
    if (end == 0) {
        // A run of held blanks takes the formatting of its first piece.
        if (inst_blanks_.isEmpty()) {
            inst_blanks_ch_ = ch;
        }
        inst_blanks_ += s;
        return;
    }
    before_output();
    if (!inst_blanks_.isEmpty()) {
        sink_.append(inst_blanks_ch_, inst_blanks_);
        inst_blanks_.clear();
    }
    sink_.append(ch, s.first(end));
    macro_shown_ = true;
    if (end < s.size()) {
        inst_blanks_ch_ = ch;
        inst_blanks_ = s.sliced(end).toString();
    }
}

void Reader::output_char(char32_t c) {
    if (is_dropped_char(c)) {
        return;
    }
    // QString holds UTF-16, so a character beyond U+FFFF goes out as a surrogate pair, in one call
    // to keep the halves together.
    if (c > 0xFFFF) {
        const char16_t pair[2] = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
        output(QStringView(pair, 2));
        return;
    }
    const char16_t one = static_cast<char16_t>(c);
    output(QStringView(&one, 1));
}

// Raw text takes one of three ways: plain ASCII goes straight to the sink, well-formed UTF-8 is
// converted directly, and the rest waits in bytes_ for the font's code page.
void Reader::text(std::string_view bytes) {
    switch (state().dest) {
        case Dest::kText:
        case Dest::kFieldInst:
            break;
        case Dest::kFontTable:
            font_text(bytes);
            return;
        case Dest::kColorTable:
            color_text(bytes);
            return;
        case Dest::kSkip:
            return;
    }
    // A raw tab is a tab; other control bytes are noise.
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    bool plain = true;
    for (const char* q = p; q < end; ++q) {
        const auto b = static_cast<unsigned char>(*q);
        if (b < 0x20 || b >= 0x80) {
            plain = false;
            break;
        }
    }
    // The fast way is closed while bytes are waiting, because an ASCII byte can be the second half
    // of a character. In code page 932, "\'83A" is the pair 0x83 0x41, one katakana letter, so the
    // A must join the byte before it.
    if (plain && bytes_.isEmpty() && state().dest == Dest::kText) {
        if (state().hidden) {
            return;
        }
        before_output();
        sink_.append(state().ch, QLatin1StringView(p, static_cast<qsizetype>(bytes.size())));
        return;
    }
    // 8-bit text outside escapes is not RTF, but writers that emit it mostly emit UTF-8.
    if (!plain && looks_like_utf8(p, static_cast<qsizetype>(bytes.size()))) {
        // Bytes gathered earlier come before this text and have to be output first.
        flush_bytes();
        const QString s = QString::fromUtf8(p, static_cast<qsizetype>(bytes.size()));
        QString clean;
        clean.reserve(s.size());
        for (QChar c : s) {
            if (!is_dropped_decoded(c)) {
                clean += c;
            }
        }
        output(clean);
        return;
    }
    for (const char* q = p; q < end; ++q) {
        const auto b = static_cast<unsigned char>(*q);
        if (b == '\t') {
            // A tab does not go through the decoder, so the bytes before it are output first to
            // keep the order.
            flush_bytes();
            output(u"\t");
        } else if (b >= 0x20) {
            bytes_.append(static_cast<char>(b));
        }
    }
}

// Bytes are gathered instead of decoded one by one, because a multi-byte character is written as
// several escapes.
void Reader::hex(unsigned char b) {
    switch (state().dest) {
        case Dest::kText:
        case Dest::kFieldInst:
            bytes_.append(static_cast<char>(b));
            return;
        case Dest::kFontTable:
            font_byte(b);
            return;
        default:
            return;
    }
}

void Reader::symbol(char c) {
    GroupState& s = state();
    if (c == '*') {
        // An ignorable destination: skipped, unless it is one this reader reads.
        if (s.dest == Dest::kText || s.dest == Dest::kFieldInst) {
            starred_ = true;
        } else {
            // Inside the font and colour tables the whole group is skipped at once. In a font
            // entry this keeps "{\*\falt Helv}" from adding Helv to the font's name.
            s.dest = Dest::kSkip;
        }
        return;
    }
    char16_t out = 0;
    switch (c) {
        case '\\':
        case '{':
        case '}':
            out = static_cast<char16_t>(c);
            break;
        case '~':
            out = u'\u00A0';
            break;
        case '_':
            out = u'\u2011';
            break;
        case '\t':
            out = u'\t';
            break;
        default:
            return;  // \- (optional hyphen), \: and \| show nothing
    }
    if (s.dest == Dest::kFontTable) {
        font_unicode(out);
        return;
    }
    output(QStringView(&out, 1));
}

// Applies one control word to the current group. The order of the checks matters: binary data
// first, then \*, then the destinations with rules of their own, and last the words of ordinary
// text.
void Reader::word(const RtfToken& t) {
    const auto& table = keywords();
    const auto it = table.find(t.word);
    GroupState& s = state();
    // Cleared before any return, so that \* applies to this one word.
    const bool starred = std::exchange(starred_, false);
    if (it == table.end()) {
        if (starred) {
            s.dest = Dest::kSkip;
        }
        return;
    }
    const KwInfo info = it->second;
    // A switch such as \b is on without a number or with any number but 0; \b0 turns it off.
    const bool on = !t.has_param || t.param != 0;
    const std::int32_t param = t.param;

    // Handled ahead of the check for skipped groups: binary data may hold braces and backslashes,
    // which would upset the nesting if they were read as tokens.
    if (info.kw == Kw::kBin) {
        if (t.has_param) {
            tokens_.skip_bytes(param);
        }
        return;
    }
    if (starred && info.kw != Kw::kFieldInst && info.kw != Kw::kListText) {
        s.dest = Dest::kSkip;
        return;
    }
    if (s.dest == Dest::kSkip) {
        return;
    }
    if (s.dest == Dest::kFontTable) {
        switch (info.kw) {
            case Kw::kFont:
                // A new \f also ends an entry that lacked its ";".
                if (font_index_ >= 0 && !font_done_) {
                    font_commit();
                }
                font_index_ = t.has_param ? param : 0;
                font_charset_cp_ = 0;
                font_cpg_ = 0;
                font_bytes_.clear();
                font_name_.clear();
                font_done_ = false;
                font_entry_depth_ = static_cast<int>(stack_.size());
                return;
            case Kw::kCharset:
                font_charset_cp_ = code_page_of_charset(param);
                return;
            case Kw::kCpg:
                font_cpg_ = param;
                return;
            case Kw::kU:
                if (param >= -32768 && param <= 65535) {
                    font_unicode(static_cast<char16_t>(param < 0 ? param + 65536 : param));
                }
                skip_ = s.uc;
                return;
            case Kw::kUc:
                s.uc = clamp(param, 0, 64);
                return;
            case Kw::kSkipDest:
                s.dest = Dest::kSkip;
                return;
            default:
                return;
        }
    }
    if (s.dest == Dest::kColorTable) {
        // Colour parts outside 0 to 255 are brought to the nearest end.
        const int v = clamp(param, 0, 255);
        switch (info.kw) {
            case Kw::kRed:
                color_.red = v;
                color_.automatic = false;
                return;
            case Kw::kGreen:
                color_.green = v;
                color_.automatic = false;
                return;
            case Kw::kBlue:
                color_.blue = v;
                color_.automatic = false;
                return;
            default:
                return;
        }
    }

    if (s.dest == Dest::kFieldInst) {
        // Only the formatting of the text the instruction may show counts in there.
        switch (info.kw) {
            case Kw::kSkipDest:
            case Kw::kFieldInst:
            case Kw::kListText:
                s.dest = Dest::kSkip;
                return;
            case Kw::kFontTable:
            case Kw::kColorTable:
            case Kw::kPar:
            case Kw::kBreak:
            case Kw::kCell:
            case Kw::kRow:
            case Kw::kField:
            case Kw::kFieldResult:
                return;
            default:
                break;
        }
    }

    // Formatting changes stay in this group's state, while breaks, characters and document
    // settings act on the reader or the sink.
    switch (info.kw) {
        case Kw::kSkipDest:
            s.dest = Dest::kSkip;
            return;
        case Kw::kListText:
            // Once per paragraph, and kept as text.
            if (list_text_kept_) {
                s.dest = Dest::kSkip;
            }
            list_text_kept_ = true;
            return;
        case Kw::kField:
            macro_shown_ = false;
            return;
        case Kw::kFieldInst:
            s.dest = Dest::kFieldInst;
            inst_ = Inst::kWord;
            inst_word_.clear();
            inst_blanks_.clear();
            return;
        case Kw::kFieldResult:
            if (macro_shown_) {
                s.dest = Dest::kSkip;
            }
            return;
        case Kw::kFontTable:
            sink_.forget_formats();
            s.dest = Dest::kFontTable;
            // Entries of an earlier font table stay unless their number is defined again, whereas
            // a new colour table starts empty because its entries are numbered by position.
            font_index_ = -1;
            font_done_ = true;
            return;
        case Kw::kColorTable:
            sink_.forget_formats();
            s.dest = Dest::kColorTable;
            colors_.clear();
            color_ = ColorEntry{};
            return;
        case Kw::kAnsi:
            doc_code_page_ = 1252;
            return;
        case Kw::kMac:
            doc_code_page_ = 10000;
            return;
        case Kw::kPc:
            doc_code_page_ = 437;
            return;
        case Kw::kPca:
            doc_code_page_ = 850;
            return;
        case Kw::kAnsiCpg:
            // \ansicpg sets the same field as \ansi, so in "\ansi\ansicpg1250" the later word wins
            // and the page is 1250.
            if (param > 0) {
                doc_code_page_ = param;
            }
            return;
        case Kw::kDeff:
            default_font_ = param;
            return;
        case Kw::kUc:
            s.uc = clamp(param, 0, 64);
            return;
        case Kw::kU: {
            // Set ahead of the range check, so that the fallback is passed over even when the
            // number is unusable.
            skip_ = s.uc;
            if (param < -32768 || param > 65535) {
                high_surrogate_ = 0;
                return;
            }
            const auto unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
            if (QChar::isHighSurrogate(unit)) {
                high_surrogate_ = unit;
                return;
            }
            if (QChar::isLowSurrogate(unit)) {
                if (high_surrogate_ != 0) {
                    output_char(QChar::surrogateToUcs4(high_surrogate_, unit));
                }
                high_surrogate_ = 0;
                return;
            }
            high_surrogate_ = 0;
            output_char(unit);
            return;
        }
        case Kw::kPlain:
            s.ch = CharState{};
            s.hidden = false;
            return;
        case Kw::kBold:
            s.ch.bold = on;
            return;
        case Kw::kItalic:
            s.ch.italic = on;
            return;
        case Kw::kUnderline:
            s.ch.underline = on;
            return;
        case Kw::kUnderlineNone:
            s.ch.underline = false;
            return;
        case Kw::kStrike:
            s.ch.strike = on;
            return;
        case Kw::kFont:
            s.ch.font = t.has_param ? std::max(param, 0) : 0;
            return;
        case Kw::kFontSize:
            // Sizes are in half points, so a missing, zero or negative number gives 24, which is
            // 12 points.
            s.ch.size = t.has_param && param > 0 ? clamp(param, 1, kMaxHalfPoints) : 24;
            return;
        case Kw::kColor:
            s.ch.color = std::max(param, 0);
            return;
        case Kw::kHidden:
            s.hidden = on;
            return;
        case Kw::kPard:
            s.para = ParaState{};
            // \pard also leaves the table, so a paragraph in a cell has to say \intbl or \itap
            // again after it.
            s.in_table = false;
            return;
        case Kw::kAlignLeft:
            s.para.align = 0;
            return;
        case Kw::kAlignRight:
            s.para.align = 1;
            return;
        case Kw::kAlignCenter:
            s.para.align = 2;
            return;
        case Kw::kAlignJustify:
            s.para.align = 3;
            return;
        case Kw::kLeftIndent:
            s.para.left = clamp(param, -kMaxTwips, kMaxTwips);
            return;
        case Kw::kRightIndent:
            s.para.right = clamp(param, -kMaxTwips, kMaxTwips);
            return;
        case Kw::kFirstIndent:
            s.para.first = clamp(param, -kMaxTwips, kMaxTwips);
            return;
        case Kw::kInTable:
            s.in_table = true;
            return;
        case Kw::kItap:
            s.in_table = param > 0;
            return;
        case Kw::kPar:
        case Kw::kBreak:
            line_break(info.kw == Kw::kPar);
            return;
        // A row becomes one line with tabs between its cells. The tab waits for the next cell, so
        // that the last cell gets none: "a\cell\cell c\cell\row" gives "a", two tabs and "c".
        case Kw::kCell:
            if (s.hidden) {
                return;
            }
            list_text_kept_ = false;
            // A break at the very end of a cell leaves no blank.
            pending_space_.reset();
            if (pending_tab_) {
                before_output();  // the cell before was empty
            }
            if (!row_para_) {
                row_para_ = s.para;
            }
            pending_tab_ = s.ch;
            return;
        case Kw::kRow: {
            list_text_kept_ = false;
            pending_tab_.reset();
            pending_space_.reset();
            // With the tab and blank gone, this can send nothing but a \par from before the row,
            // which must come ahead of the row's own break.
            before_output();
            const ParaState p = row_para_.value_or(s.para);
            row_para_.reset();
            sink_.paragraph_break(p, s.ch);
            return;
        }
        case Kw::kChar:
            output(QStringView(&info.ch, 1));
            return;
        default:
            return;
    }
}

void Reader::font_text(std::string_view bytes) {
    for (char c : bytes) {
        if (font_index_ < 0 || font_done_) {
            continue;
        }
        if (c == ';') {
            font_commit();
        } else {
            font_byte(static_cast<unsigned char>(c));
        }
    }
}

// Control bytes, such as line ends inside the table, are not part of a name.
void Reader::font_byte(unsigned char b) {
    if (font_index_ >= 0 && !font_done_ && b >= 0x20) {
        font_bytes_.append(static_cast<char>(b));
    }
}

void Reader::font_unicode(char32_t c) {
    if (font_index_ < 0 || font_done_ || is_dropped_char(c)) {
        return;
    }
    if (!font_bytes_.isEmpty()) {
        const int cp = font_cpg_ != 0          ? font_cpg_
                       : font_charset_cp_ != 0 ? font_charset_cp_
                                               : doc_code_page_;
        decoder(cp).decode(font_bytes_.constData(), font_bytes_.size(), font_name_);
        font_bytes_.clear();
    }
    // The cast loses nothing, because the callers pass single UTF-16 units.
    font_name_ += QChar(static_cast<char16_t>(c));
}

void Reader::font_commit() {
    // The entry stores 0 when the font names no page, while its name is decoded in the document's
    // page. Text in that font then follows whatever document page is set when the text is read.
    const int cp = font_cpg_ != 0 ? font_cpg_ : font_charset_cp_;
    if (!font_bytes_.isEmpty()) {
        decoder(cp != 0 ? cp : doc_code_page_)
            .decode(font_bytes_.constData(), font_bytes_.size(), font_name_);
        font_bytes_.clear();
    }
    if (font_index_ >= 0) {
        fonts_[font_index_] = FontEntry{font_name_.trimmed(), cp};
    }
    font_name_.clear();
    font_done_ = true;
}

// Each ";" ends an entry, and other characters are ignored. In "{\colortbl;\red255\green0\blue0;}"
// the first ";" stores an untouched entry at index 0 and the second stores red at index 1.
void Reader::color_text(std::string_view bytes) {
    for (char c : bytes) {
        if (c == ';') {
            if (colors_.size() < 65536) {
                colors_.push_back(color_);
            }
            // Starts the next entry afresh, so that a part it leaves out is not taken over from
            // this one.
            color_ = ColorEntry{};
        }
    }
}

}  // namespace

// Replaces the cursor's selection with the content of rtf. The edit block makes the removal and
// all insertions a single undo step.
void rtf_insert(const QByteArray& rtf, QTextCursor& cursor, double dpi) {
    // A byte-order mark and blanks before the document's group are not content.
    qsizetype start = rtf.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype first = start;
    while (first < rtf.size() &&
           (rtf[first] == ' ' || rtf[first] == '\t' || rtf[first] == '\r' || rtf[first] == '\n')) {
        ++first;
    }
    // Leading blanks are dropped when a brace follows them. Without one the input is read from
    // right after the byte-order mark, and its blanks are kept.
    if (first < rtf.size() && rtf[first] == '{') {
        start = first;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Reader reader(QByteArrayView(rtf).sliced(start), cursor, dpi);
    reader.run();
    cursor.endEditBlock();
}

}  // namespace kalvane
