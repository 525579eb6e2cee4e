/*
 * Drives one EditorBuffer through its public calls, key presses and edits made straight on its
 * QTextDocument, then compares what it reports with a second source: the document read block by
 * block, a QString model changed in parallel, or line counts taken from Qt's layout. A slot ending
 * in _data fills the table for the slot of the same name, which then runs once for each row.
 * init() builds a fresh shown window around the buffer before each run and cleanup() tears it
 * down; tests that need a hidden window or another dpi call make() again, which replaces both.
 * Where Change signals are counted, the spies are created after the starting text is set, so the
 * counts cover just the calls under test.
 */
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <functional>
#include <memory>

#include "editor/editor_buffer.h"

using namespace kalvane;

namespace {

// The document's characters read block by block, apart from the buffer's own bookkeeping:
// what Text() has to equal.
QString document_text(const QTextDocument& doc) {
    // A line separator inside a paragraph reads as a break as well: one paragraph holding a,
    // U+2028 and b gives "a\nb", just as the two paragraphs a and b do. Callers that care about
    // the difference look at blockCount() too.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // QTextBlock::text() returns a copy without the paragraph's own separator, so the
        // replacement here leaves the document untouched.
        blocks << b.text().replace(QChar(QChar::LineSeparator), u'\n');
    }
    // Joining puts a break between paragraphs and none after the last one. An empty document still
    // has one empty paragraph and reads as an empty string, while "a\n" comes from the two
    // paragraphs "a" and "".
    return blocks.join(u'\n');
}

// Turns a string as written into the form the buffer is expected to store, for the models kept
// beside it. CR LF has to go first: replacing lone CR before it would turn "a\r\nb" into "a\n\nb",
// one break too many. LF followed by CR stays two breaks.
QString breaks_as_lf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// -1 stands for mixed in the tables.
int tri(std::optional<bool> v) {
    return v ? int(*v) : -1;
}

// Number of Up moves of a cursor from offset: its displayed line, counted by Qt's own cursor
// navigation over the layout.
int lines_above(QTextDocument* doc, int offset) {
    // A cursor of its own, so that walking up leaves the buffer's selection alone. The work grows
    // with the number of lines above the offset, which is why the tests on large texts ask for a
    // handful of offsets and not for each one.
    QTextCursor c(doc);
    c.setPosition(offset);
    int n = 0;
    // movePosition() returns false once there is no line above, so an offset on the first line
    // gives 0 and the result is zero-based like GetLineFromChar().
    while (c.movePosition(QTextCursor::Up)) {
        ++n;
    }
    return n;
}

// The displayed line of offset by laying out every paragraph up to it and adding up their
// lines; for right-to-left text, where moving up by lines is no measure.
int laid_out_line(QTextDocument* doc, int offset) {
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Called for its effect, not its result: a plain-text layout lays paragraphs out lazily,
        // and asking for the bounding rectangle makes it do so. Without this the lineCount() and
        // lineForTextPosition() below could read a layout that holds no lines yet.
        doc->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        if (offset < b.position() + b.length()) {
            return lines + layout->lineForTextPosition(offset - b.position()).lineNumber();
        }
        lines += layout->lineCount();
    }
    return lines;
}

// A print target that puts nothing on paper. begin() and end() report success, and print() copies
// what the test compares later, because the document it is handed is a reference that need not
// outlive the call.
class RecordingPrintJob : public PrintJob {
  public:
    // 12240 twips at 1440 to the inch make a page 8.5 inches wide.
    int page_width_twips() const override { return 12240; }
    bool begin() override { return true; }
    bool print(const QTextDocument& content) override {
        ++prints;
        text = document_text(content);
        // Looks at the first fragment of the first paragraph, so the printed copy has to start
        // with at least one character. Any weight above Medium counts as bold.
        first_bold = content.begin().begin().fragment().charFormat().fontWeight() > QFont::Medium;
        // One job may print several times, as sel_print() does; without clearing, the second
        // copy's alignments would be added after the first one's.
        alignments.clear();
        for (QTextBlock b = content.begin(); b.isValid(); b = b.next()) {
            // The mask drops the vertical alignment flags, which would otherwise make the value
            // differ from a plain Qt::AlignLeft or Qt::AlignHCenter.
            alignments << int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        }
        return answer;
    }
    bool end() override { return true; }

    // What print() returns. A test sets it to false to play a job that fails and to see whether
    // SelPrint() passes the failure on.
    bool answer = true;
    int prints = 0;
    QString text;
    bool first_bold = false;
    QList<int> alignments;
};

}  // namespace

// Qt Test calls init() before and cleanup() after each row, so no row sees text, selection or
// formatting left by another. A row that calls make() itself discards the window init() has just
// built.
class TestEditorBuffer : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void selection_data();
    void selection();
    void line_breaks_data();
    void line_breaks();
    void sel_text_write_data();
    void sel_text_write();
    void set_text_resets_selection_and_formatting();
    void large_text_rewritten_data();
    void large_text_rewritten();
    void mirror_follows_every_edit_data();
    void mirror_follows_every_edit();
    void large_text_edited_while_copies_are_held();
    void large_text_read_around_edits_data();
    void large_text_read_around_edits();
    void find_data();
    void find();
    void span_data();
    void span();
    void character_formatting_data();
    void character_formatting();
    void formatting_writes();
    void base_font();
    void alignment_and_indent_data();
    void alignment_and_indent();
    void notifications_data();
    void notifications();
    void typing_notifies_once_per_key();
    void focus_mouse_and_overwrite();
    void line_from_char_no_wrap_data();
    void line_from_char_no_wrap();
    void line_from_char_wraps_data();
    void line_from_char_wraps();
    void line_from_char_mixed_content_data();
    void line_from_char_mixed_content();
    void line_from_char_after_scattered_edits_data();
    void line_from_char_after_scattered_edits();
    void large_page_typing_leaves_other_lines_alone();
    void line_counted_in_slices_data();
    void line_counted_in_slices();
    void wrap_width_data();
    void wrap_width();
    void caret_kept_in_view_data();
    void caret_kept_in_view();
    void selection_reaches_widget_when_shown();
    void bulk_edits_while_hidden();
    void sel_print();
    void geometry_and_visibility();
    void twips_conversions_data();
    void twips_conversions();
    void spliced_reports_each_change_data();
    void spliced_reports_each_change();
    void format_only_changes_are_not_changes();

  private:
    // A window holding the editor, shown unless the test hides it.
    void make(bool shown = true, double dpi = 96);

    // Owns the window. The buffer is created with this window as its parent, so the fixture never
    // deletes b_ itself and treats it as gone as soon as host_ is reset.
    std::unique_ptr<QWidget> host_;
    EditorBuffer* b_ = nullptr;
};

void TestEditorBuffer::init() {
    make();
}

// b_ is cleared together with the window because it would otherwise keep pointing at a buffer that
// went with its parent.
void TestEditorBuffer::cleanup() {
    host_.reset();
    b_ = nullptr;
}

// Replaces both window and buffer, so a document, widget or cursor taken from the earlier buffer
// must not be used afterwards. The tests that call it therefore do so first and fetch document()
// after it.
void TestEditorBuffer::make(bool shown, double dpi) {
    host_.reset();
    host_ = std::make_unique<QWidget>();
    // Window and editor get the same fixed size, since the wrap width, and with it the line
    // counts, depend on how wide the editor is.
    host_->resize(400, 300);
    b_ = new EditorBuffer(host_.get(), dpi);
    b_->widget()->setGeometry(0, 0, 400, 300);
    if (shown) {
        host_->show();
    }
}

// ---- selection ----

void TestEditorBuffer::selection_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("read_start");
    QTest::addColumn<int>("read_length");
    QTest::addColumn<QString>("read_text");

    // The same expectations hold with the window shown and hidden: what the selection properties
    // report must not depend on whether a visible widget is there to carry the selection.
    for (bool shown : {true, false}) {
        const char* w = shown ? "shown" : "hidden";
        QTest::addRow("%s: caret", w) << shown << "Hello" << 2 << 0 << 2 << 0 << "";
        QTest::addRow("%s: middle", w) << shown << "Hello" << 1 << 3 << 1 << 3 << "ell";
        // From 3 there are two characters left in "Hello", so a length of 10 is cut to 2 instead
        // of being refused.
        QTest::addRow("%s: length stops at the end", w)
            << shown << "Hello" << 3 << 10 << 3 << 2 << "lo";
        // A start of 99 is pulled back to 5, the length of the text, where nothing is left to
        // select.
        QTest::addRow("%s: start beyond the end", w) << shown << "Hello" << 99 << 1 << 5 << 0 << "";
        QTest::addRow("%s: one character at the end", w)
            << shown << "Hello" << 5 << 1 << 5 << 0 << "";
        // A negative start counts as 0 and the length is applied from there: -5 with length 2
        // selects "ab", not an empty stretch before the text.
        QTest::addRow("%s: negative start", w) << shown << "abc" << -5 << 2 << 0 << 2 << "ab";
        QTest::addRow("%s: negative length", w) << shown << "abc" << 1 << -1 << 1 << 0 << "";
        // One line break alone reads as nothing, which is how callers find line ends.
        QTest::addRow("%s: line break", w) << shown << "a\nb" << 1 << 1 << 1 << 1 << "";
        QTest::addRow("%s: a character and a line break", w)
            << shown << "a\nb" << 0 << 2 << 0 << 2 << "a\n";
        QTest::addRow("%s: two line breaks", w) << shown << "a\n\nb" << 1 << 2 << 1 << 2 << "\n\n";
        // The break at the end of the text counts as a character, so its length is 1 although,
        // like any single break, it reads as an empty string.
        QTest::addRow("%s: trailing line break", w) << shown << "ab\n" << 2 << 1 << 2 << 1 << "";
        QTest::addRow("%s: across a line break", w)
            << shown << "ab\ncd" << 1 << 3 << 1 << 3 << "b\nc";
        QTest::addRow("%s: no-break space kept", w) << shown << QString::fromUtf8("a\u00A0b") << 0
                                                    << 3 << 0 << 3 << QString::fromUtf8("a\u00A0b");
        QTest::addRow("%s: empty text", w) << shown << "" << 0 << 1 << 0 << 0 << "";
    }
}

void TestEditorBuffer::selection() {
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    make(shown);
    b_->setText(text);
    // The start has to be written before the length, because writing SelStart drops whatever was
    // selected.
    b_->setSelStart(start);
    b_->setSelLength(length);
    QTEST(b_->SelStart(), "read_start");
    QTEST(b_->SelLength(), "read_length");
    QTEST(b_->SelText(), "read_text");

    // Writing SelStart empties the selection.
    b_->setSelStart(b_->SelStart());
    // The start was written with the value it already had, so the selection must be dropped even
    // when the number does not change.
    QCOMPARE(b_->SelLength(), 0);
    QCOMPARE(b_->SelText(), QString());
}

void TestEditorBuffer::line_breaks_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("LF") << "a\nb"
                        << "a\nb" << 2;
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\nb" << 2;
    QTest::newRow("lone CR") << "a\rb"
                             << "a\nb" << 2;
    QTest::newRow("two CR LF") << "a\r\n\r\nb"
                               << "a\n\nb" << 3;
    // LF and CR in this order are two separate breaks with an empty paragraph between them; just
    // the pair CR LF is taken as one.
    QTest::newRow("LF then CR") << "a\n\rb"
                                << "a\n\nb" << 3;
    QTest::newRow("only CR LF") << "\r\n"
                                << "\n"
                                << 2;
    QTest::newRow("trailing break") << "a\r\n"
                                    << "a\n"
                                    << 2;
    // Both separators read back as "\n", but they differ in structure: U+2029 ends a paragraph and
    // gives two blocks, while U+2028 breaks the line inside one block.
    QTest::newRow("paragraph separator") << QString::fromUtf8("a\u2029b") << "a\nb" << 2;
    QTest::newRow("line separator") << QString::fromUtf8("a\u2028b") << "a\nb" << 1;
    QTest::newRow("tab and no-break space")
        << QString::fromUtf8("\t\u00A0x") << QString::fromUtf8("\t\u00A0x") << 1;
}

void TestEditorBuffer::line_breaks() {
    QFETCH(QString, written);
    QFETCH(QString, stored);
    QFETCH(int, paragraphs);

    // The same string goes in along two paths, first as the whole text and then as a replacement
    // inside "XY", and has to be stored the same way by both.
    b_->setText(written);
    QCOMPARE(b_->Text(), stored);
    QCOMPARE(b_->length(), stored.size());
    QCOMPARE(b_->document()->blockCount(), paragraphs);
    QCOMPARE(document_text(*b_->document()), stored);

    b_->setText("XY");
    b_->setSelStart(1);
    b_->setSelText(written);
    QCOMPARE(b_->Text(), "X" + stored + "Y");
    // The caret moves by the characters stored, not by those written. "a\r\nb" has four characters
    // but is stored as three, so the caret ends at 4, just before the Y.
    QCOMPARE(b_->SelStart(), 1 + stored.size());
    QCOMPARE(b_->SelLength(), 0);
    QCOMPARE(document_text(*b_->document()), b_->Text());
}

void TestEditorBuffer::sel_text_write_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    QTest::newRow("replace the selection") << "Hello world" << 6 << 5 << "there"
                                           << "Hello there" << 11;
    QTest::newRow("empty text deletes") << "Hello world" << 5 << 6 << ""
                                        << "Hello" << 5;
    QTest::newRow("insert at the caret") << "ac" << 1 << 0 << "b"
                                         << "abc" << 2;
    QTest::newRow("append at the end") << "ab" << 2 << 0 << "cd"
                                       << "abcd" << 4;
    // A break can be selected and replaced like any other character, which joins the two
    // paragraphs into "a b".
    QTest::newRow("replace a line break") << "a\nb" << 1 << 1 << " "
                                          << "a b" << 2;
    // Characters 2 to 8 go: the "e" of "one", the break, "two", the next break and the "t" of
    // "three". "on" and "hree" remain around "X\nY", and the caret lands at 2 + 3 = 5.
    QTest::newRow("join paragraphs and split again") << "one\ntwo\nthree" << 2 << 7 << "X\nY"
                                                     << "onX\nYhree" << 5;
    QTest::newRow("into an empty text") << "" << 0 << 0 << "new"
                                        << "new" << 3;
}

// Whatever was selected before, writing SelText leaves an empty selection behind the new text, so
// a caller can write several pieces one after another without moving the caret.
void TestEditorBuffer::sel_text_write() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, written);
    b_->setText(text);
    b_->setSelStart(start);
    b_->setSelLength(length);
    b_->setSelText(written);
    QTEST(b_->Text(), "result");
    QTEST(b_->SelStart(), "caret");
    QCOMPARE(b_->SelLength(), 0);
    QCOMPARE(document_text(*b_->document()), b_->Text());
}

// Assigning Text starts afresh. Bold on characters, centring on a paragraph and a format pending
// at the caret must all be gone, and the whole replacement must be announced by a single Change.
void TestEditorBuffer::set_text_resets_selection_and_formatting() {
    b_->setText("abcdef");
    b_->setSelStart(1);
    b_->setSelLength(3);
    b_->setSelBold(true);
    b_->setSelAlignment(kAlignCenter);
    b_->setSelStart(3);
    b_->setSelItalic(true);  // the format typing at the caret would use
    QSignalSpy change(b_, &EditorBuffer::Change);
    b_->setText("xyz");
    QCOMPARE(change.count(), 1);
    QCOMPARE(b_->SelStart(), 0);
    QCOMPARE(b_->SelLength(), 0);
    // "xyz" is three characters long, so this selection covers the entire new text and a leftover
    // of any old format would show as true or mixed.
    b_->setSelLength(3);
    QCOMPARE(tri(b_->SelBold()), 0);
    QCOMPARE(tri(b_->SelItalic()), 0);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignLeft));
}

// Each row describes the new text as a function of the old one, so that the rows can differ in how
// much of the start and end stays the same: from nothing changed, through one character in the
// middle, to a replacement in many paragraphs.
void TestEditorBuffer::large_text_rewritten_data() {
    using Rewrite = std::function<QString(QString)>;
    QTest::addColumn<Rewrite>("rewrite");
    QTest::addColumn<bool>("formatted");  // a bold stretch and a centred paragraph before
    // The lambdas take the text by value and change their own copy; the test still needs the old
    // text unaltered as the argument.
    QTest::newRow("one character in the middle") << Rewrite([](QString t) {
        t[t.size() / 2] = u'#';
        return t;
    }) << false;
    QTest::newRow("paragraphs inserted near the start")
        << Rewrite([](QString t) { return t.insert(40, "new\r\nparagraphs\r\n"); }) << false;
    QTest::newRow("paragraphs joined near the end")
        << Rewrite([](QString t) { return t.remove(t.size() - 300, 120); }) << false;
    QTest::newRow("start cut") << Rewrite([](QString t) { return t.mid(5000); }) << false;
    QTest::newRow("end cut") << Rewrite([](QString t) { return t.left(t.size() - 5000); }) << false;
    QTest::newRow("the same text") << Rewrite([](QString t) { return t; }) << false;
    QTest::newRow("all of it different")
        << Rewrite([](QString t) { return t.replace("words", "WORDS"); }) << false;
    QTest::newRow("formatting goes, one character changed") << Rewrite([](QString t) {
        t[t.size() / 2] = u'#';
        return t;
    }) << true;
    QTest::newRow("formatting goes, the same text") << Rewrite([](QString t) { return t; }) << true;
}

// Replaces a text of about 110,000 characters after its lines have been counted once. However much
// of the old text the new one shares, the result has to look like a fresh assignment: one
// notification of each kind, the caret at 0, no formatting, and line numbers that fit the new
// text.
void TestEditorBuffer::large_text_rewritten() {
    // The type is spelled out here but has to be the very type behind the alias used for the
    // column, since QFETCH refuses a column of another type.
    QFETCH(std::function<QString(QString)>, rewrite);
    QFETCH(bool, formatted);
    b_->setRightMargin(1440 * 2);
    QStringList paragraphs;
    for (int i = 0; i < 3000; ++i) {
        // Paragraphs hold from zero to four repeats followed by their number, so short and
        // wrapping ones alternate and displayed lines do not match paragraph numbers.
        paragraphs << QString("words that wrap ").repeated(i % 5) + QString::number(i);
    }
    const QString before = paragraphs.join('\n');
    b_->setText(before);
    if (formatted) {
        // Formats characters 100 to 149 and the paragraph around 30000, far enough from the middle
        // that a row changing one character there does not touch them. They must vanish all the
        // same.
        b_->setSelStart(100);
        b_->setSelLength(50);
        b_->setSelBold(true);
        b_->setSelStart(30000);
        b_->setSelAlignment(kAlignCenter);
    }
    QTextDocument* doc = b_->document();
    b_->GetLineFromChar(b_->length());  // the lines counted, to be kept where text stays
    // Moves the caret away from 0, so that finding it at 0 after the assignment says something.
    b_->setSelStart(700);

    const QString after = rewrite(before);
    QSignalSpy change(b_, &EditorBuffer::Change);
    QSignalSpy sel_change(b_, &EditorBuffer::SelChange);
    b_->setText(after);
    QCOMPARE(change.count(), 1);
    QCOMPARE(sel_change.count(), 1);
    // One of the rows inserts CR LF, so the expected text is brought to the stored form first.
    QCOMPARE(b_->Text(), breaks_as_lf(after));
    QCOMPARE(document_text(*doc), b_->Text());
    QCOMPARE(b_->SelStart(), 0);
    QCOMPARE(b_->SelLength(), 0);
    b_->setSelLength(b_->length());
    QCOMPARE(tri(b_->SelBold()), 0);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignLeft));
    // Samples the start, the inside and the end of the text. An error in lines carried over from
    // the old text adds up towards the end, where the last two offsets would show it.
    for (int at : {0, b_->length() / 3, b_->length() - 10, b_->length()}) {
        QVERIFY2(b_->GetLineFromChar(at) == lines_above(doc, at), qPrintable(QString::number(at)));
    }
}

// ---- the plain-text mirror under every kind of edit ----

void TestEditorBuffer::mirror_follows_every_edit_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

// Runs up to 600 random steps that write through the buffer, edit the document behind its back,
// change formats or press keys, and checks after each that the buffer's text, its length and its
// search still agree with the document. The first failing step is named with the kind of edit.
void TestEditorBuffer::mirror_follows_every_edit() {
    QFETCH(bool, shown);
    make(shown);
    QTextDocument* doc = b_->document();
    // The pieces cover characters with special handling: the three forms of a break, tab, no-break
    // space and a piece of 72 characters holding a break. Pieces are joined freely, so a "\r" may
    // meet a "\n" and become a single break.
    const QStringList pieces = {"a",
                                "B",
                                QString::fromUtf8("\u00DF"),
                                " ",
                                "\t",
                                QString::fromUtf8("\u00A0"),
                                "\n",
                                "\r\n",
                                "\r",
                                "xyz",
                                QString(70, u'w') + "\n" + "v"};
    // A fixed linear congruential sequence keeps the run the same every time.
    quint32 seed = 12345;
    const auto next = [&seed](int bound) {
        // Unsigned arithmetic wraps around at 32 bits, as the sequence needs. The lowest bits of
        // such a sequence repeat after a few steps, so the value is shifted right by 8 before the
        // remainder is taken.
        seed = seed * 1103515245u + 12345u;
        // A bound of 0 or less gives 0, which spares the callers a check for an empty range. The
        // seed has already moved on by then, so the sequence does not depend on the bound.
        return bound <= 0 ? 0 : int((seed >> 8) % quint32(bound));
    };
    const auto random_text = [&] {
        QString t;
        // The count is drawn once, in the initialiser. Drawn in the condition it would change on
        // each pass. It ranges from 0 to 5, so an empty string is among the results.
        for (int i = 0, n = next(6); i < n; ++i) {
            t += pieces[next(int(pieces.size()))];
        }
        return t;
    };

    QString model;
    b_->setText(model);
    for (int step = 0; step < 600; ++step) {
        const int len = b_->length();
        const int op = next(10);
        QString what;
        if (op <= 3) {
            // Writing through the buffer, followed by the model.
            const int s = next(len + 1);
            // The length is bounded by what follows the start, so s + l never passes the end and
            // model.replace() removes the same characters as the buffer.
            const int l = next(len - s + 1);
            const QString t = random_text();
            b_->setSelStart(s);
            b_->setSelLength(l);
            b_->setSelText(t);
            model.replace(s, l, breaks_as_lf(t));
            QCOMPARE(b_->SelStart(), s + breaks_as_lf(t).size());
            what = "SelText";
        } else if (op == 4 && next(8) == 0) {
            // When next(8) is not 0, operation 4 falls through to the last branch and the step is
            // skipped. The text is thus replaced as a whole now and then, and has time to grow in
            // between.
            const QString t = random_text() + random_text();
            b_->setText(t);
            model = breaks_as_lf(t);
            what = "Text";
        } else if (op == 5) {
            // Edits made straight on the document, paragraph ends included.
            QTextCursor c(doc);
            // The insertion adds four characters: a paragraph end, "b", a line separator and "c".
            // The separator has to show up in the buffer as "\n" without starting a paragraph. The
            // edit block makes the two insertions one change of the document.
            c.setPosition(next(len + 1));
            c.beginEditBlock();
            c.insertBlock();
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            c.insertText(QStringLiteral("b\u2028c"), bold);
            c.endEditBlock();
            what = "document insert";
        } else if (op == 6 && len > 0) {
            QTextCursor c(doc);
            const int s = next(len);
            c.setPosition(s);
            // Removes at least one character and at most 90. The anchor stays at s, and the far
            // end is at most s + min(len - s, 90), which never passes the end of the text.
            c.setPosition(s + 1 + next(std::min(len - s, 90)), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            what = "document remove";
        } else if (op == 7 && len > 0) {
            // Formatting only: the text must stay as it is.
            b_->setSelStart(next(len));
            // Start plus length may reach beyond the end; the buffer cuts the selection there.
            b_->setSelLength(next(len));
            b_->setSelItalic(next(2) == 0);
            b_->setSelAlignment(next(3));
            what = "formatting";
        } else if (op == 8 && shown) {
            b_->setSelStart(next(len + 1));
            // Return, Backspace and Delete are included because they split and join paragraphs
            // from the widget's side, where the buffer learns of the edit afterwards.
            const Qt::Key keys[] = {Qt::Key_A, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete};
            QTest::keyClick(b_->widget(), keys[next(4)]);
            what = "typing";
        } else {
            // Steps that drew no usable operation, such as typing while hidden or removing from an
            // empty text, skip the checks as nothing has changed.
            continue;
        }
        // For edits made through the buffer the model is a prediction of its own, and the second
        // check below is independent of the document. For the others the result is not predicted,
        // so the model is read back from the document and serves as the starting point for later
        // steps.
        if (what != "SelText" && what != "Text") {
            model = document_text(*doc);
        }
        QVERIFY2(b_->Text() == document_text(*doc),
                 qPrintable(QString("step %1 (%2)").arg(step).arg(what)));
        QVERIFY2(b_->Text() == model, qPrintable(QString("step %1 (%2)").arg(step).arg(what)));
        // QTextDocument counts the separator of the last paragraph too, so an empty document has a
        // characterCount() of 1 while the buffer's length is 0.
        QCOMPARE(b_->length(), doc->characterCount() - 1);
        // Find searches what the edits left, nothing older.
        if (model.size() > 4) {
            // Takes three characters from somewhere in the text and looks for their first
            // occurrence, which may lie before the place they came from. With more than four
            // characters the start is at most size - 4, so the piece is complete.
            const QString piece = model.mid(next(int(model.size()) - 3), 3);
            QCOMPARE(b_->Find(piece, 0, -1, kMatchCase), int(model.indexOf(piece)));
        }
    }
}

// Edits a text of 1,305,000 characters while copies of earlier states are alive. QString shares
// its data between copies, so an edit must neither alter a copy nor lose track of the current text
// when copies disappear.
void TestEditorBuffer::large_text_edited_while_copies_are_held() {
    // Copies of the text taken and let go between edits, as undo snapshots are, on a text
    // long enough that the buffer changes its storage for them.
    QString model = QString("<P>a line of a long page</P>\n").repeated(45000);
    b_->setText(model);
    QList<QString> held;
    for (int step = 0; step < 12; ++step) {
        // The copies come and go in an uneven rhythm: at steps 3, 7, 8 and 11 the list is empty
        // when the edit is made, and at the others it holds one or two copies.
        held << b_->Text();
        if (step % 3 == 2) {
            held.removeFirst();
        }
        if (step % 4 == 3) {
            held.clear();
        }
        // Step n edits at n * 102947, so the places advance through the text. The remainder keeps
        // the offset inside it whatever its length.
        const int at = (step * 7919 * 13) % b_->length();
        // Step 5 inserts 240,000 characters at once, so the text has to take in a large growth
        // between small edits.
        const QString insert = step == 5 ? QString("grown ").repeated(40000) : "<B>x</B>";
        b_->setSelStart(at);
        b_->setSelLength(step % 2);
        b_->setSelText(insert);
        model.replace(at, step % 2, insert);
        QVERIFY2(b_->Text() == model, qPrintable(QString("step %1").arg(step)));
        // The search starts exactly at the insertion, so the hit must be at that offset. A hit
        // further on would mean that Find() reads text from before the edit.
        QCOMPARE(b_->Find(insert.left(8), at, -1, kMatchCase), at);
    }
    QCOMPARE(document_text(*b_->document()), model);
}

// ---- Find and Span ----

void TestEditorBuffer::large_text_read_around_edits_data() {
    // Idle time between edits lets the buffer prepare for the next one at the caret.
    QTest::addColumn<bool>("idle");
    QTest::newRow("edits back to back") << false;
    QTest::newRow("idle between edits") << true;
}

// Each reader takes its own way to the characters, so Text(), SelText(), Find(), Span() and
// length() are all compared with the model around the place that has just been edited.
void TestEditorBuffer::large_text_read_around_edits() {
    QFETCH(bool, idle);
    // Far apart edits on a page of several megabytes; after each, the characters on both sides
    // of the last edit and of the caret read as the model says, through every reader.
    QString model = QString("<TR><TD>cell</TD><TD>other</TD></TR>\n").repeated(70000);
    // 70,000 rows of 37 characters, 2,590,000 in all. The places that follow jump between the
    // start, the middle and the end, and the last two lie ten characters apart.
    b_->setText(model);
    const int places[] = {0, 1'200'000, 30, 2'500'000, 1'300'000, 5, 1'000'000, 1'000'010};
    for (int step = 0; step < int(std::size(places)); ++step) {
        // The steps remove 0, 1 or 2 characters, except step 6: the text then has 2,890,039
        // characters, so 1,500,000 of them after offset 1,000,000 can go and the last place still
        // lies inside what is left.
        const int at = std::min(places[step], b_->length());
        // One large stretch goes, which gives room back.
        const int remove = step == 6 ? std::min(1'500'000, b_->length() - at) : step % 3;
        const QString insert = step == 4 ? QString("wide ").repeated(60000) : "<I>y\n</I>";
        b_->setSelStart(at);
        b_->setSelLength(remove);
        b_->setSelText(insert);
        model.replace(at, remove, insert);
        if (idle) {
            QCoreApplication::processEvents();  // part of the way to the next place
        }
        // Begins up to 20 characters before the edit and, with 40 added to the length, runs at
        // least 20 beyond the inserted text. The stretch read thus crosses both edges of the edit.
        const int around = std::max(0, at - 20);
        b_->setSelStart(around);
        b_->setSelLength(insert.size() + 40);
        QCOMPARE(b_->SelText(), model.mid(around, insert.size() + 40));
        QCOMPARE(b_->length(), int(model.size()));
        QCOMPARE(b_->Find("y\n</I>", around, -1, kMatchCase),
                 int(model.indexOf("y\n</I>", around)));
        b_->setSelStart(at + 1);
        // Extends the selection from the second inserted character over tag characters.
        b_->Span("<>/IY", true, false);
        // How far the span went is taken from the buffer; what is checked here is that the
        // characters it then reads are the model's at that place.
        QCOMPARE(b_->SelText(), model.mid(at + 1, b_->SelLength()));
        // The full text is read after odd steps and not after even ones, so that edits also follow
        // each other without a complete read between them.
        if (step % 2 == 1) {
            const QString held = b_->Text();
            QCOMPARE(held, model);
        }
    }
    QCOMPARE(b_->Text(), model);
    QCOMPARE(document_text(*b_->document()), model);
}

void TestEditorBuffer::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("selected");

    // In the options column 2 asks for whole words, 4 for matching case and 6 for both. An end of
    // -1 searches to the end of the text, a result of -1 is a miss, and "selected" is the
    // selection length afterwards.
    QTest::newRow("case ignored without 4") << "Hello World"
                                            << "world" << 0 << -1 << 0 << 6 << 5;
    QTest::newRow("match case misses") << "Hello World"
                                       << "world" << 0 << -1 << 4 << -1 << 0;
    QTest::newRow("match case hits") << "world World"
                                     << "World" << 0 << -1 << 4 << 6 << 5;
    QTest::newRow("start skips a match") << "abc abc"
                                         << "abc" << 1 << -1 << 0 << 4 << 3;
    // The end is exclusive and the match has to fit before it. The second "abc" covers 4 to 6, so
    // it needs an end of 7: with 6 it is missed, and the next row finds it.
    QTest::newRow("end cuts a match") << "abc abc"
                                      << "abc" << 1 << 6 << 0 << -1 << 0;
    QTest::newRow("match ending at end") << "abc abc"
                                         << "abc" << 1 << 7 << 0 << 4 << 3;
    // From offset 1 the first "cat" is the tail of "concat" at 7, which is no whole word, so the
    // search goes on to the one at 11.
    QTest::newRow("whole words") << "cat concat cat"
                                 << "cat" << 1 << -1 << 2 << 11 << 3;
    QTest::newRow("whole words and case") << "Cat cat"
                                          << "cat" << 0 << -1 << 6 << 4 << 3;
    QTest::newRow("lone CR finds the line break") << "ab\ncd"
                                                  << "\r" << 0 << -1 << 0 << 2 << 1;
    // The break in the searched string is brought to the stored form before comparing: four
    // characters are asked for and three are selected, "b", the break and "c".
    QTest::newRow("CR LF finds the line break") << "ab\ncd"
                                                << "b\r\nc" << 0 << -1 << 0 << 1 << 3;
    QTest::newRow("LF finds the line break") << "ab\ncd"
                                             << "\n"
                                             << 0 << -1 << 0 << 2 << 1;
    QTest::newRow("missing") << "abc"
                             << "x" << 0 << -1 << 0 << -1 << 0;
    // An empty string is reported as missing instead of matching at the start position.
    QTest::newRow("empty string") << "abc"
                                  << "" << 0 << -1 << 0 << -1 << 0;
    QTest::newRow("start beyond the text") << "abc"
                                           << "c" << 9 << -1 << 0 << -1 << 0;
    // The text begins with "a", a no-break space and "b", which must not match "a b". The first
    // match with a real space is at 4.
    QTest::newRow("no-break space is no space")
        << QString::fromUtf8("a\u00A0b a b") << "a b" << 0 << -1 << 0 << 4 << 3;
}

void TestEditorBuffer::find() {
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, options);
    QFETCH(int, found);
    QFETCH(int, selected);
    b_->setText(text);
    b_->setSelStart(1);  // a miss leaves this selection alone
    QCOMPARE(b_->Find(what, start, end, options), found);
    // A hit selects the match, so the start moves to where it was found. After a miss the caret is
    // still at 1 with nothing selected, which is why the table has 0 as the length for the rows
    // that find nothing.
    QCOMPARE(b_->SelStart(), found >= 0 ? found : 1);
    QCOMPARE(b_->SelLength(), selected);
}

// Span() grows the selection over a run of characters that are in the set, or that are not in it
// when negated. Forward it works from the selection's end and keeps the start; backward it works
// from the start and keeps the end.
void TestEditorBuffer::span_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("negate");
    QTest::addColumn<int>("new_start");
    QTest::addColumn<int>("new_length");

    QTest::newRow("forward over digits")
        << "ab123cd" << 2 << 0 << "0123456789" << true << false << 2 << 3;
    QTest::newRow("forward up to a space")
        << "word rest" << 0 << 0 << " " << true << true << 0 << 4;
    // The selection already covers 0 to 2. The run is looked for from 2 on, finds one more "a",
    // and the result is 0 to 3, not a new selection that begins at 2.
    QTest::newRow("forward from the selection's end")
        << "aaab" << 0 << 2 << "a" << true << false << 0 << 3;
    // With no matching character next to it the selection stays as it was; it is not collapsed.
    QTest::newRow("forward, empty run") << "abc" << 1 << 1 << "x" << true << false << 1 << 1;
    QTest::newRow("forward to the end") << "abc" << 1 << 0 << "bc" << true << false << 1 << 2;
    QTest::newRow("backward over letters")
        << "12abc" << 5 << 0 << "abc" << false << false << 2 << 3;
    // Going back from 5 over "cba" moves the start to 2. The end stays at 7, so the length grows
    // from 2 to 5.
    QTest::newRow("backward keeps the end")
        << "xxabcyy" << 5 << 2 << "abc" << false << false << 2 << 5;
    // From offset 9, just before "gif", the span runs back over "pic." and stops behind the quote
    // at 4. The quote itself is left out, which gives start 5 and length 4.
    QTest::newRow("backward up to a quote")
        << "src=\"pic.gif\"" << 9 << 0 << "\"" << false << true << 5 << 4;
    QTest::newRow("backward at the start") << "abc" << 0 << 0 << "abc" << false << false << 0 << 0;
    QTest::newRow("backward, empty run") << "abc" << 2 << 0 << "x" << false << false << 2 << 0;
    // Breaks are stored as LF, yet a set that names CR must match them, so both breaks are taken.
    QTest::newRow("CR in the set spans line breaks")
        << "a\n\nb" << 1 << 0 << "\r" << true << false << 1 << 2;
    QTest::newRow("negated set stops at a line break") << "ab\ncd" << 0 << 0 << "\r\n"
                                                       << true << true << 0 << 2;
}

void TestEditorBuffer::span() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, set);
    QFETCH(bool, forward);
    QFETCH(bool, negate);
    b_->setText(text);
    b_->setSelStart(start);
    b_->setSelLength(length);
    b_->Span(set, forward, negate);
    QTEST(b_->SelStart(), "new_start");
    QTEST(b_->SelLength(), "new_length");
}

// ---- formatting ----

void TestEditorBuffer::character_formatting_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bold");
    QTest::addColumn<int>("italic");
    QTest::addColumn<int>("underline");
    QTest::addColumn<int>("strike");
    QTest::addColumn<QString>("name");  // "*": mixed
    QTest::addColumn<double>("size");   // -1: mixed
    QTest::addColumn<qint64>("color");  // -1: mixed

    // The document of character_formatting(): "pp" plain, "BB" bold italic red,
    // "uu" underlined Arial 14 pt blue, a plain line break, "ss" struck through, a bold line
    // break, "BB" bold.
    QTest::newRow("plain") << 0 << 2 << 0 << 0 << 0 << 0 << "Courier New" << 10.0 << qint64(0);
    QTest::newRow("one plain character")
        << 1 << 1 << 0 << 0 << 0 << 0 << "Courier New" << 10.0 << qint64(0);
    // Colours have red in the lowest byte: pure red is 0x0000FF and pure blue 0xFF0000.
    QTest::newRow("bold red") << 2 << 2 << 1 << 1 << 0 << 0 << "Courier New" << 10.0
                              << qint64(0x0000FF);
    QTest::newRow("one bold character")
        << 3 << 1 << 1 << 1 << 0 << 0 << "Courier New" << 10.0 << qint64(0x0000FF);
    QTest::newRow("plain and bold")
        << 1 << 2 << -1 << -1 << 0 << 0 << "Courier New" << 10.0 << qint64(-1);
    QTest::newRow("underlined Arial")
        << 4 << 2 << 0 << 0 << 1 << 0 << "Arial" << 14.0 << qint64(0xFF0000);
    QTest::newRow("bold and underlined")
        << 3 << 2 << -1 << -1 << -1 << 0 << "*" << -1.0 << qint64(-1);
    // Covers "ss" and the bold break after it. Bold still reads as false and not as mixed, because
    // a break is left out when other characters are selected with it.
    QTest::newRow("struck line with its break")
        << 7 << 3 << 0 << 0 << 0 << 1 << "Courier New" << 10.0 << qint64(0);
    QTest::newRow("bold line across a bold break")
        << 9 << 3 << 1 << 0 << 0 << 0 << "Courier New" << 10.0 << qint64(0);
    // When the break is all there is, its own format is the answer. Offset 9 is the bold break.
    QTest::newRow("a break alone reads its own format")
        << 9 << 1 << 1 << 0 << 0 << 0 << "Courier New" << 10.0 << qint64(0);
    QTest::newRow("struck and bold lines")
        << 7 << 5 << -1 << 0 << 0 << -1 << "Courier New" << 10.0 << qint64(0);
    // A caret has no character of its own and takes the format of the one before it: at 4 that is
    // the second bold red "B", not the "u" that follows.
    QTest::newRow("caret after bold")
        << 4 << 0 << 1 << 1 << 0 << 0 << "Courier New" << 10.0 << qint64(0x0000FF);
    QTest::newRow("everything") << 0 << 12 << -1 << -1 << -1 << -1 << "*" << -1.0 << qint64(-1);
}

// Builds the text with a cursor on the document, format by format, since the formats of single
// breaks cannot be set through a written string. The text read back first confirms the offsets the
// table relies on: "uu" at 4, the breaks at 6 and 9, the last "BB" at 10.
void TestEditorBuffer::character_formatting() {
    QTextDocument* doc = b_->document();
    QTextCursor c(doc);
    QTextCharFormat plain;
    QTextCharFormat bold_red;
    bold_red.setFontWeight(QFont::Bold);
    bold_red.setFontItalic(true);
    bold_red.setForeground(QColor(255, 0, 0));
    QTextCharFormat under;
    under.setFontUnderline(true);
    under.setFontFamilies({QStringLiteral("Arial")});
    under.setFontPointSize(14);
    under.setForeground(QColor(0, 0, 255));
    QTextCharFormat strike;
    strike.setFontStrikeOut(true);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("pp", plain);
    c.insertText("BB", bold_red);
    c.insertText("uu", under);
    c.insertBlock(QTextBlockFormat(), plain);  // the break after "uu" is plain
    c.insertText("ss", strike);
    c.insertBlock(QTextBlockFormat(), bold);  // the break after "ss" is bold
    c.insertText("BB", bold);
    QCOMPARE(b_->Text(), QString("ppBBuu\nss\nBB"));

    QFETCH(int, start);
    QFETCH(int, length);
    b_->setSelStart(start);
    b_->setSelLength(length);
    QTEST(tri(b_->SelBold()), "bold");
    QTEST(tri(b_->SelItalic()), "italic");
    QTEST(tri(b_->SelUnderline()), "underline");
    QTEST(tri(b_->SelStrikethru()), "strike");
    QTEST(b_->SelFontName().value_or("*"), "name");
    QTEST(b_->SelFontSize().value_or(-1.0), "size");
    const std::optional<std::uint32_t> color = b_->SelColor();
    QTEST(color ? qint64(*color) : qint64(-1), "color");

    // Character by character, as the conversions read, the single readings agree with the
    // reading of the whole selection (line breaks aside, which longer readings leave out).
    const QString selected = b_->Text().mid(start, length);
    if (length > 1 && !selected.contains(u'\n')) {
        // Collects the different readings of the single characters. One value means the selection
        // is uniform and must equal the whole reading; both 0 and 1 in the set correspond to
        // mixed.
        QSet<int> seen;
        for (int i = start; i < start + length; ++i) {
            b_->setSelStart(i);
            b_->setSelLength(1);
            seen.insert(tri(b_->SelBold()));
        }
        QTEST(seen.size() == 1 ? *seen.begin() : -1, "bold");
    }
}

// Sets the properties one after another on "bc" and reads them back together, so a write that
// replaced the whole format instead of its own property would be noticed.
void TestEditorBuffer::formatting_writes() {
    b_->setText("abcdef");
    b_->setSelStart(1);
    b_->setSelLength(2);
    b_->setSelBold(true);
    b_->setSelFontName("Arial");
    b_->setSelFontSize(18);
    b_->setSelUnderline(true);
    b_->setSelStrikethru(true);
    b_->setSelItalic(true);
    QCOMPARE(tri(b_->SelBold()), 1);
    QCOMPARE(b_->SelFontName(), std::optional<QString>("Arial"));
    QCOMPARE(b_->SelFontSize(), std::optional<double>(18));
    QCOMPARE(tri(b_->SelUnderline()), 1);
    QCOMPARE(tri(b_->SelStrikethru()), 1);
    QCOMPARE(tri(b_->SelItalic()), 1);
    QCOMPARE(b_->Text(), QString("abcdef"));

    b_->setSelStart(0);
    b_->setSelLength(6);
    // "bc" is bold and the rest is not, so the whole text reads as mixed. Writing false then makes
    // bold uniform while italic stays mixed: the write must leave other properties alone.
    QCOMPARE(tri(b_->SelBold()), -1);
    QCOMPARE(b_->SelFontName(), std::nullopt);
    b_->setSelBold(false);
    QCOMPARE(tri(b_->SelBold()), 0);
    QCOMPARE(tri(b_->SelItalic()), -1);

    // A format set at the caret is the format of what is written there next.
    b_->setSelStart(6);
    b_->setSelBold(true);
    b_->setSelText("gh");
    b_->setSelStart(6);
    b_->setSelLength(2);
    QCOMPARE(tri(b_->SelBold()), 1);
    // The "f" before the caret must not have become bold. The format set at the caret applies to
    // text written later, not to the character the caret takes its reading from.
    b_->setSelStart(5);
    b_->setSelLength(1);
    QCOMPARE(tri(b_->SelBold()), 0);
}

// The base font is what characters without a format of their own show. Reading such text has to
// give the font's name, size and styles, and a later change of the font must reach exactly the
// characters that have no value of their own.
void TestEditorBuffer::base_font() {
    FontChoice f;
    f.name = "Times New Roman";
    f.size = 12.5;
    f.bold = true;
    f.italic = false;
    f.underline = true;
    b_->setFont(f);
    QCOMPARE(b_->Font(), f);
    QCOMPARE(b_->document()->defaultFont().family(), QString("Times New Roman"));
    b_->setText("plain");
    // The caret is at 0 after the text is set, so a length alone selects all five characters.
    b_->setSelLength(5);
    QCOMPARE(b_->SelFontName(), std::optional<QString>("Times New Roman"));
    QCOMPARE(b_->SelFontSize(), std::optional<double>(12.5));
    QCOMPARE(tri(b_->SelBold()), 1);
    QCOMPARE(tri(b_->SelUnderline()), 1);
    QCOMPARE(tri(b_->SelItalic()), 0);
    QCOMPARE(b_->SelColor(), std::optional<std::uint32_t>(0));

    // Text with a size of its own keeps it when the base font changes.
    b_->setSelLength(2);
    b_->setSelFontSize(20);
    f.size = 8;
    b_->setFont(f);
    QCOMPARE(b_->SelFontSize(), std::optional<double>(20));
    // Characters 3 and 4 never got a size and follow the base font from 12.5 to 8, while the first
    // two keep their 20.
    b_->setSelStart(3);
    b_->setSelLength(2);
    QCOMPARE(b_->SelFontSize(), std::optional<double>(8));
}

void TestEditorBuffer::alignment_and_indent_data() {
    QTest::addColumn<double>("dpi");
    QTest::newRow("96 dpi") << 96.0;
    QTest::newRow("120 dpi") << 120.0;
    QTest::newRow("144 dpi") << 144.0;
}

// The paragraphs start at 0, 5, 11 and 18. Alignment applies to whole paragraphs, whether part of
// one is selected or the caret merely stands in it.
void TestEditorBuffer::alignment_and_indent() {
    QFETCH(double, dpi);
    make(true, dpi);
    b_->setText("left\nright\ncentre\njustified");
    const auto select = [this](int s, int l) {
        b_->setSelStart(s);
        b_->setSelLength(l);
    };
    select(5, 3);
    b_->setSelAlignment(kAlignRight);
    select(12, 0);
    b_->setSelAlignment(kAlignCenter);
    QTextCursor c(b_->document());
    c.setPosition(20);
    QTextBlockFormat justify;
    // Justified can be set on the document, but the property has no value for it in these
    // expectations: it reads as left.
    justify.setAlignment(Qt::AlignJustify);
    c.mergeBlockFormat(justify);

    select(0, 4);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignLeft));
    select(6, 0);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignRight));
    select(13, 2);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignCenter));
    select(21, 1);
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignLeft));
    // The selection ends at 5, where "right" begins, but takes no character of it. That paragraph
    // must not count; with one more character, below, the reading is mixed.
    select(0, 5);  // "left" and its line break only
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignLeft));
    select(0, 6);
    QCOMPARE(b_->SelAlignment(), std::nullopt);
    select(8, 6);
    QCOMPARE(b_->SelAlignment(), std::nullopt);

    // Indents as an RTF reader would set them, in layout pixels from twips.
    QTextBlockFormat indent;
    // The margin is stored in layout units that depend on the dpi, while SelIndent() answers in
    // twips. The same 720 and 1800 therefore have to come back at each dpi in the table.
    indent.setLeftMargin(EditorBuffer::twips_to_layout(720, dpi));
    c.setPosition(6);
    // setBlockFormat() replaces the paragraph's format as a whole, so the alignment set earlier is
    // gone from here on. The readings that need it were made above.
    c.setBlockFormat(indent);
    indent.setLeftMargin(EditorBuffer::twips_to_layout(1440 + 360, dpi));
    c.setPosition(12);
    c.setBlockFormat(indent);
    select(0, 0);
    QCOMPARE(b_->SelIndent(), 0);
    select(7, 3);
    QCOMPARE(b_->SelIndent(), 720);
    select(14, 9);  // spans two paragraphs: the first one's indent
    QCOMPARE(b_->SelIndent(), 1800);
}

// ---- notifications ----

void TestEditorBuffer::notifications_data() {
    using Op = std::function<void(EditorBuffer&)>;
    QTest::addColumn<QString>("start_text");
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("sel_changes");

    QTest::newRow("Text") << "abc" << Op([](EditorBuffer& b) { b.setText("xyz"); }) << 1 << 1;
    QTest::newRow("Text, same content")
        << "abc" << Op([](EditorBuffer& b) { b.setText("abc"); }) << 1 << 1;
    QTest::newRow("empty Text on empty")
        << "" << Op([](EditorBuffer& b) { b.setText(""); }) << 1 << 1;
    QTest::newRow("large Text") << "" << Op([](EditorBuffer& b) {
        b.setText(QString("line of text\r\n").repeated(2000));
    }) << 1 << 1;
    QTest::newRow("SelText insert")
        << "abc" << Op([](EditorBuffer& b) { b.setSelText("x\ny"); }) << 1 << 1;
    // The two selection changes are one for setting the length and one for the write. The write
    // removes and inserts, but must not report those as two.
    QTest::newRow("SelText replaces a selection") << "abc" << Op([](EditorBuffer& b) {
        b.setSelLength(2);
        b.setSelText("long\r\ntext");
    }) << 1 << 2;
    QTest::newRow("SelText deletes") << "abc" << Op([](EditorBuffer& b) {
        b.setSelLength(2);
        b.setSelText("");
    }) << 1 << 2;
    // Writing nothing over an empty selection alters nothing and has to stay silent, unlike an
    // assignment of Text, which is reported even when the text is the same.
    QTest::newRow("empty SelText over nothing")
        << "abc" << Op([](EditorBuffer& b) { b.setSelText(""); }) << 0 << 0;
    QTest::newRow("SelStart") << "abc" << Op([](EditorBuffer& b) { b.setSelStart(2); }) << 0 << 1;
    QTest::newRow("SelStart where it is")
        << "abc" << Op([](EditorBuffer& b) { b.setSelStart(0); }) << 0 << 0;
    QTest::newRow("SelLength") << "abc" << Op([](EditorBuffer& b) { b.setSelLength(2); }) << 0 << 1;
    // The single selection change comes from setSelLength(); neither format write may send
    // anything.
    QTest::newRow("formatting") << "abc" << Op([](EditorBuffer& b) {
        b.setSelLength(3);
        b.setSelBold(true);
        b.setSelAlignment(kAlignCenter);
    }) << 0 << 1;
    QTest::newRow("Find hit") << "abc" << Op([](EditorBuffer& b) { b.Find("b"); }) << 0 << 1;
    QTest::newRow("Find miss") << "abc" << Op([](EditorBuffer& b) { b.Find("z"); }) << 0 << 0;
    QTest::newRow("Span") << "abc" << Op([](EditorBuffer& b) { b.Span("ab", true, false); }) << 0
                          << 1;
    QTest::newRow("edit of several steps") << "abc" << Op([](EditorBuffer& b) {
        // Five operations on the document run inside one apply_edit(), and listeners must see one
        // change of each kind after them, not the states in between.
        b.apply_edit([](QTextCursor& c) {
            c.insertText("one");
            c.insertBlock();
            c.insertText("two");
            c.setPosition(0);
            c.setPosition(2, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        });
    }) << 1 << 1;
    QTest::newRow("reading") << "abc" << Op([](EditorBuffer& b) {
        b.SelBold();
        b.SelText();
        b.Text();
        b.GetLineFromChar(2);
    }) << 0 << 0;
}

void TestEditorBuffer::notifications() {
    QFETCH(QString, start_text);
    QFETCH(std::function<void(EditorBuffer&)>, op);
    // Done before the spies exist, so this assignment is not part of the counts.
    b_->setText(start_text);
    QSignalSpy change(b_, &EditorBuffer::Change);
    QSignalSpy sel_change(b_, &EditorBuffer::SelChange);
    op(*b_);
    QTEST(int(change.count()), "changes");
    QTEST(int(sel_change.count()), "sel_changes");
}

// Follows one sequence of keys with running totals, so a signal sent twice or left out shows at
// the key that caused it.
void TestEditorBuffer::typing_notifies_once_per_key() {
    b_->setText("abc");
    b_->setSelStart(3);
    QSignalSpy change(b_, &EditorBuffer::Change);
    QSignalSpy sel_change(b_, &EditorBuffer::SelChange);
    QTest::keyClicks(b_->widget(), "de");
    QCOMPARE(change.count(), 2);
    QCOMPARE(sel_change.count(), 2);
    QCOMPARE(b_->Text(), QString("abcde"));
    QCOMPARE(b_->SelStart(), 5);

    QTest::keyClick(b_->widget(), Qt::Key_Left);
    QCOMPARE(change.count(), 2);
    QCOMPARE(sel_change.count(), 3);
    QCOMPARE(b_->SelStart(), 4);

    // Deleting forward leaves the caret where it is; the content change still counts.
    QTest::keyClick(b_->widget(), Qt::Key_Delete);
    QCOMPARE(change.count(), 3);
    QCOMPARE(sel_change.count(), 4);
    QCOMPARE(b_->Text(), QString("abcd"));

    // Selecting backwards puts the caret before the anchor, yet the start must be reported as the
    // lower end, 3, with a positive length.
    QTest::keyClick(b_->widget(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(b_->SelStart(), 3);
    QCOMPARE(b_->SelLength(), 1);
    QCOMPARE(b_->SelText(), QString("d"));
    QCOMPARE(sel_change.count(), 5);
}

void TestEditorBuffer::focus_mouse_and_overwrite() {
    QSignalSpy focus(b_, &EditorBuffer::GotFocus);
    host_->activateWindow();
    // A widget gets keyboard focus only when its window is active, and activation is up to the
    // window system and arrives later. Without waiting, SetFocus() could have no visible effect
    // yet.
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
    b_->SetFocus();
    QTRY_VERIFY(focus.count() >= 1);
    QVERIFY(b_->widget()->hasFocus());

    QSignalSpy up(b_, &EditorBuffer::MouseUp);
    QWidget* viewport = b_->widget()->viewport();
    const QPoint at(45, 30);
    // The click is sent in the viewport's coordinates, while the signal counts from the editor's
    // own corner. Mapping the point takes account of a frame or margin between the two.
    const QPoint in_editor = viewport->mapTo(b_->widget(), at);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ControlModifier, at);
    QCOMPARE(up.count(), 2);
    // The arguments are the button, the modifier keys and the position in twips. Right is 2 and
    // left is 1; Shift adds 1, Control 2 and Alt 4, so Shift with Alt gives 5. At 96 dpi a pixel
    // is 1440 / 96 = 15 twips.
    QCOMPARE(up.at(0), QVariantList({2, 5, in_editor.x() * 15, in_editor.y() * 15}));
    QCOMPARE(up.at(1), QVariantList({1, 2, in_editor.x() * 15, in_editor.y() * 15}));

    QSignalSpy overwrite(b_, &EditorBuffer::OverwriteToggled);
    b_->setText("abc");
    b_->setSelStart(0);
    QTest::keyClick(b_->widget(), Qt::Key_Insert);
    QVERIFY(b_->overwriteMode());
    // In overwrite mode "X" replaces the "a" and the caret moves to 1. After the second press of
    // Insert, "Y" goes in there without replacing anything, which gives "XYbc".
    QTest::keyClicks(b_->widget(), "X");
    QCOMPARE(b_->Text(), QString("Xbc"));
    QTest::keyClick(b_->widget(), Qt::Key_Insert);
    QVERIFY(!b_->overwriteMode());
    QTest::keyClicks(b_->widget(), "Y");
    QCOMPARE(b_->Text(), QString("XYbc"));
    QCOMPARE(overwrite.count(), 2);
    QCOMPARE(overwrite.at(0).at(0).toBool(), true);
    QCOMPARE(overwrite.at(1).at(0).toBool(), false);
}

// ---- displayed lines ----

void TestEditorBuffer::line_from_char_no_wrap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("line");
    QTest::newRow("first character") << "ab\ncd\nef" << 0 << 0;
    QTest::newRow("on the first break") << "ab\ncd\nef" << 2 << 0;
    QTest::newRow("second line") << "ab\ncd\nef" << 3 << 1;
    QTest::newRow("last character") << "ab\ncd\nef" << 7 << 2;
    QTest::newRow("the end") << "ab\ncd\nef" << 8 << 2;
    QTest::newRow("beyond the end") << "ab\ncd\nef" << 50 << 2;
    QTest::newRow("negative") << "ab\ncd\nef" << -3 << 0;
    QTest::newRow("empty lines") << "\n\n\nx" << 3 << 3;
    QTest::newRow("after a trailing break") << "a\n" << 2 << 1;
    QTest::newRow("empty text") << "" << 0 << 0;
}

void TestEditorBuffer::line_from_char_no_wrap() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    b_->setRightMargin(1440 * 40);
    b_->setText(text);
    QTEST(b_->GetLineFromChar(offset), "line");
}

void TestEditorBuffer::line_from_char_wraps_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("margin");
    QTest::newRow("shown, 1 inch") << true << 1440;
    QTest::newRow("shown, 2 inches") << true << 2880;
    QTest::newRow("hidden, 1 inch") << false << 1440;
    QTest::newRow("window width") << true << 0;
}

// Compares the buffer's line numbers with Qt's cursor for offsets all over the text, again after
// each kind of change that can move lines: edits at the start and in the middle, joining, typing,
// a narrower margin and a larger font.
void TestEditorBuffer::line_from_char_wraps() {
    QFETCH(bool, shown);
    QFETCH(int, margin);
    make(shown);
    b_->setRightMargin(margin);
    QCOMPARE(b_->RightMargin(), margin);
    const QString para = QString("words that wrap around ").repeated(8);
    // Long enough that Qt lays the end out only when asked.
    b_->setText((para + "\n\nshort\n").repeated(20) + para);
    QTextDocument* doc = b_->document();

    // Run after every change with the same checks. It reads the length anew each time, because the
    // edits between the calls make the text longer or shorter.
    const auto check_all = [&](const char* when) {
        const int len = b_->length();
        // Asked for first, before anything else has laid the text out.
        const int at_end = b_->GetLineFromChar(len);
        QCOMPARE(at_end, lines_above(doc, len));
        // The paragraphs really wrap, or the test proves nothing.
        QVERIFY(at_end > doc->blockCount());
        // Walks back from the end in steps of 1 to 13 that depend on the offset, so the offsets
        // fall on varying places within the lines without every single one being asked for.
        for (int i = len; i >= 0; i -= 1 + i % 13) {
            QVERIFY2(b_->GetLineFromChar(i) == lines_above(doc, i),
                     qPrintable(QString("%1: offset %2").arg(when).arg(i)));
        }
    };
    check_all("after Text");

    // An edit in the first paragraph moves every later line.
    b_->setSelStart(0);
    b_->setSelText(para);
    check_all("after an edit at the start");

    // Splitting a paragraph in the middle and joining two again: the paragraphs touched are
    // laid out anew, and every line after them moves.
    const int middle = b_->length() / 2;
    b_->setSelStart(middle);
    b_->setSelText("\n" + para + "\n");
    check_all("after a split in the middle");
    // The inserted text begins with a break at middle, so the search starts one behind it and
    // finds the break that ends the inserted paragraph. Removing that one joins the paragraph with
    // the rest of the one that was split.
    b_->setSelStart(int(b_->Text().indexOf(u'\n', middle + 1)));
    b_->setSelLength(1);
    b_->setSelText("");
    check_all("after joining two paragraphs");
    if (shown) {
        b_->setSelStart(middle);
        QTest::keyClicks(b_->widget(), "typed words that make the paragraph wrap once more ");
        check_all("after typing");
    }

    // So do a narrower wrap and a larger base font.
    b_->setRightMargin(margin == 0 ? 1440 : margin - 400);
    // The margins have gone from 1440 to 1040 and from 2880 to 2480 twips, and the row that
    // followed the window now wraps at 1440. Lines counted for the old width are all out of date.
    check_all("after a new margin");
    FontChoice big = b_->Font();
    big.size = 16;
    b_->setFont(big);
    check_all("after a larger font");
}

void TestEditorBuffer::line_from_char_mixed_content_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("formatted");  // every other paragraph large and bold
    QTest::newRow("wide letters") << "m" << 1440 << false;
    QTest::newRow("narrow letters") << "i" << 1440 << false;
    QTest::newRow("capitals, wider margin") << "W" << 2880 << false;
    QTest::newRow("words") << "word " << 1440 << false;
    QTest::newRow("tabs") << "a\tb" << 2880 << false;
    QTest::newRow("large and bold") << "m" << 1440 << true;
    QTest::newRow("words, large and bold") << "wo rd" << 2880 << true;
    QTest::newRow("Cyrillic") << QString::fromUtf8("\u0449\u044e") << 1440 << false;
    QTest::newRow("Greek") << QString::fromUtf8("\u03ce\u03b8 ") << 1440 << false;
    QTest::newRow("Latin-1 and dashes") << QString::fromUtf8("\u00e9\u2014\u00df") << 1440 << false;
    QTest::newRow("CJK") << QString::fromUtf8("\u6f22") << 1440 << false;
    QTest::newRow("combining marks") << QString::fromUtf8("e\u0301") << 1440 << false;
    QTest::newRow("Arabic") << QString::fromUtf8("\u0634\u0645") << 1440 << false;
    QTest::newRow("line separators") << QString::fromUtf8("ab\u2028") << 2880 << false;
    // "=" for a unit: every paragraph the same words, in turn plain and large.
    QTest::newRow("the same paragraph in two formats") << "=" << 2880 << true;
}

// Asks for the line of each paragraph before anything has laid the text out, then lays out all of
// it and compares. The scripts and formats in the table differ in character widths, in where a
// line may break and in direction, so a count that does not come from the layout has to cope with
// each.
void TestEditorBuffer::line_from_char_mixed_content() {
    QFETCH(QString, unit);
    QFETCH(int, margin);
    QFETCH(bool, formatted);
    b_->setRightMargin(margin);
    QTextCharFormat large;
    large.setFontPointSize(18);
    large.setFontWeight(QFont::Bold);
    // Paragraphs of 1 to 60 units, from far below the wrap width to far beyond it, written
    // in one step so that no paragraph is laid out before the lines are asked for.
    b_->apply_edit([&](QTextCursor& c) {
        for (int k = 1; k <= 60; ++k) {
            const QString paragraph =
                unit == "=" ? QString("the same words ").repeated(3) : unit.repeated(k);
            c.insertText(paragraph, formatted && k % 2 == 0 ? large : QTextCharFormat());
            c.insertBlock();
        }
    });
    QTextDocument* doc = b_->document();
    QList<int> starts;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        starts << block.position();
    }
    // From the last paragraph back, so that each answer rests on counts taken for the
    // paragraphs before it, not on their layouts.
    QList<int> ours(starts.size());
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        ours[i] = b_->GetLineFromChar(starts[i]);
    }
    QVERIFY(ours.last() > starts.size());  // the paragraphs really wrap
    // The layouts are made only after all answers have been collected. Mixing the two loops would
    // lay paragraphs out early and let later answers rest on them.
    for (int i = 0; i < starts.size(); ++i) {
        const int laid_out = laid_out_line(doc, starts[i]);
        QVERIFY2(
            ours[i] == laid_out,
            qPrintable(
                QString("paragraph %1: line %2, laid out %3").arg(i).arg(ours[i]).arg(laid_out)));
    }
}

void TestEditorBuffer::line_from_char_after_scattered_edits_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

// Edits a text of 200 paragraphs at 150 random places and asks for one random line after each.
// Counts kept from earlier steps must be corrected for every edit since, including those before,
// behind and across the paragraph asked about.
void TestEditorBuffer::line_from_char_after_scattered_edits() {
    QFETCH(bool, shown);
    make(shown);
    b_->setRightMargin(1440 * 2);
    QStringList paragraphs;
    for (int i = 0; i < 200; ++i) {
        // The lengths run from an empty paragraph to twelve words, so some fit on a line and
        // others wrap at two inches.
        paragraphs << QString("words ").repeated(i % 13);
    }
    b_->setText(paragraphs.join('\n'));
    QTextDocument* doc = b_->document();
    quint32 seed = 4711;
    const auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return bound <= 0 ? 0 : int((seed >> 8) % quint32(bound));
    };
    const QStringList inserts = {"x", "\n", "more words that wrap around the line\n", "\n\n",
                                 "a long run of words that goes on and on and wraps twice"};
    for (int step = 0; step < 150; ++step) {
        const int len = b_->length();
        const int at = next(len + 1);
        switch (next(4)) {
            case 0:
                b_->setSelStart(at);
                b_->setSelText(inserts[next(int(inserts.size()))]);
                break;
            case 1:  // across paragraph ends
                b_->setSelStart(at);
                b_->setSelLength(next(120));
                b_->setSelText("");
                break;
            case 2:  // larger type wraps sooner
                b_->setSelStart(at);
                b_->setSelLength(next(200));
                // Changes no text, but a paragraph in 20 point may take more lines than before. A
                // line count that reacts to text changes alone would be wrong after this step.
                b_->setSelFontSize(next(2) == 0 ? 20 : 10);
                break;
            default:
                b_->setSelStart(at);
                b_->setSelLength(next(60));
                b_->setSelText("a\nb");
                break;
        }
        // Asked both before and after the edits, far from them and close.
        const int ask = next(b_->length() + 1);
        QVERIFY2(b_->GetLineFromChar(ask) == lines_above(doc, ask),
                 qPrintable(QString("step %1: offset %2").arg(step).arg(ask)));
    }
}

void TestEditorBuffer::large_page_typing_leaves_other_lines_alone() {
    // The widget's layout would measure every paragraph of the page each time its widest one
    // got narrower, and from then on take the widest it found for the page's width. On a large
    // page the buffer keeps it from that: the width it reports stays the text area's while the
    // line under the caret grows, wraps and shrinks again, and the text stays as typed.
    const QString page = QString("<P>short</P>\n").repeated(8000);
    b_->setText(page);
    // repaint() asks for painting at once instead of queueing it, so the layout work that painting
    // brings happens between the groups of keys and not after the last one.
    b_->widget()->viewport()->repaint();
    const qreal full = b_->widget()->viewport()->width();
    // Puts the caret behind the "<P>" of the first paragraph, inside a line that starts out short.
    b_->setSelStart(3);
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(b_->widget(), Qt::Key_W);
    }
    b_->widget()->viewport()->repaint();
    // As many Backspaces as letters were typed, which brings the text back to what it was and the
    // line back to its first width.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(b_->widget(), Qt::Key_Backspace);
    }
    b_->widget()->viewport()->repaint();
    // The document must still be at least as wide as the text area. If its width had been taken
    // from the widest paragraph left, these short lines would make it narrower.
    QVERIFY(b_->document()->documentLayout()->documentSize().width() >= full);
    QCOMPARE(b_->Text(), page);
    QCOMPARE(document_text(*b_->document()), page);
    QCOMPARE(b_->widget()->horizontalScrollBar()->isVisible(), false);
}

void TestEditorBuffer::line_counted_in_slices_data() {
    QTest::addColumn<bool>("edit_between");
    QTest::newRow("slices only") << false;
    QTest::newRow("edits between slices") << true;
}

// Each call to line_from_char_within() with a budget of 0 does a part of the work and returns
// nothing until the line is known. The loop repeats the same question, in one row with edits in
// between.
void TestEditorBuffer::line_counted_in_slices() {
    QFETCH(bool, edit_between);
    // A page too long to count at once: asked with no time to spare, the count goes on from
    // where it stopped and ends at the line a full count gives, also when the page changes
    // between the slices.
    QString page;
    for (int i = 0; i < 6000; ++i) {
        // Every seventh paragraph has 12 to 16 repeats and wraps at this margin, so the answer
        // cannot be had by counting breaks.
        page += i % 7 == 0 ? QString("wrapping words ").repeated(12 + i % 5) + "\n"
                           : QString("<LI>item %1</LI>\n").arg(i);
    }
    b_->setText(page);
    b_->setRightMargin(3000);
    // A fixed offset, not a mark on a character: text inserted before it pushes other characters
    // under it. The comparisons at the end use the same offset on the final text.
    const int near_end = b_->length() - 30;
    std::optional<int> line = b_->line_from_char_within(near_end, 0);
    QVERIFY(!line);
    int asked = 1;
    // The limit keeps a count that never finishes from hanging the run; the check after the loop
    // then fails.
    for (; !line && asked < 10000; ++asked) {
        if (edit_between && asked % 3 == 0) {
            // Edits fall in the first half of the text, before the offset asked for and often in
            // the part already counted. Long insertions and pairs of breaks take turns, so both
            // wrapped lines and paragraphs are added.
            b_->setSelStart((asked * 7919) % (b_->length() / 2));
            b_->setSelText(asked % 2 ? QString("more words ").repeated(20) : "\n\n");
        }
        line = b_->line_from_char_within(near_end, 0);
    }
    QVERIFY(line);
    // asked starts at 1 for the call before the loop, so more than 2 means that the answer took at
    // least three calls and really came in slices.
    QVERIFY(asked > 2);
    // What a buffer that counts the same text in one go says.
    EditorBuffer whole(host_.get(), 96);
    // The second buffer needs the same width, text and margin, since all three decide where lines
    // wrap. It must be shown explicitly: a child added to a window that is already visible stays
    // hidden.
    whole.widget()->setGeometry(b_->widget()->geometry());
    whole.widget()->show();
    whole.setText(b_->Text());
    whole.setRightMargin(3000);
    QCOMPARE(*line, whole.GetLineFromChar(near_end));
    QCOMPARE(*line, b_->GetLineFromChar(near_end));
    // Once counted, the line is known and even a budget of 0 is enough for an answer.
    QCOMPARE(b_->line_from_char_within(near_end, 0), line);
}

void TestEditorBuffer::wrap_width_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("width");   // the editor's, in twips
    QTest::addColumn<int>("margin");  // RightMargin
    QTest::addColumn<bool>("at_margin");
    QTest::newRow("shown, 1 inch") << true << 6000 << 1440 << true;
    QTest::newRow("hidden, 1 inch") << false << 6000 << 1440 << true;
    QTest::newRow("as the document window sets it") << true << 3000 << 2500 << true;
    QTest::newRow("hidden, as the document window sets it") << false << 3000 << 2500 << true;
    QTest::newRow("no margin: the editor's width") << true << 6000 << 0 << false;
    QTest::newRow("margin beyond the editor: its width") << true << 3000 << 6000 << false;
}

// Checks the wrap width twice over: as the width of the viewport, and by how full the laid-out
// lines are. A margin that fits inside the editor decides the width; with none, or with one too
// wide, it is the editor's own.
void TestEditorBuffer::wrap_width() {
    QFETCH(bool, shown);
    QFETCH(int, width);
    QFETCH(int, margin);
    QFETCH(bool, at_margin);
    make(shown);
    b_->widget()->place(QRect(0, 0, b_->twips_to_px(width), b_->twips_to_px(3000)));
    b_->setText(QString("word ").repeated(400));
    QPlainTextEdit* edit = b_->widget();
    // Without a margin the viewport shows how much room the editor really has, less what frame and
    // scroll bar take. This measured width is what the rows without an effective margin are
    // compared with.
    b_->setRightMargin(0);
    QCoreApplication::processEvents();  // the scroll bars follow the text
    const int natural = edit->viewport()->width();
    b_->setRightMargin(margin);
    QCOMPARE(b_->RightMargin(), margin);
    const int wrap = at_margin ? b_->twips_to_px(margin) : natural;
    QCOMPARE(edit->viewport()->width(), wrap);

    // The lines break there: each one is as full as the width allows.
    QTextDocument* doc = b_->document();
    const QTextBlock block = doc->firstBlock();
    doc->documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    QVERIFY(lines->lineCount() > 2);
    // The document keeps a margin on both sides, so text has that much less than the viewport's
    // width.
    const qreal room = wrap - 2 * doc->documentMargin();
    const qreal word =
        QFontMetricsF(doc->defaultFont(), edit->viewport()).horizontalAdvance(" word");
    // Each line must fit, and one more word must not have fitted; half a pixel is allowed for
    // rounding. The last line is left out because the text simply ends there.
    for (int i = 0; i < lines->lineCount() - 1; ++i) {
        const qreal used = lines->lineAt(i).naturalTextWidth();
        QVERIFY2(used <= room && used + word > room - 0.5,
                 qPrintable(QString("line %1: %2 of %3").arg(i).arg(used).arg(room)));
    }
    // Line numbers begin at 0, so the end of this single paragraph is on line lineCount() - 1.
    QCOMPARE(b_->GetLineFromChar(b_->length()), lines->lineCount() - 1);

    // A wider editor keeps a margin that fits inside it and widens one that does not.
    b_->widget()->place(QRect(0, 0, b_->twips_to_px(width + 1500), b_->twips_to_px(3000)));
    QCoreApplication::processEvents();
    // The margin is taken off again to measure the new natural width, as above, before it is set
    // once more.
    b_->setRightMargin(0);
    QCoreApplication::processEvents();
    const int wider = edit->viewport()->width();
    QVERIFY(wider > natural);
    b_->setRightMargin(margin);
    QCOMPARE(edit->viewport()->width(),
             margin > 0 ? std::min(b_->twips_to_px(margin), wider) : wider);
}

void TestEditorBuffer::caret_kept_in_view_data() {
    QTest::addColumn<bool>("hidden_meanwhile");
    QTest::newRow("shown") << false;
    QTest::newRow("moved while hidden") << true;
}

// Moves the caret from the top of a long text to its last line and back, and expects the view to
// follow both times. In the second row the move happens while the editor is hidden, and the view
// has to catch up when it is shown.
void TestEditorBuffer::caret_kept_in_view() {
    QFETCH(bool, hidden_meanwhile);
    b_->setText(QString("a line of its own\n").repeated(300) + "the end");
    if (hidden_meanwhile) {
        b_->setVisible(false);
    }
    QVERIFY(b_->Find("the end") >= 0);
    b_->setVisible(true);
    QPlainTextEdit* edit = b_->widget();
    QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
    b_->setSelStart(0);
    QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
    // At offset 0 the text must be scrolled all the way up; a view that merely includes the first
    // line's caret at some other scroll position would not do.
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
}

// ---- the widget ----

void TestEditorBuffer::selection_reaches_widget_when_shown() {
    make(false);
    b_->setText("abcdef");
    b_->setSelStart(2);
    b_->setSelLength(3);
    host_->show();
    QCOMPARE(b_->widget()->textCursor().selectionStart(), 2);
    QCOMPARE(b_->widget()->textCursor().selectionEnd(), 5);

    // The widget's own cursor moves are the selection from then on.
    QSignalSpy sel_change(b_, &EditorBuffer::SelChange);
    QTextCursor c = b_->widget()->textCursor();
    c.setPosition(1);
    b_->widget()->setTextCursor(c);
    QCOMPARE(b_->SelStart(), 1);
    QCOMPARE(b_->SelLength(), 0);
    QCOMPARE(sel_change.count(), 1);

    // Hidden again while a bulk operation runs, shown after it.
    b_->setVisible(false);
    b_->setSelStart(4);
    b_->setSelText("XY");
    QCOMPARE(b_->SelStart(), 6);
    b_->setVisible(true);
    QCOMPARE(b_->widget()->textCursor().position(), 6);
    QCOMPARE(b_->widget()->toPlainText(), QString("abcdXYef"));
}

// Replaces 60 words, formats the whole text and checks lines, all with the editor hidden, then
// shows it and checks again. The text is 137,500 characters long.
void TestEditorBuffer::bulk_edits_while_hidden() {
    // A page large enough to be edited the way bulk operations edit it on big pages.
    b_->setRightMargin(1440 * 3);
    b_->setText(QString("<P>A paragraph of the page with a word to replace.</P>\n").repeated(2500));
    QTextDocument* doc = b_->document();
    const auto check_lines = [&](const char* when) {
        for (int i : {0, 77, 50000, b_->length() - 3, b_->length()}) {
            QVERIFY2(b_->GetLineFromChar(i) == lines_above(doc, i),
                     qPrintable(QString("%1: offset %2").arg(when).arg(i)));
        }
    };

    b_->setVisible(false);
    QString model = b_->Text();
    int at = 0;
    for (int n = 0; n < 60; ++n) {
        // Find() selects what it finds, so the following write replaces exactly that word. The
        // replacement does not contain "word", so searching again from the same offset moves on to
        // the next paragraph and cannot find its own output.
        at = b_->Find("word", at);
        QVERIFY(at >= 0);
        b_->setSelText("longer phrase\nover two lines");
        model.replace(at, 4, "longer phrase\nover two lines");
    }
    b_->setSelStart(0);
    b_->setSelLength(b_->length());
    b_->setSelBold(true);
    b_->setSelAlignment(kAlignCenter);
    b_->setSelStart(100);
    b_->setSelLength(5);
    QCOMPARE(b_->Text(), model);
    QCOMPARE(document_text(*doc), model);
    QCOMPARE(tri(b_->SelBold()), 1);
    check_lines("hidden");

    // One more edit while hidden, in a place not looked at since. The widget's cursor must stand
    // behind the new character, at 90001, as soon as the editor is visible.
    b_->setSelStart(90000);
    b_->setSelText("x");
    b_->setVisible(true);
    QCOMPARE(b_->widget()->textCursor().position(), 90001);
    check_lines("shown again");
    QCOMPARE(b_->SelAlignment(), std::optional<int>(kAlignCenter));
}

// Prints characters 2 to 8, from inside the first paragraph into the second. The copy must hold
// just these, "cdef\ngh", and still carry the bold and the centring that were set.
void TestEditorBuffer::sel_print() {
    b_->setText("abcdef\nghi");
    b_->setSelStart(2);
    b_->setSelLength(2);
    b_->setSelBold(true);
    b_->setSelStart(8);
    b_->setSelAlignment(kAlignCenter);
    b_->setSelStart(2);
    b_->setSelLength(7);
    RecordingPrintJob job;
    QVERIFY(b_->SelPrint(job));
    QCOMPARE(job.prints, 1);
    QCOMPARE(job.text, QString("cdef\ngh"));
    QVERIFY(job.first_bold);
    // The editor does not draw paragraph formats; the printed copy carries them.
    QCOMPARE(job.alignments, QList<int>({int(Qt::AlignLeft), int(Qt::AlignHCenter)}));
    // A job that reports failure must make SelPrint() fail, and neither outcome may move the
    // selection.
    job.answer = false;
    QVERIFY(!b_->SelPrint(job));
    QCOMPARE(b_->SelStart(), 2);
    QCOMPARE(b_->SelLength(), 7);
}

void TestEditorBuffer::geometry_and_visibility() {
    b_->widget()->place(QRect(4, 6, 200, 100));
    QCOMPARE(b_->widget()->geometry(), QRect(4, 6, 200, 100));

    QVERIFY(b_->isVisible());
    b_->setVisible(false);
    QVERIFY(!b_->isVisible());
    // isVisible() would also be false if just the window were hidden; isHidden() shows that the
    // editor itself was.
    QVERIFY(b_->widget()->isHidden());
    b_->setVisible(true);
    QVERIFY(b_->widget()->isVisible());
    QCOMPARE(b_->widget()->objectName(), QString("RTB1"));
}

void TestEditorBuffer::twips_conversions_data() {
    QTest::addColumn<double>("dpi");
    QTest::newRow("96") << 96.0;
    QTest::newRow("120") << 120.0;
    QTest::newRow("144") << 144.0;
    QTest::newRow("72") << 72.0;
}

// 1440 twips are an inch, so they convert to exactly the dpi in layout units. The static
// conversions take the dpi as an argument; the members tested at the end use the one the buffer
// was made with.
void TestEditorBuffer::twips_conversions() {
    QFETCH(double, dpi);
    QCOMPARE(EditorBuffer::twips_to_layout(1440, dpi), dpi);
    QCOMPARE(EditorBuffer::layout_to_twips(dpi / 2, dpi), 720);
    // Layout units keep fractions: at 72 dpi, 7 twips are 0.35 of a unit, and rounding that to a
    // whole one would lose the value on the way back. Negative lengths must survive as well.
    for (int twips : {0, 1, 7, 15, 360, 720, 1441, 10000, -360}) {
        QCOMPARE(EditorBuffer::layout_to_twips(EditorBuffer::twips_to_layout(twips, dpi), dpi),
                 twips);
    }
    make(false, dpi);
    QCOMPARE(b_->twips_to_px(1440), qRound(dpi));
    QCOMPARE(b_->px_to_twips(qRound(dpi)), 1440);
}

// ---- change reports for colouring ----

void TestEditorBuffer::spliced_reports_each_change_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("splice");
    QTest::newRow("insert") << "abcd" << 2 << 0 << "x"
                            << "2 0 1";
    QTest::newRow("replace") << "abcd" << 1 << 2 << "XYZ"
                             << "1 2 3";
    QTest::newRow("delete") << "abcd" << 1 << 2 << ""
                            << "1 2 0";
    QTest::newRow("CR LF is one break") << "abcd" << 2 << 0 << "a\r\nb"
                                        << "2 0 3";
    QTest::newRow("across a line break") << "ab\ncd" << 1 << 3 << "-"
                                         << "1 3 1";
    QTest::newRow("at the end") << "ab" << 2 << 0 << "\n"
                                << "2 0 1";
}

void TestEditorBuffer::spliced_reports_each_change() {
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, written);
    QFETCH(QString, splice);
    b_->setText(before);
    // The spy is in place before the selection is made, so a count of 1 also shows that moving the
    // selection reports no splice.
    QSignalSpy spliced(b_, &EditorBuffer::TextSpliced);
    b_->setSelStart(start);
    b_->setSelLength(length);
    b_->setSelText(written);
    QCOMPARE(spliced.count(), 1);
    const QList<QVariant> args = spliced.first();
    QCOMPARE(
        QStringLiteral("%1 %2 %3").arg(args[0].toInt()).arg(args[1].toInt()).arg(args[2].toInt()),
        splice);
}

namespace {

// Colours every character, as a syntax highlighter does: through layout formats and a
// contentsChange of the whole document on every rehighlight.
class EverythingRed : public QSyntaxHighlighter {
  public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

  protected:
    // Sets a format for the whole block whatever it contains, so that every rehighlight has
    // formats to announce.
    void highlightBlock(const QString& text) override { setFormat(0, int(text.size()), Qt::red); }
};

}  // namespace

// Formats changed by a highlighter or straight on the document make QTextDocument announce changes
// although no character differs. The buffer has to tell these apart from real edits and pass
// neither Change nor TextSpliced on.
void TestEditorBuffer::format_only_changes_are_not_changes() {
    const QString text = QStringLiteral("<p>one</p>\n<p>two</p>");
    b_->setText(text);
    QSignalSpy changes(b_, &EditorBuffer::Change);
    QSignalSpy spliced(b_, &EditorBuffer::TextSpliced);
    QSignalSpy contents(b_->document(), &QTextDocument::contentsChange);
    auto* red = new EverythingRed(b_->document());
    // A new highlighter schedules its first run for later; calling this does the work now, while
    // the spies are watching.
    red->rehighlight();
    // A format changed on the document itself reports a content change of the same length.
    QTextCursor c(b_->document());
    c.setPosition(3);
    c.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    // Proves that the document did send signals. Without this the two zero counts below could come
    // from nothing having happened.
    QVERIFY(contents.count() > 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(spliced.count(), 0);
    QCOMPARE(b_->Text(), text);
    // The search must still work on the unchanged text: the first line takes offsets 0 to 9, its
    // break 10 and the next "<p>" 11 to 13, which puts "two" at 14.
    QCOMPARE(b_->Find(QStringLiteral("two")), 14);
    // Detaches the highlighter from the document before deleting it, so that its formats go while
    // both still exist.
    red->setDocument(nullptr);
    delete red;
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in a .cpp file, so the code moc generates for it has to be included after it.
QTEST_MAIN(TestEditorBuffer)
#include "test_editor_buffer.moc"
