// The frame's menu items and right-click menu reach the subsystems whose commands they are; the
// commands themselves are tested with their subsystems over fake hosts.

#include <QAction>
#include <QPushButton>
#include <QTest>

#include "app/main_window.h"
#include "builders/builders.h"
#include "builders/create_dialog.h"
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
