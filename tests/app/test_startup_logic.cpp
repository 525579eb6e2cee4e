/*
 * Table-driven checks of three functions that correct a frame's position and size for a screen,
 * here 19200 wide and 14400 high. Qt Test runs each test slot once per row of the _data slot named
 * after it; the function changes in directly, and its four fields are then compared with out. Rows
 * read top, left, width, height, and many sit right at a limit or at the ends of the 32-bit range.
 */
#include <QTest>

#include "app/startup_logic.h"

using namespace kalvane;

// Lets the test table's columns and QFETCH carry the type. The macro belongs outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(kalvane::FrameGeometry)

class StartupLogicTest : public QObject {
    Q_OBJECT
  private slots:
    void first_fit_data() {
        QTest::addColumn<FrameGeometry>("in");
        QTest::addColumn<FrameGeometry>("out");
        QTest::newRow("defaults stay")
            << FrameGeometry{250, 250, 9000, 5800} << FrameGeometry{250, 250, 9000, 5800};
        // A position is replaced only when greater than the screen's size: 14401 becomes 250,
        // 14400 stays.
        QTest::newRow("top below the screen")
            << FrameGeometry{14401, 10, 9000, 5800} << FrameGeometry{250, 10, 9000, 5800};
        QTest::newRow("top equal to the screen height stays")
            << FrameGeometry{14400, 10, 9000, 5800} << FrameGeometry{14400, 10, 9000, 5800};
        QTest::newRow("left beyond the screen")
            << FrameGeometry{0, 19201, 9000, 5800} << FrameGeometry{0, 250, 9000, 5800};
        // Too small a size jumps to the default, not to the limit: 4999 gives 9000, not 5000.
        QTest::newRow("width 4999 becomes 9000")
            << FrameGeometry{0, 0, 4999, 5800} << FrameGeometry{0, 0, 9000, 5800};
        QTest::newRow("width 5000 stays")
            << FrameGeometry{0, 0, 5000, 5800} << FrameGeometry{0, 0, 5000, 5800};
        QTest::newRow("height 999 becomes 5800")
            << FrameGeometry{0, 0, 6000, 999} << FrameGeometry{0, 0, 6000, 5800};
        QTest::newRow("negative position stays")
            << FrameGeometry{-100, -200, 9000, 5800} << FrameGeometry{-100, -200, 9000, 5800};
    }
    void first_fit() {
        QFETCH(FrameGeometry, in);
        QFETCH(FrameGeometry, out);
        // Inside the class, first_fit alone would mean this test slot, so the namespace must be
        // spelled out.
        kalvane::first_fit(in, QSize(19200, 14400));
        QCOMPARE(in.top, out.top);
        QCOMPARE(in.left, out.left);
        QCOMPARE(in.width, out.width);
        QCOMPARE(in.height, out.height);
    }

    void second_fit_data() {
        QTest::addColumn<FrameGeometry>("in");
        QTest::addColumn<FrameGeometry>("out");
        QTest::newRow("fits") << FrameGeometry{250, 250, 9000, 5800}
                              << FrameGeometry{250, 250, 9000, 5800};
        // The right edge may reach 19200 - 500 = 18700. Here 10000 + 9000 = 19000 passes it, so
        // the width becomes 18700 - 10000 = 8700.
        QTest::newRow("narrowed to stay 500 inside")
            << FrameGeometry{250, 10000, 9000, 5800} << FrameGeometry{250, 10000, 8700, 5800};
        QTest::newRow("exactly 500 inside is left alone")
            << FrameGeometry{250, 9700, 9000, 5800} << FrameGeometry{250, 9700, 9000, 5800};
        QTest::newRow("shortened")
            << FrameGeometry{8000, 0, 9000, 7000} << FrameGeometry{8000, 0, 9000, 5900};
        // 250 + 2147483647 does not fit in 32 bits, so the sum needs a wider type. Expected are
        // 18700 - 250 = 18450 and 13900 - 250 = 13650.
        QTest::newRow("width at the 32-bit limit does not overflow")
            << FrameGeometry{250, 250, 2147483647, 2147483647}
            << FrameGeometry{250, 250, 18450, 13650};
        // The right edge lies at -2147483000 + 2147483647 = 647, so nothing is cut.
        QTest::newRow("far left with the widest width")
            << FrameGeometry{0, -2147483000, 2147483647, 5800}
            << FrameGeometry{0, -2147483000, 2147483647, 5800};
        // The room left is negative, 18700 - 19000 = -300 and 13900 - 14000 = -100. The size stops
        // at 4000 by 3000 and the position gives way: 18700 - 4000 = 14700 and 13900 - 3000 =
        // 10900.
        QTest::newRow("never smaller than usable, moved back onto the screen")
            << FrameGeometry{14000, 19000, 9000, 5800} << FrameGeometry{10900, 14700, 4000, 3000};
    }
    void second_fit() {
        QFETCH(FrameGeometry, in);
        QFETCH(FrameGeometry, out);
        kalvane::second_fit(in, QSize(19200, 14400));
        QCOMPARE(in.top, out.top);
        QCOMPARE(in.left, out.left);
        QCOMPARE(in.width, out.width);
        QCOMPARE(in.height, out.height);
    }

    void keep_on_screen_data() {
        QTest::addColumn<FrameGeometry>("in");
        QTest::addColumn<FrameGeometry>("out");
        QTest::newRow("defaults stay")
            << FrameGeometry{250, 250, 9000, 5800} << FrameGeometry{250, 250, 9000, 5800};
        QTest::newRow("partly off the left and top edges stays")
            << FrameGeometry{-500, -7000, 9000, 5800} << FrameGeometry{-500, -7000, 9000, 5800};
        QTest::newRow("millions of twips off the left")
            << FrameGeometry{250, -99999999, 9000, 5800} << FrameGeometry{250, 250, 9000, 5800};
        QTest::newRow("most negative top")
            << FrameGeometry{-2147483647 - 1, 0, 9000, 5800} << FrameGeometry{250, 0, 9000, 5800};
        // Only -8001 + 9000 = 999 of the width shows, one short of the 1000 required, so left is
        // reset; top is judged separately and stays.
        QTest::newRow("999 twips on the screen")
            << FrameGeometry{0, -8001, 9000, 5800} << FrameGeometry{0, 250, 9000, 5800};
        QTest::newRow("1000 twips on the screen stays")
            << FrameGeometry{0, -8000, 9000, 5800} << FrameGeometry{0, -8000, 9000, 5800};
        QTest::newRow("near the right and bottom edges")
            << FrameGeometry{13401, 18201, 9000, 5800} << FrameGeometry{250, 250, 9000, 5800};
        // The limit is 4 * 19200 = 76800, so the width falls back to 9000; at that left the frame
        // would be out of sight, so left is reset too.
        QTest::newRow("wider than four screens, far to the left")
            << FrameGeometry{0, -2147483000, 2147483647, 5800} << FrameGeometry{0, 250, 9000, 5800};
        // One more than 4 * 14400 = 57600.
        QTest::newRow("taller than four screens")
            << FrameGeometry{0, 0, 9000, 57601} << FrameGeometry{0, 0, 9000, 5800};
    }
    void keep_on_screen() {
        QFETCH(FrameGeometry, in);
        QFETCH(FrameGeometry, out);
        kalvane::keep_on_screen(in, QSize(19200, 14400));
        QCOMPARE(in.top, out.top);
        QCOMPARE(in.left, out.left);
        QCOMPARE(in.width, out.width);
        QCOMPARE(in.height, out.height);
    }
};

// Creates no application object; the functions under test take just numbers and a QSize.
QTEST_APPLESS_MAIN(StartupLogicTest)
#include "test_startup_logic.moc"
