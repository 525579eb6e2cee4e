/*
 * Checks the path helpers and the recent-files list, all on plain strings with no file touched.
 * The two helpers are driven by tables, where each row of a _data slot is one run of the slot of
 * the same name. The list tests give RecentFiles an array of names that the test owns and then
 * read that array directly, so they check both the number of shown names and the slots behind
 * them.
 */
#include <QTest>

#include "documents/paths.h"
#include "documents/recent_files.h"

using namespace kalvane;

class PathsTest : public QObject {
    Q_OBJECT
  private slots:
    void path_of_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file in a folder") << "/pages/a.htm"
                                          << "/pages";
        QTest::newRow("nested") << "/home/u/site/img/x.gif"
                                << "/home/u/site/img";
        QTest::newRow("file directly in the root") << "/a.htm"
                                                   << "/";
        QTest::newRow("bare name is returned whole") << "a.htm"
                                                     << "a.htm";
        QTest::newRow("relative") << "sub/a.htm"
                                  << "sub";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("root alone") << "/"
                                    << "/";
    }
    void path_of() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        // Qualified because this slot has the same name and would hide the function under test
        // inside the class.
        QCOMPARE(kalvane::path_of(path), folder);
    }

    void file_type_of_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("html") << "a.html" << 1;
        QTest::newRow("shtml") << "a.shtml" << 1;
        QTest::newRow("htm") << "a.htm" << 1;
        // Extensions are matched by case, so this gives 4, the same as a name without a known
        // extension.
        QTest::newRow("upper case counts") << "PAGE.HTM" << 4;
        QTest::newRow("cgi") << "run.cgi" << 2;
        QTest::newRow("txt") << "notes.txt" << 3;
        QTest::newRow("no extension") << "document1" << 4;
        QTest::newRow("short") << "a" << 4;
    }
    void file_type_of() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(kalvane::file_type_of(name), type);
    }

    void recent_list() {
        RecentFiles::Names names;
        RecentFiles recent(names, [](const QString& a, const QString& b) { return a == b; });
        recent.show_stored();
        QCOMPARE(recent.recent_count(), 0);
        for (int i = 1; i <= 9; ++i) {
            recent.process_recent(QStringLiteral("/f%1").arg(i));
        }
        // Eight shown, the ninth held without being shown.
        QCOMPARE(recent.recent_count(), 8);
        QCOMPARE(names[0], QStringLiteral("/f9"));
        QCOMPARE(names[8], QStringLiteral("/f1"));
        // A shown name does not move to the top.
        recent.process_recent(QStringLiteral("/f7"));
        QCOMPARE(names[0], QStringLiteral("/f9"));
        QCOMPARE(names[2], QStringLiteral("/f7"));
        // The held ninth name is not shown, so it is entered again; a tenth drops the oldest.
        recent.process_recent(QStringLiteral("/f1"));
        // Entering a name pushes the rest down one slot: f1 f9 f8 f7 f6 f5 f4 f3 f2. The old f1 in
        // the last slot is gone and f2 is the next to go.
        QCOMPARE(names[0], QStringLiteral("/f1"));
        QCOMPARE(names[8], QStringLiteral("/f2"));
        recent.process_recent(QStringLiteral("/f10"));
        QCOMPARE(names[8], QStringLiteral("/f3"));
    }

    void recent_list_stops_at_first_gap() {
        RecentFiles::Names names{"/a", "/b", "", "/d"};
        RecentFiles recent(names, [](const QString& a, const QString& b) { return a == b; });
        recent.show_stored();
        QCOMPARE(recent.recent_count(), 2);
        recent.process_recent(QStringLiteral("/d"));  // not shown, so entered again
        QCOMPARE(names[0], QStringLiteral("/d"));
        // The array is now /d, /a, /b, empty, /d: the gap moved down with the rest, and the stored
        // /d behind it was neither removed nor shown.
        QCOMPARE(recent.recent_count(), 3);
        QCOMPARE(names[4], QStringLiteral("/d"));
    }
};

QTEST_APPLESS_MAIN(PathsTest)
#include "test_paths.moc"
