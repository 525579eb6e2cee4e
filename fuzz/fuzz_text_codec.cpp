// Feeds arbitrary bytes to the page decoder. Whatever reads as text is written back byte for
// byte; and an edit of the text (a replacement at a place the first bytes choose) is what
// reading the written page gives back, unless the edit itself changed how the page reads.
//
// The input: four bytes that choose the edit (where, how much goes, what comes, how often),
// then the page.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/text_codec.h"

using namespace kalvane;

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& bytes) {
    std::fprintf(stderr, "%s: %s\n", what, bytes.toHex(' ').left(400).constData());
    std::abort();
}

bool lone_low(QChar c, QChar before) {
    return c.isLowSurrogate() && !before.isHighSurrogate();
}

// Whether an edit may start or end at i: not inside a surrogate pair or a two-unit stand-in.
bool boundary(const QString& t, qsizetype i) {
    if (i <= 0 || i >= t.size()) {
        return true;
    }
    const QChar c = t[i];
    const QChar b = t[i - 1];
    if (c.isLowSurrogate() && b.isHighSurrogate()) {
        return false;
    }
    const bool stand_in_pair =
        c.unicode() >= kLoneSurrogateLow && c.unicode() < kLoneSurrogateLow + 64 &&
        b.unicode() >= kLoneSurrogateHigh && b.unicode() < kLoneSurrogateHigh + 32;
    return !stand_in_pair;
}

bool holds_stand_ins(const QString& t) {
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (lone_low(t[i], i > 0 ? t[i - 1] : QChar())) {
            return true;
        }
    }
    return false;
}

// What an edit may bring: characters of every width, breaks, the line-break characters'
// stand-ins, markup.
QString piece(std::uint8_t what, Encoding encoding) {
    static const char16_t kSeparator[] = {kSpecialBase, 0};
    static const char16_t kFrame[] = {kSpecialBase + 3, u'x', 0};
    static const char16_t kLone[] = {kLoneSurrogateHigh + 16, kLoneSurrogateLow + 1, 0};
    const bool unicode = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be ||
                         encoding == Encoding::Utf32Le || encoding == Encoding::Utf32Be;
    switch (what % 12) {
        case 0:
            return QStringLiteral("x");
        case 1:
            return QStringLiteral("\n");
        case 2:
            return QStringLiteral("\n\n<p>");
        case 3:
            return QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC");
        case 4:
            return QString::fromUtf8("\xF0\x9F\x90\x81\xF0\x9F\x98\x80");
        case 5:
            return QString::fromUtf16(kSeparator);
        case 6:
            return QString::fromUtf16(kFrame);
        case 7:
            // An unpaired surrogate's stand-in: only UTF-16 and UTF-32 can hold one.
            return unicode ? QString::fromUtf16(kLone) : QStringLiteral("y");
        case 8:
            return QStringLiteral("\xA0\xFF");
        case 9:
            return QString::fromUtf8("\xCE\xB1\xD0\xB0");
        case 10:
            return QString(QChar(0xFEFF));
        default:
            return QString();
    }
}

bool has_mark(const TextFormat& f) {
    return f.bom || (f.encoding != Encoding::Utf8 && f.encoding != Encoding::Windows1252 &&
                     f.encoding != Encoding::Declared);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const auto decoded = decode_text_file(bytes);
    if (!decoded) {
        return 0;
    }
    TextFormat format = decoded->format;
    const QByteArray written = encode_text_file(decoded->text, &format);
    if (!decoded->keep_original && written != bytes) {
        fail("read and written again differs", bytes);
    }

    // The edit, moved off the inside of a character.
    QString text = decoded->text;
    qsizetype from = text.isEmpty() ? 0 : qsizetype(data[0]) * text.size() / 255;
    while (!boundary(text, from)) {
        --from;
    }
    qsizetype to = std::min(text.size(), from + qsizetype(data[1] % 8));
    while (!boundary(text, to)) {
        ++to;
    }
    QString inserted;
    for (int k = 0; k <= data[3] % 3; ++k) {
        inserted += piece(data[2] + k, decoded->format.encoding);
    }
    // Removing characters can join what was kept apart (two invalid bytes into a sequence, two
    // unpaired surrogates into a pair), and so can putting an unpaired surrogate next to
    // another: the page then reads as what its new bytes say.
    const bool joins = (to > from || holds_stand_ins(inserted)) && holds_stand_ins(text);
    text.replace(from, to - from, inserted);

    TextFormat edited_format = decoded->format;
    const QByteArray edited = encode_text_file(text, &edited_format);
    const auto back = decode_text_file(edited);
    if (!back) {
        fail("the edited page is no text", bytes);
    }
    TextFormat again = back->format;
    if (!back->keep_original && encode_text_file(back->text, &again) != edited) {
        fail("the edited page does not read back as written", bytes);
    }
    // A page with a mark always reads back in its encoding; one without may read otherwise
    // once an edit changed its bytes (its last invalid byte gone, a declaration typed).
    if (has_mark(edited_format) && back->format.encoding != edited_format.encoding) {
        fail("the edited page changed its encoding", bytes);
    }
    if (back->format.encoding == edited_format.encoding && back->format.bom == edited_format.bom &&
        edited_format.encoding != Encoding::Declared && !joins && back->text != text) {
        fail("the edit did not survive", bytes);
    }
    return 0;
}
