// An edit that announces its new text: the buffer's plain text takes it when it agrees with the
// change in place and length, and reads the document back otherwise.

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "editor/plain_text_mirror.h"

using namespace kalvane;

namespace {

QString document_text(const EditorBuffer& b) {
    return PlainTextMirror::read(*b.document(), 0, b.document()->characterCount() - 1);
}

}  // namespace

class TestExpectedChange : public QObject {
    Q_OBJECT
  private slots:
    void announcement_taken_or_left_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("text");

        // The edit turns "one two three" into "one 2\n2 three".
        QTest::newRow("as it is") << 4 << 3 << "2\n2"
                                  << "one 2\n2 three";
        // Taken as announced: the buffer trusts an announcement that fits.
        QTest::newRow("fits, taken as it is") << 4 << 3 << "xyz"
                                              << "one xyz three";
        QTest::newRow("wrong length, read back") << 4 << 3 << "2"
                                                 << "one 2\n2 three";
        QTest::newRow("outside the change, read back") << 0 << 3 << "abc"
                                                       << "one 2\n2 three";
    }
    void announcement_taken_or_left() {
        QFETCH(int, from);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QString, text);
        QWidget window;
        EditorBuffer b(&window, 96);
        b.setText(QStringLiteral("one two three"));
        QSignalSpy spliced(&b, &EditorBuffer::TextSpliced);
        b.apply_edit([&](QTextCursor& c) {
            c.setPosition(4);
            c.setPosition(7, QTextCursor::KeepAnchor);
            c.insertText(QStringLiteral("2\n2"));
            b.expect_change(from, removed, inserted);
        });
        QCOMPARE(b.Text(), text);
        QCOMPARE(b.Find(QStringLiteral("three")), int(text.size()) - 5);
        // Whichever way the text was taken, the colouring hears where it changed.
        QCOMPARE(spliced.count(), 1);
        QCOMPARE(spliced.first()[0].toInt(), 4);
        QCOMPARE(spliced.first()[0].toInt() + spliced.first()[2].toInt(), int(text.size()) - 6);
    }

    void announcement_without_a_change_is_dropped() {
        QWidget window;
        EditorBuffer b(&window, 96);
        b.setText(QStringLiteral("abc"));
        b.apply_edit([&](QTextCursor&) { b.expect_change(0, 1, QStringLiteral("z")); });
        b.setSelStart(0);
        b.setSelLength(1);
        b.setSelText(QStringLiteral("q"));
        QCOMPARE(b.Text(), QStringLiteral("qbc"));
        QCOMPARE(b.Text(), document_text(b));
    }
};

QTEST_MAIN(TestExpectedChange)
#include "test_expected_change.moc"
