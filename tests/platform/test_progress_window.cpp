// The progress window and its protocol.

#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "platform/progress_window.h"

using namespace kalvane;

class TestProgressWindow : public QObject {
    Q_OBJECT
  private slots:
    void empty_range_shows_nothing();
    void bar_moves_only_inside_its_range();
    void cancel_lasts_until_unloaded();
    void close_box_and_escape_cancel();
};

// Equal limits (5 to 5) do not even create the window, and reversed ones (9 to 3) leave the
// existing one hidden.
void TestProgressWindow::empty_range_shows_nothing() {
    QWidget owner;
    Progress p(&owner);
    p.pbar_setup(5, 5, QStringLiteral("Converting"));
    QVERIFY(p.window() == nullptr);
    // Touching the bar loads the window hidden; it answers false.
    QCOMPARE(p.pbar_val(5), false);
    QVERIFY(p.window() != nullptr);
    QVERIFY(!p.window()->isVisible());
    p.pbar_setup(9, 3, QStringLiteral("Reversed"));
    QVERIFY(!p.window()->isVisible());
}

void TestProgressWindow::bar_moves_only_inside_its_range() {
    QWidget owner;
    Progress p(&owner);
    p.pbar_setup(10, 20, QStringLiteral("Converting Tabbed List to HTML Table"));
    ProgressWindow* w = p.window();
    QVERIFY(w != nullptr && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Converting Tabbed List to HTML Table"));
    QCOMPARE(w->bar()->minimum(), 10);
    QCOMPARE(w->bar()->maximum(), 20);
    QCOMPARE(w->bar()->value(), 10);
    QCOMPARE(p.pbar_val(15), false);
    QCOMPARE(w->bar()->value(), 15);
    // 21 is above the maximum and 9 below the minimum. Both are dropped and not clamped, so the
    // bar still reads 15.
    p.pbar_val(21);
    p.pbar_val(9);
    QCOMPARE(w->bar()->value(), 15);
    // Under the old maximum of 20 the 25 would have been dropped.
    p.set_max(30);
    p.pbar_val(25);
    QCOMPARE(w->bar()->value(), 25);
}

void TestProgressWindow::cancel_lasts_until_unloaded() {
    QWidget owner;
    Progress p(&owner);
    p.pbar_setup(0, 100, QStringLiteral("Replacing"));
    QTest::mouseClick(p.window()->cancel_button(), Qt::LeftButton);
    // The operation learns of the click here, and asking does not reset the answer.
    QCOMPARE(p.pbar_val(50), true);
    QCOMPARE(p.pbar_val(60), true);
    // Unloading drops the window together with its cancelled state, so the next setup starts
    // fresh.
    p.unload();
    QVERIFY(p.window() == nullptr);
    p.pbar_setup(0, 100, QStringLiteral("Replacing"));
    QCOMPARE(p.pbar_val(1), false);
}

void TestProgressWindow::close_box_and_escape_cancel() {
    QWidget owner;
    Progress p(&owner);
    p.pbar_setup(0, 10, QStringLiteral("Converting"));
    // QWidget::close() answers false when the close event is refused; the request still counts as
    // a cancel.
    QVERIFY(!p.window()->close());  // stays up until the operation unloads it
    QCOMPARE(p.pbar_val(1), true);
    p.unload();
    // Set up anew, so that the true below comes from Escape and not from the earlier close.
    p.pbar_setup(0, 10, QStringLiteral("Converting"));
    QTest::keyClick(p.window(), Qt::Key_Escape);
    QCOMPARE(p.pbar_val(1), true);
}

QTEST_MAIN(TestProgressWindow)
#include "test_progress_window.moc"
