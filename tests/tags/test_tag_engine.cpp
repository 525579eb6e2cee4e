/*
 * Checks how TagEngine puts templates into the editor and how it tells templates from commands.
 * process_tag inserts the part before the first bar ahead of the selection and the rest behind it,
 * and does nothing to the text when no document is open. process_comm first creates a document if
 * there is none, then treats a string starting with "!" as a command name and inserts anything
 * else. Besides the text, the tests compare the selection, the undo snapshots and the requests to
 * refocus, all of which the fake host records.
 */
#include <QtTest>

#include "editor/editor_buffer.h"
#include "fake_tag_host.h"
#include "tags/tag_engine.h"
#include "tags/template.h"

using namespace kalvane;

namespace {

// A host with one open document holding text, with [start, start + length) selected.
struct Fixture {
    FakeTagHost host{make_editor};
    TagEngine engine{host};

    // Leaves the host without a document, so ed() may be called only after something has created
    // one.
    Fixture() = default;
    Fixture(const QString& text, int start, int length) {
        host.new_document(true);
        // Opening the document above is recorded as well. Clearing the record lets tests see only
        // the documents the engine creates.
        host.new_documents.clear();
        // The text goes in before the selection, because start and length are offsets into it.
        host.editor->setText(text);
        host.editor->setSelStart(start);
        host.editor->setSelLength(length);
    }
    EditorBuffer& ed() { return *host.editor; }
};

}  // namespace

class TestTagEngine : public QObject {
    Q_OBJECT
  private slots:
    void process_tag_data();
    void process_tag();
    void process_tag_without_document();
    void fixed_insertions_data();
    void fixed_insertions();

    void comm_without_document_creates_one_data();
    void comm_without_document_creates_one();
    void comm_with_document_creates_none();
    void comm_runs_command_by_exact_name_data();
    void comm_runs_command_by_exact_name();
    void comm_later_registration_replaces();
};

// In each row start and length give the selection before the call, new_start and new_length the
// one after it, and snapshots the number of undo pushes.
void TestTagEngine::process_tag_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("new_start");
    QTest::addColumn<int>("new_length");
    QTest::addColumn<int>("snapshots");

    // The selection moves by the length of the head: <B> has 3 characters, so 6 becomes 9, and the
    // length stays 5.
    QTest::newRow("wraps selection, keeps it selected") << "Hello world" << 6 << 5 << "<B>|</B>"
                                                        << "Hello <B>world</B>" << 9 << 5 << 1;
    QTest::newRow("empty selection: cursor where the bar stood")
        << "Hello world" << 6 << 0 << "<B>|</B>"
        << "Hello <B></B>world" << 9 << 0 << 1;
    // Only the first bar splits the template. The head is "a", so the cursor lands at 1 and the
    // second bar is inserted as text.
    QTest::newRow("later bars are text") << "" << 0 << 0 << "a|b|c"
                                         << "ab|c" << 1 << 0 << 1;
    // Without a bar the whole template is head. Its 4 characters go before the selection, which
    // moves from 0 to 4 and is kept.
    QTest::newRow("no bar goes in front, replaces nothing") << "abc" << 0 << 3 << "<Br>"
                                                            << "<Br>abc" << 4 << 3 << 1;
    QTest::newRow("no bar, empty selection: cursor after it") << "abc" << 1 << 0 << "<P>"
                                                              << "a<P>bc" << 4 << 0 << 1;
    // The head is empty, so the start stays at 4 and the tag is added behind the selected word.
    QTest::newRow("leading bar: selection does not move") << "see link" << 4 << 4 << "|</A>"
                                                          << "see link</A>" << 4 << 4 << 1;
    // Each grave accent becomes one line feed. The head is <Ul>, a line feed and <Li>, or 4 + 1 +
    // 4 = 9 characters, which is where the cursor ends up.
    QTest::newRow("list template: head is nine characters")
        << "" << 0 << 0 << "<Ul>`<Li>|`<Li>`<Li>`<Li>`</Ul>`"
        << "<Ul>\n<Li>\n<Li>\n<Li>\n<Li>\n</Ul>\n"
        << 9 << 0 << 1;
    QTest::newRow("grave accents around a selection") << "xyz" << 1 << 1 << "`|`"
                                                      << "x\ny\nz" << 2 << 1 << 1;
    // The line break counts as one character, so the selection keeps its length of 3.
    QTest::newRow("selection over a line break") << "a\nb" << 0 << 3 << "<I>|</I>"
                                                 << "<I>a\nb</I>" << 3 << 3 << 1;
    QTest::newRow("at the very end") << "ab" << 2 << 0 << "<Td>|</Td>"
                                     << "ab<Td></Td>" << 6 << 0 << 1;
    // An empty template must return before the undo push, or undo would gain a step that changes
    // nothing.
    QTest::newRow("empty template: no change, no snapshot") << "text" << 1 << 2 << ""
                                                            << "text" << 1 << 2 << 0;
    // Both halves are empty here, yet a snapshot is taken: only the empty string itself counts as
    // nothing to insert.
    QTest::newRow("bar alone: no change, one snapshot") << "text" << 1 << 2 << "|"
                                                        << "text" << 1 << 2 << 1;
    QTest::newRow("longest template is inserted")
        << "" << 0 << 0 << QString(kMaxTemplateLength, u'a') << QString(kMaxTemplateLength, u'a')
        << kMaxTemplateLength << 0 << 1;
    // The limit applies to the template as written, bar included. The head alone would just fit,
    // but the whole string is one character too long and is refused without a snapshot.
    QTest::newRow("longer template is refused")
        << "text" << 1 << 2 << QString(kMaxTemplateLength, u'a') + u'|' << "text" << 1 << 2 << 0;
}

void TestTagEngine::process_tag() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, q);
    QFETCH(QString, result);
    QFETCH(int, new_start);
    QFETCH(int, new_length);
    QFETCH(int, snapshots);
    Fixture f(text, start, length);
    // Kept to show that process_tag leaves the caller's string as it was.
    const QString before = q;
    f.engine.process_tag(q);
    QCOMPARE(f.ed().Text(), result);
    QCOMPARE(f.ed().SelStart(), new_start);
    QCOMPARE(f.ed().SelLength(), new_length);
    QCOMPARE(f.host.undo_pushes, snapshots);
    // Focus goes back to the editor once in every row, even where nothing was inserted.
    QCOMPARE(f.host.refocuses, 1);
    QCOMPARE(q, before);
}

// process_tag never creates a document itself. That is done by process_comm, so here only the
// refocus takes place.
void TestTagEngine::process_tag_without_document() {
    Fixture f;
    f.engine.process_tag(QStringLiteral("<B>|</B>"));
    QCOMPARE(f.host.undo_pushes, 0);
    QCOMPARE(f.host.refocuses, 1);
    QVERIFY(f.host.new_documents.empty());
}

void TestTagEngine::fixed_insertions_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("result");
    QTest::newRow("bold") << 0 << "Hello <B>world</B>";
    QTest::newRow("italic") << 1 << "Hello <I>world</I>";
    QTest::newRow("underline") << 2 << "Hello <U>world</U>";
    QTest::newRow("center") << 3 << "Hello <Center>world</Center>";
}

void TestTagEngine::fixed_insertions() {
    QFETCH(int, which);
    QFETCH(QString, result);
    Fixture f(QStringLiteral("Hello world"), 6, 5);
    // Indexed by the column "which", so the order has to match the numbers in the data rows.
    void (TagEngine::*const calls[])() = {&TagEngine::do_bold, &TagEngine::do_italic,
                                          &TagEngine::do_underline, &TagEngine::do_center};
    (f.engine.*calls[which])();
    QCOMPARE(f.ed().Text(), result);
    QCOMPARE(f.ed().SelText(), QStringLiteral("world"));
    QCOMPARE(f.host.undo_pushes, 1);
}

// A document is created whatever the string is, even when it is empty or names no command. The
// column runs says how often the registered action is called.
void TestTagEngine::comm_without_document_creates_one_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("runs");
    QTest::newRow("template") << "<P>"
                              << "<P>" << 0;
    QTest::newRow("command in other letter case") << "!newlink"
                                                  << "" << 0;
    QTest::newRow("unknown command") << "!NoSuchThing"
                                     << "" << 0;
    QTest::newRow("known command") << "!NewLink"
                                   << "" << 1;
    QTest::newRow("empty string") << ""
                                  << "" << 0;
}

void TestTagEngine::comm_without_document_creates_one() {
    QFETCH(QString, q);
    QFETCH(QString, text);
    QFETCH(int, runs);
    Fixture f;
    int ran = 0;
    f.engine.register_command(QStringLiteral("!NewLink"), [&] {
        // The command already finds the new document.
        QVERIFY(f.host.editor);
        // A failed QVERIFY leaves the lambda before this line, so the count at the end of the test
        // would be wrong too.
        ++ran;
    });
    f.engine.process_comm(q);
    QCOMPARE(f.host.new_documents, std::vector<bool>{true});
    QVERIFY(f.host.editor);
    QCOMPARE(f.ed().Text(), text);
    QCOMPARE(ran, runs);
}

void TestTagEngine::comm_with_document_creates_none() {
    Fixture f(QStringLiteral("ab"), 1, 0);
    f.engine.process_comm(QStringLiteral("<Hr Width=80|% Align=Center>"));
    QVERIFY(f.host.new_documents.empty());
    QCOMPARE(f.ed().Text(), QStringLiteral("a<Hr Width=80% Align=Center>b"));
    // One character stood before the cursor and the head <Hr Width=80 has 12, so the cursor moves
    // to 13, in front of the percent sign.
    QCOMPARE(f.ed().SelStart(), 13);
}

// A name has to match as a whole, including letter case and trailing blanks. Near misses run
// neither action, and a name without the "!" is inserted as text.
void TestTagEngine::comm_runs_command_by_exact_name_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<int>("table_runs");
    QTest::addColumn<int>("row_runs");
    QTest::newRow("exact name") << "!NewTable" << 1 << 0;
    QTest::newRow("other command") << "!NewRow" << 0 << 1;
    QTest::newRow("other letter case") << "!NEWTABLE" << 0 << 0;
    QTest::newRow("trailing blank") << "!NewTable " << 0 << 0;
    QTest::newRow("longer name") << "!NewTableX" << 0 << 0;
    QTest::newRow("prefix only") << "!New" << 0 << 0;
    QTest::newRow("bang alone") << "!" << 0 << 0;
    QTest::newRow("name without bang is a template") << "NewTable" << 0 << 0;
}

void TestTagEngine::comm_runs_command_by_exact_name() {
    QFETCH(QString, q);
    QFETCH(int, table_runs);
    QFETCH(int, row_runs);
    // The "x" is selected, so the template row also shows that text without a bar goes in front of
    // the selection and does not replace it.
    Fixture f(QStringLiteral("x"), 0, 1);
    int table = 0;
    int row = 0;
    f.engine.register_command(QStringLiteral("!NewTable"), [&] { ++table; });
    f.engine.register_command(QStringLiteral("!NewRow"), [&] { ++row; });
    f.engine.process_comm(q);
    QCOMPARE(table, table_runs);
    QCOMPARE(row, row_runs);
    // A "!" string is never inserted, whether or not it names a command.
    const QString expected = q.startsWith(u'!') ? QStringLiteral("x") : q + QStringLiteral("x");
    QCOMPARE(f.ed().Text(), expected);
    QCOMPARE(f.host.undo_pushes, q.startsWith(u'!') ? 0 : 1);
}

void TestTagEngine::comm_later_registration_replaces() {
    Fixture f(QStringLiteral("x"), 0, 0);
    int first = 0;
    int second = 0;
    f.engine.register_command(QStringLiteral("!NewDoc"), [&] { ++first; });
    f.engine.register_command(QStringLiteral("!NewDoc"), [&] { ++second; });
    f.engine.process_comm(QStringLiteral("!NewDoc"));
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QVERIFY(f.engine.has_command(QStringLiteral("!NewDoc")));
    // An empty action takes the name away again.
    f.engine.register_command(QStringLiteral("!NewDoc"), {});
    QVERIFY(!f.engine.has_command(QStringLiteral("!NewDoc")));
    f.engine.process_comm(QStringLiteral("!NewDoc"));
    QCOMPARE(second, 1);
    // The name is unknown again, but the string still starts with "!" and so must not end up in
    // the text.
    QCOMPARE(f.ed().Text(), QStringLiteral("x"));
}

QTEST_MAIN(TestTagEngine)
#include "test_tag_engine.moc"
