// Colouring in a real document window: it shows on the painted lines, follows the palette and
// the Setup menu, and leaves the text, its formats, the undo history and the changed flag alone.

#include <QAction>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "highlight/source_coloring.h"
#include "rtf/editor_buffer_rtf.h"
#include "support/main_fixture.h"

using namespace kalvane;

namespace {

const QByteArray kPage =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<body bgcolor=\"#FFFFFF\">\n"
    "<p>Fish &amp; chips</p>\n"
    "<!-- a note -->\n"
    "</body>\n"
    "</html>\n";

// Paints the editor now, as the screen would.
void paint(EditorBuffer& e) {
    e.widget()->viewport()->repaint();
}

QTextBlock line(EditorBuffer& e, int n) {
    return e.document()->findBlockByNumber(n);
}

// The colour the layout gives the character at column of line n, or an invalid colour.
QColor shown_colour(EditorBuffer& e, int n, int column) {
    const QTextBlock b = line(e, n);
    for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
        if (column >= r.start && column < r.start + r.length) {
            return r.format.foreground().color();
        }
    }
    return QColor();
}

// Everything of the document that saving, printing and the conversions read.
struct Snapshot {
    QString text;
    QByteArray rtf;
    QString html;
    int undo = 0;
    bool changed = false;
    QString caption;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Main& m, Child& c) {
    EditorBuffer& e = c.editor();
    return {e.Text(),
            TextRTF(e),
            e.document()->toHtml(),
            m.editing().undo_count(),
            c.document().datachanged(),
            c.windowTitle()};
}

}  // namespace

class SourceColoringTest : public QObject {
    Q_OBJECT
  private slots:
    void colours_shown_lines_and_nothing_else() {
        MainFixture f;
        f.write("page.htm", kPage);
        Main& m = f.start();
        m.open_document(f.path("page.htm"));
        Child& c = *f.current();
        EditorBuffer& e = c.editor();
        QSignalSpy changes(&e, &EditorBuffer::Change);

        QVERIFY(c.coloring().enabled());
        f.trigger("SyntaxColor");  // off
        paint(e);
        const Snapshot plain = snapshot(m, c);
        QVERIFY(line(e, 2).layout()->formats().isEmpty());

        f.trigger("SyntaxColor");  // on again
        paint(e);
        QVERIFY(!line(e, 2).layout()->formats().isEmpty());
        QCOMPARE(shown_colour(e, 2, 1), markup_colour(html::Kind::Tag, false));
        QCOMPARE(shown_colour(e, 2, 6), markup_colour(html::Kind::Attribute, false));
        QCOMPARE(shown_colour(e, 2, 15), markup_colour(html::Kind::Value, false));
        QCOMPARE(shown_colour(e, 3, 9), markup_colour(html::Kind::Entity, false));
        QCOMPARE(shown_colour(e, 4, 5), markup_colour(html::Kind::Comment, false));
        QCOMPARE(shown_colour(e, 0, 3), markup_colour(html::Kind::Declaration, false));
        QVERIFY(!shown_colour(e, 3, 4).isValid());  // the page text keeps its own look

        QCOMPARE(snapshot(m, c), plain);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!c.document().datachanged());
        QCOMPARE(QString::fromUtf8(kPage), e.Text());
        QVERIFY(!c.windowTitle().endsWith(QStringLiteral("(Changed)")));

        // Printing and rich copies take the document, which holds no colour of its own.
        for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QVERIFY(!it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
            }
        }
    }

    void edits_recolour_later_lines() {
        MainFixture f;
        f.write("page.htm", kPage);
        Main& m = f.start();
        m.open_document(f.path("page.htm"));
        Child& c = *f.current();
        EditorBuffer& e = c.editor();
        paint(e);
        QCOMPARE(shown_colour(e, 3, 1), markup_colour(html::Kind::Tag, false));

        // Opening a comment at the top turns every later line into comment.
        e.setSelStart(0);
        m.process_tag(QStringLiteral("<!--|"));
        paint(e);
        QCOMPARE(shown_colour(e, 1, 1), markup_colour(html::Kind::Comment, false));
        QCOMPARE(shown_colour(e, 3, 1), markup_colour(html::Kind::Comment, false));
        // Its first "-->" closes it again: the line after the note is markup once more.
        QCOMPARE(shown_colour(e, 5, 1), markup_colour(html::Kind::Tag, false));

        // Undoing brings back the colours of the text as it was.
        m.editing().do_undo();
        paint(e);
        QCOMPARE(e.Text(), QString::fromUtf8(kPage));
        QCOMPARE(shown_colour(e, 3, 1), markup_colour(html::Kind::Tag, false));
        QCOMPARE(m.editing().undo_count(), 0);

        // Typing through the keyboard goes the same way.
        e.setSelStart(int(e.Text().indexOf(QStringLiteral("<p>"))));
        QTest::keyClicks(e.widget(), "<!--");
        paint(e);
        QCOMPARE(shown_colour(e, 3, 9), markup_colour(html::Kind::Comment, false));
        QVERIFY(c.document().datachanged());
    }

    // The states are rescanned over windows of the text around an edit: on a page much longer
    // than a window they must still end up as one pass over the whole text gives them.
    void edits_on_a_long_page_keep_the_states_of_a_full_pass_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("comment opened at the top") << "<!--";
        QTest::newRow("tag left open at the top") << "<p class=\"";
        QTest::newRow("plain text") << "abc";
    }
    void edits_on_a_long_page_keep_the_states_of_a_full_pass() {
        QFETCH(QString, typed);
        QWidget window;
        EditorBuffer e(&window, 96);
        SourceColoring coloring(e, true);
        QString page;
        for (int i = 0; i < 60000; ++i) {
            page += QStringLiteral("<p class=\"x\">line %1 &amp; more</p>\n").arg(i);
        }
        e.setText(page);
        // A few edits far apart move the editor's gap around before the one under test.
        for (const int at : {int(page.size()) - 10, int(page.size()) / 2, 5}) {
            e.setSelStart(at);
            e.setSelText(QStringLiteral("z"));
        }
        e.setSelStart(0);
        e.setSelText(typed);
        // What idle time would finish.
        while (coloring.states().pending()) {
            QCoreApplication::processEvents();
        }
        html::LineStates full;
        full.reset(e.Text());
        QCOMPARE(coloring.states().runs().size(), full.runs().size());
        for (std::size_t i = 0; i < full.runs().size(); ++i) {
            QCOMPARE(coloring.states().runs()[i].offset, full.runs()[i].offset);
            QCOMPARE(coloring.states().runs()[i].state, full.runs()[i].state);
        }
    }

    // Textarea and title contents are text with character references; a CDATA section has
    // its own colour; a template's contents are markup.
    void colours_raw_text_and_cdata() {
        QWidget window;
        EditorBuffer e(&window, 96);
        SourceColoring coloring(e, true);
        e.setText(
            QStringLiteral("<title>A <b> &amp; B</title>\n"
                           "<textarea>\n<i>x</i> &lt;\n</textarea>\n"
                           "<![CDATA[ <p> ]]>\n"
                           "<template><td>\n"));
        window.resize(600, 400);
        e.widget()->setGeometry(0, 0, 600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        paint(e);
        QVERIFY(!shown_colour(e, 0, 9).isValid());  // "<b>" in the title
        QCOMPARE(shown_colour(e, 0, 13), markup_colour(html::Kind::Entity, false));
        QVERIFY(!shown_colour(e, 2, 1).isValid());  // "<i>" in the textarea
        QCOMPARE(shown_colour(e, 2, 9), markup_colour(html::Kind::Entity, false));
        QCOMPARE(shown_colour(e, 3, 1), markup_colour(html::Kind::Tag, false));
        QCOMPARE(shown_colour(e, 4, 0), markup_colour(html::Kind::CData, false));
        QCOMPARE(shown_colour(e, 4, 11), markup_colour(html::Kind::CData, false));
        QCOMPARE(shown_colour(e, 5, 11), markup_colour(html::Kind::Tag, false));
        QVERIFY(markup_colour(html::Kind::CData, false) !=
                markup_colour(html::Kind::Declaration, false));
    }

    void follows_the_palette() {
        MainFixture f;
        f.write("page.htm", kPage);
        Main& m = f.start();
        m.open_document(f.path("page.htm"));
        EditorBuffer& e = f.current()->editor();
        QPalette dark = e.widget()->palette();
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x24));
        dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        e.widget()->setPalette(dark);
        paint(e);
        QVERIFY(f.current()->coloring().dark());
        QCOMPARE(shown_colour(e, 2, 1), markup_colour(html::Kind::Tag, true));
        QVERIFY(markup_colour(html::Kind::Tag, true) != markup_colour(html::Kind::Tag, false));

        QPalette light = dark;
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
        e.widget()->setPalette(light);
        paint(e);
        QCOMPARE(shown_colour(e, 2, 1), markup_colour(html::Kind::Tag, false));
    }

    void setting_survives_the_run() {
        MainFixture f;
        f.store.values["syntaxcolor"] = "False";
        Main& m = f.start();
        QVERIFY(!m.prefs.syntaxcolor);
        QAction* item = f.action("SyntaxColor");
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        QCOMPARE(item->text(), QStringLiteral("Syntax &Coloring"));
        QVERIFY(!f.current()->coloring().enabled());
        f.trigger("SyntaxColor");
        QVERIFY(item->isChecked());
        QVERIFY(f.current()->coloring().enabled());
        // New documents follow the setting.
        f.trigger("New");
        QVERIFY(f.current()->coloring().enabled());
        QVERIFY(f.shut_down());
        QCOMPARE(f.store.values["syntaxcolor"], QStringLiteral("True"));
    }
};

QTEST_MAIN(SourceColoringTest)
#include "test_source_coloring.moc"
