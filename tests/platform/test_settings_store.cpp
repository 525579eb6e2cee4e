/*
 * Runs a QtSettingsStore against real ini files in temporary folders and checks what a later
 * reader finds there. Several cases write through one store inside a block, let it be destroyed at
 * the closing brace, and then open the same path with a second store or read its raw bytes. Others
 * first put an unusable file or folder at the path and expect the store to rename it with ".bad"
 * added, tell why through problem(), and go on without its values. A slot ending in _data fills
 * the table of rows for the slot of the same name.
 */
#include <QtTest>

#include "platform/settings_store.h"

using namespace kalvane;

class TestSettingsStore : public QObject {
    Q_OBJECT
  private slots:
    void values_survive_a_restart_data();
    void values_survive_a_restart();
    void missing_key_gives_fallback();
    void keys_live_in_the_defaults_section();
    void keys_stand_in_the_order_written();
    void unusable_file_is_moved_aside_data();
    void unusable_file_is_moved_aside();
    void readable_file_reports_no_problem();
    void users_own_file_is_checked_too();
};

// After two plain rows come texts that ini syntax could change: unless quoted or escaped, they
// could come back cut short, split or trimmed.
void TestSettingsStore::values_survive_a_restart_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("flag") << "NewDocAtStartup"
                          << "True";
    QTest::newRow("number") << "mditop"
                            << "250";
    // A lone backslash is the escape character of Qt's ini format, so it has to be written
    // doubled.
    QTest::newRow("backslash folder") << "initdir"
                                      << "\\";
    QTest::newRow("windows path") << "recent0"
                                  << "C:\\My Pages\\a.htm";
    // Empty text is a stored value and must not be mistaken for a missing key, which would give
    // the fallback.
    QTest::newRow("empty text") << "browser1"
                                << "";
    // Qt's ini format reads bare commas as a list of strings rather than one text.
    QTest::newRow("commas") << "usertabs_ta3"
                            << "<A href=\"|\">, b, c";
    // A leading at sign marks a serialized value in Qt's ini format, so plain text that starts
    // this way needs escaping.
    QTest::newRow("leading at sign") << "usertabs_ca0"
                                     << "@Variant(x)";
    QTest::newRow("quotes, semicolon, hash") << "usertabs_tt0"
                                             << "\"a\"; #b =c";
    QTest::newRow("tab and line feed") << "usertabs_ta9"
                                       << "<P>\t`</P>\n";
    QTest::newRow("accented") << "fontname" << QString::fromUtf8("Çourier Ñew");
    QTest::newRow("blank at both ends") << "usertabs_ca4"
                                        << "  x  ";
}

void TestSettingsStore::values_survive_a_restart() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("kalvane.ini");
    {
        QtSettingsStore store(ini);
        store.set(key, value);
        // A second key shows that an odd value does not spill over into the entry beside it.
        store.set("other", "x");
        QCOMPARE(store.get(key, "fallback"), value);
        store.flush();
    }
    QtSettingsStore again(ini);
    QCOMPARE(again.get(key, "fallback"), value);
    QCOMPARE(again.get("other", ""), QString("x"));
}

void TestSettingsStore::missing_key_gives_fallback() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtSettingsStore store(dir.filePath("kalvane.ini"));
    QCOMPARE(store.get("undo_ok", "1"), QString("1"));
    store.set("undo_ok", "True");
    QCOMPARE(store.get("undo_ok", "1"), QString("True"));
}

void TestSettingsStore::keys_live_in_the_defaults_section() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("kalvane.ini");
    {
        // No flush here: destroying the store at the end of the block must be enough to write the
        // file.
        QtSettingsStore store(ini);
        store.set("mditop", "250");
    }
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.startsWith("[defaults]\nmditop=250"), text.constData());
}

void TestSettingsStore::keys_stand_in_the_order_written() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("kalvane.ini");
    // The keys are deliberately unsorted, as mditop stands before defbakcol, so a store that
    // writes them alphabetically fails.
    const QStringList keys = {"mditop",       "NewDocAtStartup", "defbakcol",
                              "initdir",      "browser0",        "recent0",
                              "usertabs_ca0", "usertabs_tt0",    "usertabs_ta0"};
    // Values pair with keys by index; several need quoting or escaping, so keeping the order must
    // not cost the exact text.
    const QStringList values = {"250",       "True",  "16777215",       "\\", "", "/a, b;c.htm",
                                "Caf\u00e9", " lead", "<A href=\"|\">`"};
    {
        QtSettingsStore store(ini);
        for (int i = 0; i < keys.size(); ++i) {
            store.set(keys[i], values[i]);
        }
        store.flush();
    }
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList found;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The first equals sign ends the key; the one inside the href value of the last key comes
        // later on its line.
        const qsizetype eq = line.indexOf('=');
        // The section header and blank lines have no equals sign, give -1 and are skipped.
        if (eq > 0) {
            found << QString::fromUtf8(line.left(eq));
        }
    }
    // Comparing whole lists also catches a key written twice or one that was not asked for.
    QCOMPARE(found, keys);
    QtSettingsStore again(ini);
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(again.get(keys[i], "fallback"), values[i]);
    }
}

void TestSettingsStore::unusable_file_is_moved_aside_data() {
    QTest::addColumn<QByteArray>("content");  // empty: a folder stands at the file's place
    QTest::addColumn<QString>("reason");
    // Both broken files hold a readable mditop=5, so a store that salvages single lines would
    // answer 5 instead of the fallback 250.
    QTest::newRow("binary junk") << QByteArray("\x01\x02 junk\n[\x89PNG\x1a\nmditop=5\n")
                                 << "it is not a valid settings file";
    QTest::newRow("unclosed section")
        << QByteArray("[defaults\nmditop=5\n") << "it is not a valid settings file";
    QTest::newRow("a folder") << QByteArray() << "it is a folder";
}

void TestSettingsStore::unusable_file_is_moved_aside() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("kalvane.ini");
    const QString bad = ini + ".bad";
    if (content.isEmpty()) {
        // The folder gets a file inside, which shows later that it was moved whole and not emptied
        // or made anew.
        QVERIFY(QDir().mkdir(ini));
        QFile inner(ini + "/keep.txt");
        QVERIFY(inner.open(QIODevice::WriteOnly));
        inner.write("kept");
    } else {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    {
        // An older copy is replaced.
        QFile old(bad);
        // In the folder row this plain file stands where a folder must go. A POSIX rename refuses
        // to put a folder over a file, so the old copy has to be removed first.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    {
        QtSettingsStore store(ini);
        // The problem is known right after construction, before a value is read or written.
        QVERIFY(store.problem().has_value());
        QCOMPARE(store.problem()->path, ini);
        QCOMPARE(store.problem()->reason, reason);
        // Defaults, not half of what the old file held.
        QCOMPARE(store.get("mditop", "250"), QString("250"));
        if (content.isEmpty()) {
            QVERIFY(QFileInfo(bad).isDir());
            QVERIFY(QFile::exists(bad + "/keep.txt"));
        } else {
            QFile moved(bad);
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), content);
        }
        // With the bad file out of the way the path is free again, and the same store must be able
        // to write there.
        store.set("mditop", "300");
        store.flush();
    }
    QtSettingsStore again(ini);
    QVERIFY(!again.problem().has_value());
    QCOMPARE(again.get("mditop", ""), QString("300"));
}

void TestSettingsStore::readable_file_reports_no_problem() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("kalvane.ini");
    {
        // A first run has no file, and that does not count as a problem.
        QtSettingsStore fresh(ini);  // no file yet
        QVERIFY(!fresh.problem().has_value());
        fresh.set("mditop", "7");
        fresh.flush();
    }
    QtSettingsStore store(ini);
    QVERIFY(!store.problem().has_value());
    QCOMPARE(store.get("mditop", ""), QString("7"));
    QVERIFY(!QFile::exists(ini + ".bad"));
}

// The store of a real run checks the same file that it then reads and writes.
void TestSettingsStore::users_own_file_is_checked_too() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The store built without a path finds its folder through this variable, so it has to be set
    // before construction.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString ini = dir.filePath("Kalvane/Kalvane.ini");
    QVERIFY(QDir().mkpath(dir.filePath("Kalvane")));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[defaults\nmditop=5\n");
    }
    {
        QtSettingsStore store;
        QVERIFY(store.problem().has_value());
        QCOMPARE(store.problem()->path, ini);
        QVERIFY(QFile::exists(ini + ".bad"));
        store.set("mditop", "9");
        store.flush();
    }
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reading the raw file proves that the new value went to the path that was checked, not to
    // some other place.
    QVERIFY(f.readAll().contains("mditop=9"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
