#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <memory>

#include "editor/editor_buffer.h"
#include "editor/joined_lines.h"
#include "editor/long_line_view.h"
#include "rtf/editor_buffer_rtf.h"
#include "rtf/rtf_codec.h"

using namespace kalvane;

namespace {

// A large page of short lines, each different.
QString page_of_lines(qsizetype chars) {
    QString s;
    for (int i = 0; s.size() < chars; ++i) {
        s += QStringLiteral("<tr><td>row %1</td></tr>\n").arg(i);
    }
    return s;
}

// Offset of the first character of line n (0-based) of text.
int line_start(const QString& text, int n) {
    qsizetype at = 0;
    for (int i = 0; i < n; ++i) {
        at = text.indexOf(u'\n', at) + 1;
    }
    return int(at);
}

QString line_of(const QString& text, int n) {
    const int start = line_start(text, n);
    return text.mid(start, text.indexOf(u'\n', start) - start);
}

// The same text in a document with a paragraph for each line, as the RTF writer would read a
// page written before lines were ever joined.
std::unique_ptr<QTextDocument> reference_of(const EditorBuffer& b, const QString& text) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(b.document()->defaultFont());
    doc->setPlainText(text);
    return doc;
}

}  // namespace

class TestJoinedLines : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void joined_lines_data();
    void joined_lines();
    void large_page_reads_and_counts_lines_as_written();
    void rtf_reads_a_paragraph_per_line_and_nothing_changes();
    void formatted_page_is_read_per_line_too();
    void alignment_reaches_only_the_lines_selected();
    void rich_insert_keeps_its_paragraph_formats_to_itself();
    void typing_in_joined_lines();
    void triple_click_selects_the_line();
    void long_line_among_joined_lines();
    void separating_lines_keeps_the_view_still();

  private:
    std::unique_ptr<QWidget> host_;
    EditorBuffer* b_ = nullptr;
    QString page_;
};

void TestJoinedLines::init() {
    host_ = std::make_unique<QWidget>();
    host_->resize(600, 300);
    b_ = new EditorBuffer(host_.get(), 96);
    b_->widget()->setGeometry(0, 0, 600, 300);
    host_->show();
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
    page_ = page_of_lines(1'200'000);
    b_->setText(page_);
}

void TestJoinedLines::cleanup() {
    host_.reset();
    b_ = nullptr;
}

void TestJoinedLines::joined_lines_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("joined");  // '~' stands for the line separator

    QTest::newRow("empty") << "" << 4 << "";
    QTest::newRow("no break") << "abcdef" << 4 << "abcdef";
    QTest::newRow("short lines share until the size is reached") << "ab\ncd\nef\ngh\n"
                                                                 << 4 << "ab~cd\nef~gh\n";
    QTest::newRow("a line as long as the size ends its own paragraph") << "abcd\nab\ncdefgh\n"
                                                                       << 4 << "abcd\nab~cdefgh\n";
    QTest::newRow("empty lines") << "\n\n\n\n\n\n" << 2 << "~~\n~~\n";
    QTest::newRow("no break at the end") << "a\nb\nc" << 10 << "a~b~c";
}

void TestJoinedLines::joined_lines() {
    QFETCH(QString, plain);
    QFETCH(int, size);
    QFETCH(QString, joined);
    joined.replace(u'~', QChar(QChar::LineSeparator));
    QCOMPARE(kalvane::joined_lines(plain, size), joined);
}

// The page's paragraphs are far fewer than its lines, and yet the text, its line count and its
// selections read as if each line were a paragraph.
void TestJoinedLines::large_page_reads_and_counts_lines_as_written() {
    const int lines = int(page_.count(u'\n'));
    QVERIFY(b_->document()->blockCount() < lines / 10);
    QCOMPARE(b_->Text(), page_);
    QCOMPARE(b_->length(), int(page_.size()));
    // No line wraps at this width: the displayed line is the text's line.
    for (int n : {1, 7, 500, lines - 1}) {
        QCOMPARE(b_->GetLineFromChar(line_start(page_, n) + 3), n);
    }
    b_->setSelStart(line_start(page_, 40));
    b_->setSelLength(int(line_of(page_, 40).size()) + 1);
    QCOMPARE(b_->SelText(), line_of(page_, 40) + u'\n');
    QCOMPARE(b_->Find(line_of(page_, 41) + u'\r' + line_of(page_, 42)), line_start(page_, 41));

    // A rewrite that keeps most of the page changes only the stretch that differs.
    QString changed = page_;
    changed.replace(line_start(page_, 300), 3, QStringLiteral("<TR>\n<tr>"));
    b_->setText(changed);
    QCOMPARE(b_->Text(), changed);
}

// The RTF of the page is that of the same text with a paragraph for each line; reading it
// changes no character, raises nothing and keeps the selection.
void TestJoinedLines::rtf_reads_a_paragraph_per_line_and_nothing_changes() {
    b_->setSelStart(1000);
    b_->setSelLength(50);
    QSignalSpy changes(b_, &EditorBuffer::Change);
    QSignalSpy splices(b_, &EditorBuffer::TextSpliced);
    const QByteArray rtf = TextRTF(*b_);
    QCOMPARE(rtf, rtf_from_document(*reference_of(*b_, page_), b_->dpi()));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(splices.count(), 0);
    QCOMPARE(b_->Text(), page_);
    QCOMPARE(b_->SelStart(), 1000);
    QCOMPARE(b_->SelLength(), 50);
    QCOMPARE(b_->document()->blockCount(), int(page_.count(u'\n')) + 1);
}

// With formats on the page the lines are given paragraphs one by one, formats kept.
void TestJoinedLines::formatted_page_is_read_per_line_too() {
    const int from = line_start(page_, 20) + 5;
    const int to = line_start(page_, 23) + 2;
    b_->setSelStart(from);
    b_->setSelLength(to - from);
    b_->setSelBold(true);
    QSignalSpy changes(b_, &EditorBuffer::Change);
    const QByteArray rtf = TextRTF(*b_);

    const auto ref = reference_of(*b_, page_);
    QTextCursor c(ref.get());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    QCOMPARE(rtf, rtf_from_document(*ref, b_->dpi()));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(b_->Text(), page_);
    QCOMPARE(b_->SelStart(), from);
    QCOMPARE(b_->SelLength(), to - from);
}

void TestJoinedLines::alignment_reaches_only_the_lines_selected() {
    b_->setSelStart(line_start(page_, 10) + 2);
    b_->setSelLength(line_start(page_, 12) - line_start(page_, 10));
    b_->setSelAlignment(kAlignCenter);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignCenter));
    for (int n = 8; n <= 14; ++n) {
        b_->setSelStart(line_start(page_, n) + 1);
        b_->setSelLength(0);
        const int want = n >= 10 && n <= 12 ? kAlignCenter : kAlignLeft;
        QVERIFY2(b_->SelAlignment() == std::optional<int>(want), qPrintable(QString::number(n)));
    }
    QCOMPARE(b_->Text(), page_);
}

void TestJoinedLines::rich_insert_keeps_its_paragraph_formats_to_itself() {
    const int at = line_start(page_, 30);
    b_->setSelStart(at);
    b_->setSelLength(0);
    setSelRTF(*b_, "{\\rtf1\\ansi {\\qc centred\\par}}");
    // The last paragraph end of what is inserted is not taken: the line it went into takes
    // the paragraph's format.
    QString want = page_;
    want.insert(at, QStringLiteral("centred"));
    QCOMPARE(b_->Text(), want);
    const auto alignment_at = [&](int offset) {
        b_->setSelStart(offset);
        b_->setSelLength(0);
        return b_->SelAlignment();
    };
    QCOMPARE(alignment_at(line_start(want, 30) + 1), std::optional<int>(kAlignCenter));
    for (int n : {29, 31, 32}) {
        QCOMPARE(alignment_at(line_start(want, n) + 1), std::optional<int>(kAlignLeft));
    }
}

// Keys edit the text as anywhere else, and the line typed in gets a paragraph of its own, so
// that the next keystroke lays out that line only.
void TestJoinedLines::typing_in_joined_lines() {
    const int at = line_start(page_, 5) + 4;
    b_->SetFocus();
    b_->setSelStart(at);
    b_->setSelLength(0);
    QVERIFY(b_->document()->findBlock(at).text().contains(QChar(QChar::LineSeparator)));
    QTest::keyClicks(b_->widget(), QStringLiteral("xy"));
    QTest::keyClick(b_->widget(), Qt::Key_Backspace);
    QTest::keyClick(b_->widget(), Qt::Key_Return);
    QString want = page_;
    want.insert(at, QStringLiteral("x\n"));
    QCOMPARE(b_->Text(), want);
    QCOMPARE(b_->document()->findBlock(at).text(), want.mid(line_start(want, 5), 5));
    QCOMPARE(b_->SelStart(), at + 2);

    // Deleting to the end of the line, where a key is bound to it, stops at the end of the
    // line, not of the paragraph it shares.
    const QList<QKeySequence> line_end = QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine);
    if (!line_end.isEmpty()) {
        const int mid = line_start(want, 9) + 3;
        QVERIFY(b_->document()->findBlock(mid).text().contains(QChar(QChar::LineSeparator)));
        b_->setSelStart(mid);
        b_->setSelLength(0);
        QTest::keySequence(b_->widget(), line_end.front());
        want.remove(mid, line_of(want, 9).size() - 3);
        QCOMPARE(b_->Text(), want);
    }
}

void TestJoinedLines::triple_click_selects_the_line() {
    const int at = line_start(page_, 6) + 3;
    b_->setSelStart(at);
    b_->setSelLength(0);
    QWidget* viewport = b_->widget()->viewport();
    const QPoint p = b_->caret_rect().center();
    const int scrolled = b_->widget()->verticalScrollBar()->value();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, p);
    QTest::mousePress(viewport, Qt::LeftButton, {}, p);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, p);
    QCOMPARE(b_->SelStart(), line_start(page_, 6));
    QCOMPARE(b_->SelText(), line_of(page_, 6) + u'\n');
    // The line stays where it was clicked, in view.
    QCOMPARE(b_->widget()->verticalScrollBar()->value(), scrolled);
}

// A line too long for the widget, written into joined lines, brings the display copy in with
// the joined lines as they are; the text reads and takes keys as anywhere else.
void TestJoinedLines::long_line_among_joined_lines() {
    const int at = line_start(page_, 50) + 2;
    QString line;
    while (line.size() < 30'000) {
        line += QStringLiteral("<td class=\"x\">cell</td>");
    }
    b_->setSelStart(at);
    b_->setSelLength(0);
    b_->setSelText(line);
    QVERIFY(b_->long_line_view() != nullptr);
    QString want = page_;
    want.insert(at, line);
    QCOMPARE(b_->Text(), want);
    b_->SetFocus();
    b_->setSelStart(line_start(want, 10) + 1);
    b_->setSelLength(0);
    QTest::keyClicks(b_->widget(), QStringLiteral("ab"));
    QTest::keyClick(b_->widget(), Qt::Key_Delete);
    want.replace(line_start(want, 10) + 1, 1, QStringLiteral("ab"));
    QCOMPARE(b_->Text(), want);
    QCOMPARE(b_->long_line_view()->foreign_changes(), 0);
    QCOMPARE(TextRTF(*b_), rtf_from_document(*reference_of(*b_, want), b_->dpi()));
    QCOMPARE(b_->Text(), want);
}

// The line at the top of the view stays there when the paragraph it shares with others is
// separated, wherever in that paragraph it is.
void TestJoinedLines::separating_lines_keeps_the_view_still() {
    QPlainTextEdit* w = b_->widget();
    const auto top_line = [&] {
        QTextCursor c = w->cursorForPosition(QPoint(2, 2));
        c.movePosition(QTextCursor::StartOfLine);
        return c.position();
    };
    // Scrolled into the middle of a paragraph of joined lines.
    w->verticalScrollBar()->setValue(200);
    QApplication::processEvents();
    const int top = top_line();
    QVERIFY(b_->document()->findBlock(top).position() < top);
    b_->SetFocus();
    b_->setSelStart(top + 40);
    b_->setSelLength(0);
    QApplication::processEvents();
    QCOMPARE(top_line(), top);
    QTest::keyClick(w, Qt::Key_X);
    QApplication::processEvents();
    QCOMPARE(top_line(), top);
    QCOMPARE(b_->SelStart(), top + 41);
}

QTEST_MAIN(TestJoinedLines)
#include "test_joined_lines.moc"
