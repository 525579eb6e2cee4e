#include <QtTest>

#include "platform/text_codec.h"

using namespace kalvane;

// Lets a whole TextFormat be a column of a test table.
Q_DECLARE_METATYPE(kalvane::TextFormat)

namespace {

// Sets the three parts that the tables compare and leaves the rest, such as charset, at its
// default.
TextFormat fmt(Encoding e, bool bom, LineEnd le) {
    TextFormat f;
    f.encoding = e;
    f.bom = bom;
    f.line_end = le;
    return f;
}

}  // namespace

class TestTextCodec : public QObject {
    Q_OBJECT
  private slots:
    void decodes_data();
    void decodes();
    void decodes_at_every_offset_data();
    void decodes_at_every_offset();
    void mixed_breaks_data();
    void mixed_breaks();
    void not_text_data();
    void not_text();
    void encodes_data();
    void encodes();
    void normalizes_data();
    void normalizes();
    void declared_charsets_data();
    void declared_charsets();
    void invalid_bytes_are_counted();
    void stray_cr_does_not_decide_the_style();
    void single_byte_charsets_that_cannot_hold_data();
    void single_byte_charsets_that_cannot_hold();
    void finds_declarations_data();
    void finds_declarations();
    void stand_ins_never_meet_a_files_characters();
    void random_files_round_trip();
};

// The rows follow the choice of encoding. A byte-order mark decides at once, and bytes that are
// valid UTF-8, plain ASCII included, are UTF-8. Anything else is Windows-1252, unless its stray
// bytes are few beside the UTF-8 sequences around them.
void TestTextCodec::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");

    const auto U = Encoding::Utf8;
    const auto W = Encoding::Windows1252;
    // With nothing to judge by, the format is UTF-8 without a mark and with LF.
    QTest::newRow("empty file") << QByteArray() << QString() << fmt(U, false, LineEnd::Lf);
    QTest::newRow("ascii without break")
        << QByteArray("<HTML>") << QString("<HTML>") << fmt(U, false, LineEnd::Lf);
    QTest::newRow("utf-8 accented")
        << QByteArray("caf\xC3\xA9\n") << QString::fromUtf8("café\n") << fmt(U, false, LineEnd::Lf);
    QTest::newRow("utf-8 outside the basic plane")
        << QByteArray("a\xF0\x9F\x98\x80z") << QString::fromUtf8("a\xF0\x9F\x98\x80z")
        << fmt(U, false, LineEnd::Lf);
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFh\xC3\xA9")
                                     << QString::fromUtf8("hé") << fmt(U, true, LineEnd::Lf);
    QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QString()
                                 << fmt(U, true, LineEnd::Lf);
    // Only the first mark is taken off. The second is text, U+FEFF; dropping it too would lose
    // three bytes on writing.
    QTest::newRow("second mark stays in the text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << (QString(QChar(0xFEFF)) + "x")
        << fmt(U, true, LineEnd::Lf);
    QTest::newRow("1252 accented") << QByteArray("caf\xE9 na\xEFve")
                                   << QString::fromUtf8("café naïve") << fmt(W, false, LineEnd::Lf);
    QTest::newRow("1252 high range") << QByteArray("\x80\x85\x93quote\x94\x9F")
                                     << (QString(QChar(0x20AC)) + QChar(0x2026) + QChar(0x201C) +
                                         "quote" + QChar(0x201D) + QChar(0x0178))
                                     << fmt(W, false, LineEnd::Lf);
    // Windows-1252 gives these five bytes no character. They become the code points of the same
    // value, so that each can be written back.
    QTest::newRow("1252 undefined bytes")
        << QByteArray("\x81\x8D\x8F\x90\x9D")
        << (QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D))
        << fmt(W, false, LineEnd::Lf);
    // C3 opens a two-byte sequence that the file ends before completing. With no complete sequence
    // anywhere, the byte is read as U+00C3.
    QTest::newRow("truncated utf-8 falls to 1252")
        << QByteArray("ab\xC3") << (QString("ab") + QChar(0xC3)) << fmt(W, false, LineEnd::Lf);
    QTest::newRow("overlong utf-8 falls to 1252")
        << QByteArray("\xC0\xAF") << (QString(QChar(0xC0)) + QChar(0xAF))
        << fmt(W, false, LineEnd::Lf);
    // ED A0 80 would spell the surrogate U+D800, which UTF-8 forbids. Read singly, the last byte,
    // 80, is the euro sign U+20AC.
    QTest::newRow("encoded surrogate falls to 1252")
        << QByteArray("\xED\xA0\x80") << (QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC))
        << fmt(W, false, LineEnd::Lf);
    // After a mark even a file of nothing but invalid bytes stays UTF-8. A stray byte is held as
    // DC00 plus its value, here DC00 + E9 = DCE9, from which the byte can be restored.
    QTest::newRow("mark then invalid utf-8: the mark decides")
        << QByteArray("\xEF\xBB\xBF\xE9") << QString(QChar(0xDCE9)) << fmt(U, true, LineEnd::Lf);
    // Two valid sequences stand against one stray byte in about 2000, so the file stays UTF-8. The
    // literal is split after \x9F because the e behind it is a hex digit and would be read as part
    // of the escape.
    QTest::newRow("one stray byte in long utf-8 text")
        << (QByteArray("Gr\xC3\xBC\xC3\x9F"
                       "e ") +
            QByteArray(2000, 'x') + "\xE9")
        << (QString::fromUtf8("Grüße ") + QString(2000, u'x') + QChar(0xDCE9))
        << fmt(U, false, LineEnd::Lf);
    // bom is false although the file has a mark: UTF-16 and UTF-32 files get their mark back
    // without the flag, which the round trip in decodes() confirms. The length is passed because
    // the data contains zero bytes, at which a plain string would end.
    QTest::newRow("utf-16 little-endian")
        << QByteArray("\xFF\xFE<\0\xE9\0\r\0\n\0", 10) << QString::fromUtf8("<é\n")
        << fmt(Encoding::Utf16Le, false, LineEnd::CrLf);
    // D83D DE00 is one character: 10000 + (3D << 10) + 200 = 1F600 in hex.
    QTest::newRow("utf-16 big-endian with a pair") << QByteArray("\xFE\xFF\xD8\x3D\xDE\x00\0a", 8)
                                                   << QString::fromUtf8(
                                                          "\xF0\x9F\x98\x80"
                                                          "a")
                                                   << fmt(Encoding::Utf16Be, false, LineEnd::Lf);
    // This mark begins with FF FE, the whole mark of little-endian UTF-16. The longer one has to
    // be tried first, or the two zero bytes behind it would be read as a NUL character.
    QTest::newRow("utf-32 little-endian")
        << QByteArray("\xFF\xFE\0\0a\0\0\0\x00\xF6\x01\0", 12)
        << QString::fromUtf8("a\xF0\x9F\x98\x80") << fmt(Encoding::Utf32Le, false, LineEnd::Lf);
    QTest::newRow("utf-32 big-endian") << QByteArray("\0\0\xFE\xFF\0\0\0\n", 8) << QString("\n")
                                       << fmt(Encoding::Utf32Be, false, LineEnd::Lf);
    // U+2028, U+2029, U+FDD0 and U+FDD1 become DC01 to DC04. Qt's text documents take these
    // characters as line, paragraph and frame boundaries, so they cannot stay in the text as they
    // are.
    QTest::newRow("line and paragraph separators and frame marks survive")
        << QByteArray(
               "a\xE2\x80\xA8"
               "b\xE2\x80\xA9"
               "c\xEF\xB7\x90"
               "d\xEF\xB7\x91")
        << (QString("a") + QChar(0xDC01) + "b" + QChar(0xDC02) + "c" + QChar(0xDC03) + "d" +
            QChar(0xDC04))
        << fmt(U, false, LineEnd::Lf);
    // 28 20 is U+2028 in little-endian order. It does not count as a line end, so the CR alone
    // sets the style.
    QTest::newRow("utf-16 line separator and cr")
        << QByteArray(
               "\xFF\xFE"
               "a\0\x28\x20\r\0",
               8)
        << (QString("a") + QChar(0xDC01) + "\n") << fmt(Encoding::Utf16Le, false, LineEnd::Cr);
    // Their low halves are U+DC01 to U+DC04, the stand-ins of the line-break characters.
    const QString astral = QString::fromUtf8(
        "\xF0\x9F\x90\x81\xF0\x9F\x90\x82\xF0\x9F\x90\x83\xF0\x9F\x90\x84"
        "\xF0\x9F\x80\x84\xF0\x9D\x90\x81");
    QTest::newRow("astral characters with stand-in low halves, utf-8")
        << astral.toUtf8() << astral << fmt(U, false, LineEnd::Lf);
    // The units of astral, low byte first, behind the little-endian mark.
    QByteArray astral16 = "\xFF\xFE";
    for (const QChar c : astral) {
        astral16 += char(c.unicode() & 0xFF);
        astral16 += char(c.unicode() >> 8);
    }
    QTest::newRow("astral characters with stand-in low halves, utf-16")
        << astral16 << astral << fmt(Encoding::Utf16Le, false, LineEnd::Lf);
    // Big-endian UTF-32 built by hand: code points end at 10FFFF, so the top byte is zero and the
    // other three follow from high to low.
    QByteArray astral32("\0\0\xFE\xFF", 4);
    for (const uint cp : astral.toUcs4()) {
        astral32 += QByteArray(1, char(0)) + char(cp >> 16) + char(cp >> 8) + char(cp);
    }
    QTest::newRow("astral characters with stand-in low halves, utf-32")
        << astral32 << astral << fmt(Encoding::Utf32Be, false, LineEnd::Lf);
    // A lone U+DC01, U+D800 and U+DCE9 of the file's own, and a real U+2028.
    QTest::newRow("utf-16 unpaired surrogates")
        << QByteArray(
               "\xFF\xFE\x01\xDC"
               "a\0\x00\xD8"
               "b\0\xE9\xDC\x28\x20",
               14)
        << (QString(QChar(0xDD10)) + QChar(0xDE01) + "a" + QChar(0xDD00) + QChar(0xDE00) + "b" +
            QChar(0xDD13) + QChar(0xDE29) + QChar(0xDC01))
        << fmt(Encoding::Utf16Le, false, LineEnd::Lf);
    QTest::newRow("utf-16 high surrogate at the end")
        << QByteArray("\xFE\xFF\0a\xDB\xFF", 6) << (QString("a") + QChar(0xDD0F) + QChar(0xDE3F))
        << fmt(Encoding::Utf16Be, false, LineEnd::Lf);
    // D83D and DE00 stand here as two separate code points. Joined into the pair they would form
    // in UTF-16, they would be written back as four bytes and not eight.
    QTest::newRow("utf-32 surrogate code points")
        << QByteArray("\xFF\xFE\0\0\x3D\xD8\0\0\x00\xDE\0\0", 12)
        << (QString(QChar(0xDD00)) + QChar(0xDE3D) + QChar(0xDD18) + QChar(0xDE00))
        << fmt(Encoding::Utf32Le, false, LineEnd::Lf);
    // One odd byte in 2000 is not enough to call a file UTF-8: without any valid sequence it is
    // Windows-1252.
    QTest::newRow("latin-1 letters without any utf-8 sequence")
        << (QByteArray(2000, 'x') + "caf\xE9") << (QString(2000, u'x') + QString::fromUtf8("café"))
        << fmt(W, false, LineEnd::Lf);
    // One valid sequence against one stray byte is a tie and goes to Windows-1252, so the sequence
    // C3 A9 is read as two characters. The sequences have to outnumber the stray bytes, as in the
    // long text above with two to one.
    QTest::newRow("as many stray bytes as utf-8 sequences")
        << (QByteArray("\xC3\xA9 ") + QByteArray(3000, 'x') + "\xE9")
        << (QString::fromUtf8("Ã© ") + QString(3000, u'x') + QString::fromUtf8("é"))
        << fmt(W, false, LineEnd::Lf);
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QString("a\nb\n")
                          << fmt(U, false, LineEnd::CrLf);
    QTest::newRow("lf") << QByteArray("a\nb") << QString("a\nb") << fmt(U, false, LineEnd::Lf);
    QTest::newRow("cr") << QByteArray("a\rb\r") << QString("a\nb\n") << fmt(U, false, LineEnd::Cr);
    QTest::newRow("blank lines crlf")
        << QByteArray("\r\n\r\nx") << QString("\n\nx") << fmt(U, false, LineEnd::CrLf);
    // The CR is the last byte, so there is nothing after it that could make it a CRLF.
    QTest::newRow("trailing cr alone")
        << QByteArray("a\r") << QString("a\n") << fmt(U, false, LineEnd::Cr);
    QTest::newRow("1252 with crlf")
        << QByteArray("\xE9\r\n") << QString::fromUtf8("é\n") << fmt(W, false, LineEnd::CrLf);
}

void TestTextCodec::decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextFormat, format);

    const auto decoded = decode_text_file(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->text, text);
    QCOMPARE(int(decoded->format.encoding), int(format.encoding));
    QCOMPARE(decoded->format.bom, format.bom);
    QCOMPARE(int(decoded->format.line_end), int(format.line_end));

    // Each of these files has a single line-end style, so it must write back byte for byte.
    TextFormat f = decoded->format;
    QCOMPARE(encode_text_file(decoded->text, &f), bytes);
    // The text fitted its format, so encoding had no cause to change it.
    QVERIFY(f == decoded->format);
}

// The expected values are for these bytes alone. The test puts plain letters before and after
// them, which adds no breaks and no invalid bytes, so the counts and the line number still hold.
void TestTextCodec::decodes_at_every_offset_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // empty with nul: not a text file
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("line_end");
    QTest::addColumn<int>("invalid");
    QTest::addColumn<int>("first_invalid_line");
    QTest::addColumn<bool>("nul");

    const int U = int(Encoding::Utf8);
    const int lf = int(LineEnd::Lf);
    const int crlf = int(LineEnd::CrLf);
    const int cr = int(LineEnd::Cr);
    QTest::newRow("lf") << QByteArray("a\nb\n") << QString("a\nb\n") << U << lf << 0 << 0 << false;
    QTest::newRow("crlf") << QByteArray("a\r\n\r\nb") << QString("a\n\nb") << U << crlf << 0 << 0
                          << false;
    QTest::newRow("cr") << QByteArray("a\rb\r") << QString("a\nb\n") << U << cr << 0 << 0 << false;
    // The first CR stands alone and the second belongs to a CRLF: two breaks, not three. One of
    // each kind is a tie, which the first one, CR, wins.
    QTest::newRow("cr cr lf") << QByteArray("\r\r\n") << QString("\n\n") << U << cr << 0 << 0
                              << false;
    // Two LF and two CRLF; the file opens with LF, so LF is the style.
    QTest::newRow("tie goes to the first style")
        << QByteArray("a\nb\r\nc\r\nd\n") << QString("a\nb\nc\nd\n") << U << lf << 0 << 0 << false;
    QTest::newRow("two, three and four bytes")
        << QByteArray("caf\xC3\xA9\r\n\xE2\x82\xAC\r\n\xF0\x9F\x98\x80\r\n")
        << QString::fromUtf8("café\n€\n\xF0\x9F\x98\x80\n") << U << crlf << 0 << 0 << false;
    // Vertical tab and form feed are no line breaks here; they stay in the text and do not affect
    // the style.
    QTest::newRow("tabs and controls stay")
        << QByteArray("\t<p>\x01\x0B\x0C\x0E\x7F\n") << QString("\t<p>\x01\x0B\x0C\x0E\x7F\n") << U
        << lf << 0 << 0 << false;
    QTest::newRow("line-break characters as stand-ins")
        << QByteArray("\xE2\x80\xA8\xE2\x80\xA9\xEF\xB7\x90\xEF\xB7\x91")
        << (QString(QChar(0xDC01)) + QChar(0xDC02) + QChar(0xDC03) + QChar(0xDC04)) << U << lf << 0
        << 0 << false;
    QTest::newRow("stray bytes among more utf-8 stay utf-8")
        << QByteArray("ok \xC3\xA9 \xE2\x82\xAC \xC3\xBC \xC3\x9F\r\n\xE9\r\nend \xE2\x82")
        << (QString::fromUtf8("ok é € ü ß\n") + QChar(0xDCE9) + "\nend " + QChar(0xDCE2) +
            QChar(0xDC82))
        << U << crlf << 3 << 2 << false;
    // The stray bytes of the row above without any valid sequence. Windows-1252 has a reading for
    // each of them, so none is counted as invalid: E2 82 becomes U+00E2 and U+201A.
    QTest::newRow("stray bytes without utf-8 read as windows-1252")
        << QByteArray("ok\r\n\xE9\r\nend \xE2\x82")
        << (QString::fromUtf8("ok\né\nend â") + QChar(0x201A)) << int(Encoding::Windows1252) << crlf
        << 0 << 0 << false;
    QTest::newRow("many stray bytes read as windows-1252")
        << QByteArray("\xE9\xE9\xE9\xE9\r\n\x80\x93\x94\xE9\xE9\xE9")
        << QString::fromUtf8("éééé\n€“”ééé") << int(Encoding::Windows1252) << crlf << 0 << 0
        << false;
    // The test goes on to the next file once decoding has refused this one, so the other columns
    // of a nul row are not compared.
    QTest::newRow("nul") << QByteArray("a\r\n\0b", 5) << QString() << U << crlf << 0 << 0 << true;
    QTest::newRow("nul among windows-1252")
        << QByteArray("\xE9\xE9\xE9\xE9\xE9\0\xE9\xE9\xE9\xE9\xE9", 11) << QString() << U << lf << 0
        << 0 << true;
}

// Long plain stretches go through in blocks; whatever the text around them, the block edges
// must not show: every case is decoded with the stretch before it one byte longer each time,
// and at the end of the file or followed by more text.
void TestTextCodec::decodes_at_every_offset() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(int, line_end);
    QFETCH(int, invalid);
    QFETCH(int, first_invalid_line);
    QFETCH(bool, nul);
    // Forty lengths in a row, 4000 to 4039, bring the case to every starting position within a
    // block of up to 40 bytes.
    for (int pad = 0; pad < 40; ++pad) {
        for (const bool more : {false, true}) {
            // Long enough that three stray bytes are fewer than one in a thousand.
            const QByteArray lead(4000 + pad, 'x');
            // Without a tail the case ends the file, where a CR or a cut-off sequence has nothing
            // behind it; with one, more text follows.
            const QByteArray tail = more ? QByteArray(17, 'y') : QByteArray();
            const QByteArray file = lead + bytes + tail;
            // All 80 files of a row share its name, so a failure has to say which of them it was.
            const QString at = QStringLiteral("pad %1, more %2").arg(pad).arg(more);
            const auto decoded = decode_text_file(file);
            // Decoding must fail for the rows with a NUL and for no others.
            QVERIFY2(decoded.has_value() != nul, qPrintable(at));
            if (nul) {
                continue;
            }
            QVERIFY2(decoded->text == QString::fromLatin1(lead) + text + QString::fromLatin1(tail),
                     qPrintable(at));
            QVERIFY2(int(decoded->format.encoding) == encoding, qPrintable(at));
            QVERIFY2(int(decoded->format.line_end) == line_end, qPrintable(at));
            QVERIFY2(!decoded->keep_original, qPrintable(at));
            QVERIFY2(decoded->invalid_bytes == invalid, qPrintable(at));
            QVERIFY2(decoded->first_invalid_line == first_invalid_line, qPrintable(at));
            // Mixed breaks too: each is written as it was read.
            TextFormat f = decoded->format;
            QVERIFY2(encode_text_file(decoded->text, &f) == file, qPrintable(at));
        }
    }
}

// The typed column assumes the edit made in mixed_breaks(), which puts a line "z" behind the first
// line.
void TestTextCodec::mixed_breaks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("typed");  // with a line "z" typed after the first
    // One break of each kind is a tie, so LF, the first, is the style. The typed break becomes LF
    // while the one after b keeps its CRLF.
    QTest::newRow("lf then crlf") << QByteArray("a\nb\r\nc") << int(LineEnd::Lf)
                                  << QByteArray("a\nz\nb\r\nc");
    QTest::newRow("cr then lf") << QByteArray("a\rb\nc") << int(LineEnd::Cr)
                                << QByteArray("a\rz\rb\nc");
    QTest::newRow("crlf then cr") << QByteArray("a\r\nb\rc") << int(LineEnd::CrLf)
                                  << QByteArray("a\r\nz\r\nb\rc");
    // The first break is a CR, but LF occurs twice and wins. The CR is still written as it was
    // read.
    QTest::newRow("one cr then two lf")
        << QByteArray("a\rb\nc\n") << int(LineEnd::Lf) << QByteArray("a\rz\nb\nc\n");
    // LF comes first, yet two CRLF outvote it: the break after a stays LF and the typed one
    // becomes CRLF.
    QTest::newRow("crlf majority")
        << QByteArray("a\nb\r\nc\r\n") << int(LineEnd::CrLf) << QByteArray("a\nz\r\nb\r\nc\r\n");
}

// Each break keeps its own bytes, unchanged or edited; a break typed takes the style most
// breaks use, a tie going to the first break's style.
void TestTextCodec::mixed_breaks() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, style);
    QFETCH(QByteArray, typed);
    auto decoded = decode_text_file(bytes);
    QVERIFY(decoded.has_value());
    // The rows agree in their first five characters; some end in one more break.
    QCOMPARE(decoded->text.left(5), QString("a\nb\nc"));
    QCOMPARE(int(decoded->format.line_end), style);
    QVERIFY(!decoded->keep_original);
    // The text has "\n" for every kind of break, so what tells them apart has to travel in the
    // format.
    TextFormat f = decoded->format;
    QCOMPARE(encode_text_file(decoded->text, &f), bytes);
    QString edited = decoded->text;
    // This puts the new break in front of the old one, but "a\nz\nb" does not show which is which.
    // The rows expect the break after a to keep its bytes and the one after z to count as typed.
    edited.insert(1, QStringLiteral("\nz"));
    QCOMPARE(encode_text_file(edited, &f), typed);
    // Written again as saved, the new break stays what it became.
    QCOMPARE(encode_text_file(edited, &f), typed);
}

void TestTextCodec::not_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nul alone") << QByteArray(1, '\0');
    QTest::newRow("nul inside text") << QByteArray("<HTML>\0</HTML>", 14);
    QTest::newRow("nul after a mark") << QByteArray("\xEF\xBB\xBF\0", 4);
    // Zero bytes are ordinary in UTF-16, as in the "<" before it. Only the unit 00 00, a NUL
    // character after decoding, makes the file no text.
    QTest::newRow("utf-16 NUL character") << QByteArray("\xFF\xFE<\0\0\0", 6);
}

void TestTextCodec::not_text() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!decode_text_file(bytes).has_value());
}

// format_after differs from format where Windows-1252 cannot hold the text. The bytes then go out
// as UTF-8 and the format records it, so it keeps describing what was written.
void TestTextCodec::encodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextFormat>("format_after");

    const auto U = Encoding::Utf8;
    const auto W = Encoding::Windows1252;
    QTest::newRow("lf as lf") << QString("a\nb\n") << fmt(U, false, LineEnd::Lf)
                              << QByteArray("a\nb\n") << fmt(U, false, LineEnd::Lf);
    QTest::newRow("lf as crlf") << QString("a\n\nb") << fmt(U, false, LineEnd::CrLf)
                                << QByteArray("a\r\n\r\nb") << fmt(U, false, LineEnd::CrLf);
    QTest::newRow("lf as cr") << QString("a\nb\n") << fmt(W, false, LineEnd::Cr)
                              << QByteArray("a\rb\r") << fmt(W, false, LineEnd::Cr);
    QTest::newRow("utf-8 with mark")
        << QString::fromUtf8("é") << fmt(U, true, LineEnd::Lf) << QByteArray("\xEF\xBB\xBF\xC3\xA9")
        << fmt(U, true, LineEnd::Lf);
    // The mark is written even when there is no text behind it, so a file of only a mark survives
    // a save.
    QTest::newRow("empty text with mark")
        << QString() << fmt(U, true, LineEnd::Lf) << QByteArray("\xEF\xBB\xBF")
        << fmt(U, true, LineEnd::Lf);
    QTest::newRow("1252 accented and euro")
        << (QString::fromUtf8("é") + QChar(0x20AC)) << fmt(W, false, LineEnd::Lf)
        << QByteArray("\xE9\x80") << fmt(W, false, LineEnd::Lf);
    // Bytes 81 and 9D have no character of their own in Windows-1252, so the code points of the
    // same value can use them.
    QTest::newRow("1252 undefined code points")
        << (QString(QChar(0x81)) + QChar(0x9D)) << fmt(W, false, LineEnd::Lf)
        << QByteArray("\x81\x9D") << fmt(W, false, LineEnd::Lf);
    // The switch covers the whole text: the accented letter, which Windows-1252 has as E9, goes
    // out as C3 A9 too. The line-end style is kept.
    QTest::newRow("greek letter switches to utf-8")
        << QString::fromUtf8("caf\xC3\xA9 \xCE\xB1\n") << fmt(W, false, LineEnd::CrLf)
        << QByteArray("caf\xC3\xA9 \xCE\xB1\r\n") << fmt(U, false, LineEnd::CrLf);
    // Byte 80 is the euro sign in Windows-1252. Writing U+0080 as that byte would read back as a
    // different character, so the text goes out as UTF-8.
    QTest::newRow("C1 control without a 1252 byte switches to utf-8")
        << QString(QChar(0x80)) << fmt(W, false, LineEnd::Lf) << QByteArray("\xC2\x80")
        << fmt(U, false, LineEnd::Lf);
    QTest::newRow("emoji switches to utf-8")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << fmt(W, false, LineEnd::Lf)
        << QByteArray("\xF0\x9F\x98\x80") << fmt(U, false, LineEnd::Lf);
}

void TestTextCodec::encodes() {
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(TextFormat, format_after);

    TextFormat f = format;
    QCOMPARE(encode_text_file(text, &f), bytes);
    QCOMPARE(int(f.encoding), int(format_after.encoding));
    QCOMPARE(f.bom, format_after.bom);
    QCOMPARE(int(f.line_end), int(format_after.line_end));

    // What was written reads back as the same text.
    const auto back = decode_text_file(bytes);
    QVERIFY(back.has_value());
    QCOMPARE(back->text, text);
}

void TestTextCodec::normalizes_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("none") << QString("abc") << QString("abc");
    QTest::newRow("mixed") << QString("a\r\nb\rc\nd") << QString("a\nb\nc\nd");
    // Only the second CR pairs with the LF, so the result is two breaks.
    QTest::newRow("cr cr lf") << QString("\r\r\n") << QString("\n\n");
    // CR pairs only with an LF that follows it. In this order they are two separate breaks.
    QTest::newRow("lf cr") << QString("\n\r") << QString("\n\n");
    QTest::newRow("trailing cr") << QString("x\r") << QString("x\n");
}

void TestTextCodec::normalizes() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(normalize_line_breaks(in), out);
}

// Valid UTF-8 wins over a declaration, so the other rows put bytes behind the tag that are not
// valid UTF-8. The charset column is the name the format records; it is empty where the
// declaration was not followed.
void TestTextCodec::declared_charsets_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("charset");
    const QByteArray head = "<meta charset=\"ISO-8859-2\">";
    QTest::newRow("iso-8859-2") << (head + "\xB1\xE6")
                                << QString::fromUtf8(R"(<meta charset="ISO-8859-2">ąć)")
                                << int(Encoding::Declared) << QString("ISO-8859-2");
    QTest::newRow("windows-1250 in http-equiv")
        << QByteArray(
               "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=windows-1250'>\x9A")
        << QString::fromUtf8(
               "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=windows-1250'>š")
        << int(Encoding::Declared) << QString("windows-1250");
    QTest::newRow("koi8-r") << QByteArray("<meta charset=koi8-r>\xC1\xC2")
                            << QString::fromUtf8("<meta charset=koi8-r>аб")
                            << int(Encoding::Declared) << QString("koi8-r");
    QTest::newRow("shift_jis") << QByteArray("<meta charset=\"Shift_JIS\">\x82\xA0")
                               << QString::fromUtf8("<meta charset=\"Shift_JIS\">あ")
                               << int(Encoding::Declared) << QString("Shift_JIS");
    QTest::newRow("armscii-8 through iconv") << QByteArray("<meta charset=ARMSCII-8>\xB2\xB3")
                                             << QString::fromUtf8("<meta charset=ARMSCII-8>Աա")
                                             << int(Encoding::Declared) << QString("ARMSCII-8");
    // ISO-8859-1 is read as Windows-1252, in which 80 is the euro sign. The encoding says so,
    // while the declared name is still recorded.
    QTest::newRow("latin-1 reads as windows-1252")
        << QByteArray("<meta charset=iso-8859-1>\x80\xE9")
        << QString::fromUtf8("<meta charset=iso-8859-1>€é") << int(Encoding::Windows1252)
        << QString("iso-8859-1");
    QTest::newRow("unknown name falls through to windows-1252")
        << QByteArray("<meta charset=no-such-set>\xE9")
        << QString::fromUtf8("<meta charset=no-such-set>é") << int(Encoding::Windows1252)
        << QString();
    QTest::newRow("valid utf-8 beats the declaration")
        << QByteArray("<meta charset=koi8-r>\xC3\xA9")
        << QString::fromUtf8("<meta charset=koi8-r>é") << int(Encoding::Utf8) << QString();
    // Without a byte-order mark the page cannot be in UTF-16 or UTF-32: the declaration was
    // read as ASCII, so it goes by the rules for undeclared pages.
    QTest::newRow("utf-16 declared without a mark")
        << QByteArray("<meta charset=\"utf-16\">caf\xE9")
        << QString::fromUtf8("<meta charset=\"utf-16\">café") << int(Encoding::Windows1252)
        << QString();
    QTest::newRow("UTF-16LE in http-equiv without a mark")
        << QByteArray("<meta http-equiv=Content-Type content='text/html; charset=UTF-16LE'>\xE9!")
        << QString::fromUtf8(
               "<meta http-equiv=Content-Type content='text/html; charset=UTF-16LE'>é!")
        << int(Encoding::Windows1252) << QString();
    QTest::newRow("utf-32 declared without a mark")
        << QByteArray("<meta charset=utf-32>\xE9\xE8\xE0")
        << QString::fromUtf8("<meta charset=utf-32>éèà") << int(Encoding::Windows1252) << QString();
    // A misplaced hyphen must not open a way round the rule for UTF-32: the page still reads as
    // Windows-1252.
    QTest::newRow("utf-32 under another spelling")
        << QByteArray("<meta charset=\"ut-f32\">\xE9\r\n")
        << QString::fromUtf8("<meta charset=\"ut-f32\">é\n") << int(Encoding::Windows1252)
        << QString();
    // The UTF-7 escape is not decoded; it stays in the text as the characters it is written with.
    QTest::newRow("utf-7 declared") << QByteArray("<meta charset=utf-7>+AGEA-\xE9")
                                    << QString::fromUtf8("<meta charset=utf-7>+AGEA-é")
                                    << int(Encoding::Windows1252) << QString();
    // The blanks push the tag beyond the part that is searched, so C1 C2 are two accented Latin
    // letters and not the Cyrillic ones of the koi8-r row.
    QTest::newRow("declaration after 1024 bytes is not read")
        << (QByteArray(1030, ' ') + "<meta charset=koi8-r>\xC1\xC2")
        << (QString(1030, u' ') + QString::fromUtf8("<meta charset=koi8-r>ÁÂ"))
        << int(Encoding::Windows1252) << QString();
}

void TestTextCodec::declared_charsets() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(QString, charset);
    auto decoded = decode_text_file(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->text, text);
    QCOMPARE(int(decoded->format.encoding), encoding);
    QCOMPARE(decoded->format.charset, charset);
    QCOMPARE(decoded->invalid_bytes, 0);
    // Written back in the same charset, and edits stay in it.
    TextFormat f = decoded->format;
    QCOMPARE(encode_text_file(decoded->text, &f), bytes);
    QCOMPARE(int(f.encoding), encoding);
}

void TestTextCodec::invalid_bytes_are_counted() {
    QByteArray bytes = "line one\r\nline two\r\n";
    // 600 lines of nine bytes with two sequences each: 1200 valid sequences and more than 5400
    // bytes stand against three stray bytes, so the file stays UTF-8.
    for (int i = 0; i < 600; ++i) {
        bytes +=
            "Gr\xC3\xBC\xC3\x9F"
            "e\r\n";
    }
    bytes += "bad \xE9 and \xFF\xFE here\r\n";
    const auto decoded = decode_text_file(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(int(decoded->format.encoding), int(Encoding::Utf8));
    QCOMPARE(decoded->invalid_bytes, 3);
    // Two opening lines and the 600 from the loop come before the bad one: 2 + 600 + 1 = 603.
    QCOMPARE(decoded->first_invalid_line, 603);
    QVERIFY(decoded->text.contains(QString::fromUtf8("Grüße\n")));
    QVERIFY(decoded->text.contains(QString("bad ") + QChar(0xDCE9) + " and " + QChar(0xDCFF) +
                                   QChar(0xDCFE)));
    // An edit elsewhere keeps the stray bytes and the UTF-8 around them.
    TextFormat f = decoded->format;
    QString edited = decoded->text;
    // An insertion at the very front shifts every position, so stray bytes and breaks must not be
    // found again by their old offsets.
    edited.prepend(QChar(0x2192));
    QCOMPARE(encode_text_file(edited, &f), "\xE2\x86\x92" + bytes);
}

// The first break is a CR, but a thousand LF follow. The majority sets the style; the first break
// matters only in a tie.
void TestTextCodec::stray_cr_does_not_decide_the_style() {
    QByteArray bytes = "#!/bin/sh\r";
    for (int i = 0; i < 1000; ++i) {
        bytes += "echo " + QByteArray::number(i) + "\n";
    }
    auto decoded = decode_text_file(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(int(decoded->format.line_end), int(LineEnd::Lf));
    QVERIFY(!decoded->keep_original);
    QCOMPARE(encode_text_file(decoded->text, &decoded->format), bytes);
    const QString edited = decoded->text + QStringLiteral("exit\n");
    // The appended line gets LF, and the lone CR after the first line is still written as CR.
    QCOMPARE(encode_text_file(edited, &decoded->format), bytes + "exit\n");
}

// Each row gives three outcomes: whether the charset holds the text, the bytes when missing
// characters become numeric references, and the bytes as UTF-8. Rows that hold leave utf8 empty,
// as it is not compared for them.
void TestTextCodec::single_byte_charsets_that_cannot_hold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<QByteArray>("references");
    QTest::addColumn<QByteArray>("utf8");  // what it becomes as UTF-8 when it cannot be held
    QTest::newRow("1252 holds euro") << QString::fromUtf8("é€") << int(Encoding::Windows1252)
                                     << QString() << true << QByteArray("\xE9\x80") << QByteArray();
    // U+2192 is 8594 in decimal, the number that the reference carries.
    QTest::newRow("1252 arrow") << QString::fromUtf8("a→b") << int(Encoding::Windows1252)
                                << QString() << false << QByteArray("a&#8594;b")
                                << QByteArray(
                                       "a\xE2\x86\x92"
                                       "b");
    // The character takes two units in a QString but must give a single reference, 1F600 = 128512,
    // not one for each half.
    QTest::newRow("1252 emoji is one reference")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << int(Encoding::Windows1252) << QString() << false
        << QByteArray("&#128512;") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("1252 emoji with a low half like a stand-in")
        << QString::fromUtf8("\xF0\x9F\x90\x81") << int(Encoding::Windows1252) << QString() << false
        << QByteArray("&#128001;") << QByteArray("\xF0\x9F\x90\x81");
    QTest::newRow("1252 line separator")
        << (QString("x") + QChar(0xDC01)) << int(Encoding::Windows1252) << QString() << false
        << QByteArray("x&#8232;") << QByteArray("x\xE2\x80\xA8");
    // Only the arrow is replaced; the letters on both sides have bytes of their own in ISO-8859-2,
    // B1 and E9.
    QTest::newRow("iso-8859-2 arrow and ą")
        << QString::fromUtf8("ą→é") << int(Encoding::Declared) << QString("ISO-8859-2") << false
        << QByteArray("\xB1&#8594;\xE9") << QString::fromUtf8("ą→é").toUtf8();
    QTest::newRow("iso-8859-2 mahjong tile")
        << QString::fromUtf8("\xF0\x9F\x80\x84") << int(Encoding::Declared) << QString("ISO-8859-2")
        << false << QByteArray("&#126980;") << QByteArray("\xF0\x9F\x80\x84");
    QTest::newRow("shift_jis holds kana")
        << QString::fromUtf8("あ") << int(Encoding::Declared) << QString("Shift_JIS") << true
        << QByteArray("\x82\xA0") << QByteArray();
    QTest::newRow("armscii-8 arrow")
        << QString::fromUtf8("Ա→") << int(Encoding::Declared) << QString("ARMSCII-8") << false
        << QByteArray("\xB2&#8594;") << QString::fromUtf8("Ա→").toUtf8();
    // The two letters look alike, but KOI8-R has only the Cyrillic one. The Greek alpha, U+03B1 =
    // 945, needs a reference.
    QTest::newRow("koi8-r greek") << QString::fromUtf8("аα") << int(Encoding::Declared)
                                  << QString("KOI8-R") << false << QByteArray("\xC1&#945;")
                                  << QString::fromUtf8("аα").toUtf8();
}

void TestTextCodec::single_byte_charsets_that_cannot_hold() {
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(QString, charset);
    QFETCH(bool, holds);
    QFETCH(QByteArray, references);
    QFETCH(QByteArray, utf8);
    TextFormat f;
    f.encoding = Encoding(encoding);
    f.charset = charset;
    QCOMPARE(can_encode(text, f), holds);
    TextFormat g = f;
    // The third argument asks for references. With them any of these texts fits, so the encoding
    // in the format must stay as it was.
    QCOMPARE(encode_text_file(text, &g, true), references);
    QCOMPARE(int(g.encoding), encoding);
    // Without references the text goes out as UTF-8, and the format says so.
    if (!holds) {
        TextFormat u = f;
        QCOMPARE(encode_text_file(text, &u), utf8);
        QCOMPARE(int(u.encoding), int(Encoding::Utf8));
        // The charset name goes as well; otherwise the format would name a charset that the bytes
        // no longer use.
        QCOMPARE(u.charset, QString());
    }
}

// at is the offset of the name itself, behind any quote: "<head>" has 6 characters and "<meta
// charset=" with its quote 15, so the name begins at 21. With no name found it is -1.
void TestTextCodec::finds_declarations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("at");
    QTest::newRow("html5") << QString("<head><meta charset=\"utf-8\">") << QString("utf-8") << 21;
    QTest::newRow("http-equiv")
        << QString("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">")
        << QString("ISO-8859-2") << 60;
    QTest::newRow("spaces and single quotes")
        << QString("<META CHARSET = 'koi8-r' >") << QString("koi8-r") << 17;
    // The word charset counts only inside a meta tag.
    QTest::newRow("charset outside meta") << QString("<p>charset=koi8-r</p>") << QString() << -1;
    QTest::newRow("empty name") << QString("<meta charset=\"\">") << QString() << -1;
}

void TestTextCodec::finds_declarations() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, at);
    // Starts at 0, which no row expects, so the -1 for "nothing found" has to come from the call.
    qsizetype where = 0;
    QCOMPARE(declared_charset(text, &where), name);
    QCOMPARE(int(where), at);
}

// A UTF-16 page may hold any unit, stand-ins' values included: its own unpaired surrogates
// become stand-ins of their own, so that nothing is taken for something else, edited or not.
void TestTextCodec::stand_ins_never_meet_a_files_characters() {
    // An unpaired U+DC01, then a real U+2028, then an unpaired U+DC80.
    const QByteArray page("\xFF\xFE\x01\xDC\x28\x20\x80\xDC", 8);
    auto decoded = decode_text_file(page);
    QVERIFY(decoded.has_value());
    QVERIFY(!decoded->keep_original);
    TextFormat f = decoded->format;
    QCOMPARE(encode_text_file(QStringLiteral("<p>") + decoded->text, &f),
             QByteArray("\xFF\xFE<\0p\0>\0\x01\xDC\x28\x20\x80\xDC", 14));
    // As UTF-8 (which cannot hold a surrogate) the separator stays itself, and neither
    // surrogate becomes a character or a byte.
    TextFormat u;
    QCOMPARE(encode_text_file(decoded->text, &u),
             QByteArray("\xEF\xBF\xBD\xE2\x80\xA8\xEF\xBF\xBD"));
    // An invalid byte of a UTF-8 page is no character of a UTF-16 one.
    TextFormat w = decoded->format;
    // DCE9 stands for the byte E9, which has no meaning in UTF-16. It goes out as U+FFFD, low byte
    // first, and not as the surrogate DCE9.
    QCOMPARE(encode_text_file(QString(QChar(0xDCE9)), &w), QByteArray("\xFF\xFE\xFD\xFF", 4));
}

// Whatever the bytes, what is read is written back as it was, as long as it reads as text.
void TestTextCodec::random_files_round_trip() {
    // Built from a plain string, so it cannot contain a zero byte; zeros come in through the marks
    // and the fully random bytes below.
    const QByteArray alphabet(
        "ab<>\r\n\r\n \x80\xA9\xC3\xE2\xED\xF0\x9F\xBF\xD8\xDC\xDE\xFE\xFF\x01");
    const QByteArray marks[] = {
        QByteArray(),           QByteArray("\xEF\xBB\xBF"),    QByteArray("\xFF\xFE"),
        QByteArray("\xFE\xFF"), QByteArray("\xFF\xFE\0\0", 4), QByteArray("\0\0\xFE\xFF", 4)};
    // The fixed seed draws the same files on every run, so a failure can be repeated.
    QRandomGenerator random(21);
    int checked = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = marks[random.bounded(6)];
        const int length = int(random.bounded(40));
        for (int i = 0; i < length; ++i) {
            // One byte in eight can have any value; the others come from the alphabet, so that
            // breaks and multi-byte sequences, whole or broken, turn up often.
            bytes += random.bounded(8) == 0 ? char(random.bounded(256))
                                            : alphabet[random.bounded(int(alphabet.size()))];
        }
        const auto decoded = decode_text_file(bytes);
        // Files refused as not being text have nothing to write back, and those marked
        // keep_original are not held to the round trip here.
        if (!decoded || decoded->keep_original) {
            continue;
        }
        TextFormat f = decoded->format;
        // The hex dump shows the failing file in full, since its bytes are not readable as text.
        QVERIFY2(encode_text_file(decoded->text, &f) == bytes, bytes.toHex(' ').constData());
        ++checked;
    }
    // Without this the test would pass even if nearly every file were skipped: more than half of
    // the 20000 must really have been compared.
    QVERIFY(checked > 10000);
}

// Creates no application object, so nothing in these tests may rely on one or on an event loop.
QTEST_APPLESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
