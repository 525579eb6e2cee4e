// The frame's menu items and right-click menu reach the subsystems whose commands they are; the
// commands themselves are tested with their subsystems over fake hosts.

#include <QAction>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "builders/builders.h"
#include "builders/create_dialog.h"
#include "convert/converter.h"
#include "convert/post_office.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"
#include "tags/float_menu.h"

using namespace kalvane;

class FrameCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void new_html_opens_a_document_and_the_dialog() {
        MainFixture f;
        Main& m = f.start();
        f.trigger(QStringLiteral("NewHTML"));
        QCOMPARE(m.files_open(), 2);
        QCOMPARE(f.caption(), QStringLiteral("document2"));
        Create_Dialog* d = m.builders().create_dialog();
        QVERIFY(d && d->isVisible());
        d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        QVERIFY(f.current()->editor().Text().startsWith(QStringLiteral("<HTML>")));
    }

    void import_items_open_their_files_and_convert_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("marks");
        QTest::newRow("table") << "ImportTable"
                               << "Import RTF Formatted Table File"
                               << "<Table";
        QTest::newRow("text") << "ImportText"
                              << "Import RTF Formatted Text File"
                              << "<Br>";
        QTest::newRow("outline") << "ImportOutline"
                                 << "Import RTF Formatted Outline"
                                 << "<Left>";
    }
    void import_items_open_their_files_and_convert() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, marks);
        MainFixture f;
        f.start();
        f.write(QStringLiteral("t.rtf"), "{\\rtf1\\ansi Name\\tab Age\\par Bob\\tab 42\\par}");
        f.desktop.answer_open(f.path(QStringLiteral("t.rtf")));
        QVERIFY(f.action(item)->isEnabled());
        f.trigger(item);
        QCOMPARE(f.desktop.open_requests.back().title, title);
        const QString text = f.current()->editor().Text();
        QVERIFY2(text.contains(marks), qPrintable(text));
        // Each its own kind: only the text conversion breaks lines, only the table makes one.
        QCOMPARE(text.contains(QStringLiteral("<Br>")), item == QLatin1String("ImportText"));
        QCOMPARE(text.contains(QStringLiteral("<Table")), item == QLatin1String("ImportTable"));
        QVERIFY(f.current()->document().datachanged());
    }

    void post_office_item_opens_it() {
        MainFixture f;
        Main& m = f.start();
        QVERIFY(m.convert().post_office() && !m.convert().post_office()->isVisible());
        f.trigger(QStringLiteral("OpenDragDrop"));
        QVERIFY(m.convert().post_office()->isVisible());
        QVERIFY(m.convert().post_office()->hello);
    }

    void closing_refused_while_a_conversion_runs() {
        MainFixture f;
        Main& m = f.start();
        QString text;
        for (int i = 0; i < 60000; ++i) {
            text += QStringLiteral("a%1\tb\n").arg(i);
        }
        f.current()->editor().setText(text);
        f.current()->editor().setSelLength(int(text.size()));
        bool busy = false;
        bool frame_closed = true;
        bool doc_closed = true;
        int docs = 0;
        QTimer::singleShot(0, [&] {
            busy = m.busy();
            frame_closed = m.close();
            doc_closed = f.current()->subwindow()->close();
            docs = m.files_open();
        });
        m.process_comm(QStringLiteral("!Tab_Table"));
        QVERIFY(busy);
        QVERIFY(!frame_closed);
        QVERIFY(!doc_closed);
        QCOMPARE(docs, 1);
        QVERIFY(f.current()->editor().Text().startsWith(QStringLiteral("<Table Border=1")));
        QVERIFY(!m.busy());
    }

    void right_click_menu_table_row_inserts_a_row() {
        MainFixture f;
        Main& m = f.start();
        m.prefs.TableCols = 1;
        m.float_menu().findChild<QAction*>(QStringLiteral("TableRow"))->trigger();
        QCOMPARE(f.current()->editor().Text(), QStringLiteral("<Tr><Td></Td></Tr>"));
        m.editing().do_undo();
        QCOMPARE(f.current()->editor().Text(), QString());
    }
};

QTEST_MAIN(FrameCommandsTest)
#include "test_frame_commands.moc"
