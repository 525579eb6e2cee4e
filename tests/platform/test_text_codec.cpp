#include <QtTest>

#include "platform/text_codec.h"

using namespace kalvane;

Q_DECLARE_METATYPE(kalvane::TextFormat)

namespace {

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
    void mixed_breaks_data();
    void mixed_breaks();
    void not_text_data();
    void not_text();
    void encodes_data();
    void encodes();
    void normalizes_data();
    void normalizes();
};

void TestTextCodec::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");

    const auto U = Encoding::Utf8;
    const auto W = Encoding::Windows1252;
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
    QTest::newRow("second mark stays in the text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << (QString(QChar(0xFEFF)) + "x")
        << fmt(U, true, LineEnd::Lf);
    QTest::newRow("1252 accented") << QByteArray("caf\xE9 na\xEFve")
                                   << QString::fromUtf8("café naïve") << fmt(W, false, LineEnd::Lf);
    QTest::newRow("1252 high range") << QByteArray("\x80\x85\x93quote\x94\x9F")
                                     << (QString(QChar(0x20AC)) + QChar(0x2026) + QChar(0x201C) +
                                         "quote" + QChar(0x201D) + QChar(0x0178))
                                     << fmt(W, false, LineEnd::Lf);
    QTest::newRow("1252 undefined bytes")
        << QByteArray("\x81\x8D\x8F\x90\x9D")
        << (QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D))
        << fmt(W, false, LineEnd::Lf);
    QTest::newRow("truncated utf-8 falls to 1252")
        << QByteArray("ab\xC3") << (QString("ab") + QChar(0xC3)) << fmt(W, false, LineEnd::Lf);
    QTest::newRow("overlong utf-8 falls to 1252")
        << QByteArray("\xC0\xAF") << (QString(QChar(0xC0)) + QChar(0xAF))
        << fmt(W, false, LineEnd::Lf);
    QTest::newRow("encoded surrogate falls to 1252")
        << QByteArray("\xED\xA0\x80") << (QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC))
        << fmt(W, false, LineEnd::Lf);
    QTest::newRow("mark then invalid utf-8: the mark is text")
        << QByteArray("\xEF\xBB\xBF\xE9")
        << (QString(QChar(0xEF)) + QChar(0xBB) + QChar(0xBF) + QChar(0xE9))
        << fmt(W, false, LineEnd::Lf);
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QString("a\nb\n")
                          << fmt(U, false, LineEnd::CrLf);
    QTest::newRow("lf") << QByteArray("a\nb") << QString("a\nb") << fmt(U, false, LineEnd::Lf);
    QTest::newRow("cr") << QByteArray("a\rb\r") << QString("a\nb\n") << fmt(U, false, LineEnd::Cr);
    QTest::newRow("blank lines crlf")
        << QByteArray("\r\n\r\nx") << QString("\n\nx") << fmt(U, false, LineEnd::CrLf);
    QTest::newRow("trailing cr alone")
        << QByteArray("a\r") << QString("a\n") << fmt(U, false, LineEnd::Cr);
    QTest::newRow("1252 with crlf and mark")
        << QByteArray("\xEF\xBB\xBF\xE9\r\n")
        << (QString(QChar(0xEF)) + QChar(0xBB) + QChar(0xBF) + QChar(0xE9) + "\n")
        << fmt(W, false, LineEnd::CrLf);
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
    QVERIFY(f == decoded->format);
}

void TestTextCodec::mixed_breaks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("lf then crlf") << QByteArray("a\nb\r\nc") << int(LineEnd::Lf)
                                  << QByteArray("a\nb\nc");
    QTest::newRow("cr then lf") << QByteArray("a\rb\nc") << int(LineEnd::Cr)
                                << QByteArray("a\rb\rc");
    QTest::newRow("crlf then cr") << QByteArray("a\r\nb\rc") << int(LineEnd::CrLf)
                                  << QByteArray("a\r\nb\r\nc");
}

// The first break found decides the style; the others are written back in it.
void TestTextCodec::mixed_breaks() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, style);
    QFETCH(QByteArray, written);
    auto decoded = decode_text_file(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->text, QString("a\nb\nc"));
    QCOMPARE(int(decoded->format.line_end), style);
    QCOMPARE(encode_text_file(decoded->text, &decoded->format), written);
}

void TestTextCodec::not_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nul alone") << QByteArray(1, '\0');
    QTest::newRow("nul inside text") << QByteArray("<HTML>\0</HTML>", 14);
    QTest::newRow("nul after a mark") << QByteArray("\xEF\xBB\xBF\0", 4);
    QTest::newRow("utf-16 text") << QByteArray("\xFF\xFE<\0H\0", 6);
}

void TestTextCodec::not_text() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!decode_text_file(bytes).has_value());
}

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
    QTest::newRow("empty text with mark")
        << QString() << fmt(U, true, LineEnd::Lf) << QByteArray("\xEF\xBB\xBF")
        << fmt(U, true, LineEnd::Lf);
    QTest::newRow("1252 accented and euro")
        << (QString::fromUtf8("é") + QChar(0x20AC)) << fmt(W, false, LineEnd::Lf)
        << QByteArray("\xE9\x80") << fmt(W, false, LineEnd::Lf);
    QTest::newRow("1252 undefined code points")
        << (QString(QChar(0x81)) + QChar(0x9D)) << fmt(W, false, LineEnd::Lf)
        << QByteArray("\x81\x9D") << fmt(W, false, LineEnd::Lf);
    QTest::newRow("greek letter switches to utf-8")
        << QString::fromUtf8("caf\xC3\xA9 \xCE\xB1\n") << fmt(W, false, LineEnd::CrLf)
        << QByteArray("caf\xC3\xA9 \xCE\xB1\r\n") << fmt(U, false, LineEnd::CrLf);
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
    QTest::newRow("cr cr lf") << QString("\r\r\n") << QString("\n\n");
    QTest::newRow("lf cr") << QString("\n\r") << QString("\n\n");
    QTest::newRow("trailing cr") << QString("x\r") << QString("x\n");
}

void TestTextCodec::normalizes() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(normalize_line_breaks(in), out);
}

QTEST_APPLESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
