/*
 * Checks the RTF side of EditorBuffer from the outside: RTF goes in over the selection with
 * setSelRTF, comes out with TextRTF, and the result is read back through the buffer's Sel members.
 * Formatting is compared as one string per character, so a failure shows all nine values together.
 * Fresh buffers are made before each test row; the round trip loads one, writes it out and reads
 * that into the other.
 */
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "editor/editor_buffer.h"
#include "rtf/editor_buffer_rtf.h"
#include "rtf_probe.h"

using namespace kalvane;

namespace {

constexpr double kDpi = 96;

// One character's formatting through the buffer's members, -1 / "?" standing for mixed.
QString members_at(EditorBuffer& b, int offset) {
    // Reading goes through the selection, so whatever the caller had selected is lost.
    b.setSelStart(offset);
    b.setSelLength(1);
    // An empty optional is the mixed state, distinct from a value of false, which prints as 0.
    const auto flag = [](std::optional<bool> v) { return v ? QString::number(int(*v)) : "?"; };
    return QStringList{flag(b.SelBold()),
                       flag(b.SelItalic()),
                       flag(b.SelUnderline()),
                       flag(b.SelStrikethru()),
                       b.SelFontName().value_or("?"),
                       b.SelFontSize() ? QString::number(*b.SelFontSize()) : "?",
                       b.SelColor() ? QString::number(*b.SelColor(), 16) : "?",
                       b.SelAlignment() ? QString::number(*b.SelAlignment()) : "?",
                       QString::number(b.SelIndent())}
        .join(u' ');
}

}  // namespace

class TestEditorBufferRtf : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void sel_rtf_replaces_the_selection();
    void members_read_the_rtf_data();
    void members_read_the_rtf();
    void mixed_selection_reads_mixed();
    void text_rtf_round_trip_data();
    void text_rtf_round_trip();

  private:
    std::unique_ptr<EditorBuffer> a_;
    std::unique_ptr<EditorBuffer> b_;
};

void TestEditorBufferRtf::init() {
    a_ = std::make_unique<EditorBuffer>(nullptr, kDpi);
    b_ = std::make_unique<EditorBuffer>(nullptr, kDpi);
    // Courier New 10 differs from the DejaVu Serif 12 that the sample rows expect, so a member
    // still showing the buffer's own font fails them.
    FontChoice base;
    base.name = QStringLiteral("Courier New");
    base.size = 10;
    a_->setFont(base);
    b_->setFont(base);
}

void TestEditorBufferRtf::cleanup() {
    a_.reset();
    b_.reset();
}

void TestEditorBufferRtf::sel_rtf_replaces_the_selection() {
    a_->setText(QStringLiteral("Hello world!"));
    a_->setSelStart(6);
    a_->setSelLength(5);
    // The spy starts after setText, so the one change counted below is the replacement itself.
    QSignalSpy changes(a_.get(), &EditorBuffer::Change);
    setSelRTF(*a_, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 {\\b big}\\par new\\par}");
    QCOMPARE(a_->Text(), QStringLiteral("Hello big\nnew!"));
    // The cursor ends behind the new text: 6 + 3 for "big" + 1 for the break + 3 for "new" = 13.
    QCOMPARE(a_->SelStart(), 13);
    QCOMPARE(a_->SelLength(), 0);
    QCOMPARE(changes.count(), 1);
}

// The expected strings follow the field order of members_at. Colour is hex with red in the low
// byte, so pure red reads ff.
void TestEditorBufferRtf::members_read_the_rtf_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("members");
    QTest::newRow("plain") << "Plain start"
                           << "0 0 0 0 DejaVu Serif 12 0 0 0";
    QTest::newRow("bold") << "bold"
                          << "1 0 0 0 DejaVu Serif 12 0 0 0";
    QTest::newRow("italic") << "italic"
                            << "0 1 0 0 DejaVu Serif 12 0 0 0";
    QTest::newRow("underline") << "under"
                               << "0 0 1 0 DejaVu Serif 12 0 0 0";
    QTest::newRow("strike") << "struck"
                            << "0 0 0 1 DejaVu Serif 12 0 0 0";
    QTest::newRow("colour") << "red"
                            << "0 0 0 0 DejaVu Serif 12 ff 0 0";
    QTest::newRow("size") << "big"
                          << "0 0 0 0 DejaVu Serif 18 0 0 0";
    QTest::newRow("face") << "mono"
                          << "0 0 0 0 DejaVu Sans Mono 12 0 0 0";
    QTest::newRow("centre") << "Centred"
                            << "0 0 0 0 DejaVu Serif 12 0 2 0";
    QTest::newRow("right") << "Right"
                           << "0 0 0 0 DejaVu Serif 12 0 1 0";
    QTest::newRow("indent") << "Indented"
                            << "0 0 0 0 DejaVu Serif 12 0 0 1440";
}

void TestEditorBufferRtf::members_read_the_rtf() {
    QFETCH(QString, marker);
    QFETCH(QString, members);
    setSelRTF(*a_, read_sample(QStringLiteral("lo_mixed.rtf")));
    const int at = int(a_->Text().indexOf(marker));
    QVERIFY(at >= 0);
    QCOMPARE(members_at(*a_, at), members);
    // The last character is probed too, so formatting that ends before the marker does is caught.
    QCOMPARE(members_at(*a_, at + int(marker.size()) - 1), members);
}

void TestEditorBufferRtf::mixed_selection_reads_mixed() {
    setSelRTF(*a_, read_sample(QStringLiteral("lo_mixed.rtf")));
    const int at = int(a_->Text().indexOf(QStringLiteral("bold italic")));
    a_->setSelStart(at);
    a_->setSelLength(11);
    // This asks for an empty optional, not for bold being off: a selection with no bold at all
    // would hold false and fail here.
    QVERIFY(!a_->SelBold());
    QVERIFY(!a_->SelItalic());
    QCOMPARE(a_->SelFontName(), QStringLiteral("DejaVu Serif"));
}

void TestEditorBufferRtf::text_rtf_round_trip_data() {
    QTest::addColumn<QString>("sample");
    for (const char* name : {"lo_mixed.rtf", "lo_table.rtf", "pandoc_report.rtf",
                             "word_pricelist.rtf", "handmade_edges.rtf"}) {
        QTest::newRow(name) << QString(name);
    }
}

void TestEditorBufferRtf::text_rtf_round_trip() {
    QFETCH(QString, sample);
    a_->setText(QStringLiteral("typed first "));
    a_->setSelStart(a_->length());
    setSelRTF(*a_, read_sample(sample));
    setSelRTF(*b_, TextRTF(*a_));
    const QString text = a_->Text();
    // Equal text comes first, since only then does offset i name the same character in both
    // buffers. QCOMPARE leaves the test on failure.
    QCOMPARE(b_->Text(), text);
    for (int i = 0; i < text.size(); ++i) {
        QCOMPARE(members_at(*b_, i), members_at(*a_, i));
    }
}

// The class with Q_OBJECT lives in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestEditorBufferRtf)
#include "test_editor_buffer_rtf.moc"
