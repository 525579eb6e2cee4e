// Names from a command line against their folders' listings: the look-up of names without
// wildcards and the one listing per folder give what listing the folder for each name gives.

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "documents/name_matching.h"
#include "platform/file_system.h"

using namespace kalvane;

namespace {

// The plain way: the folder listed for this one name.
QStringList reference_paths(FileSystem& fs, const QString& name) {
    const auto [folder, pattern] = folder_and_pattern(fs, name);
    // A name that is empty or has no pattern part yields no paths and causes no listing. The
    // test's count of folders leaves out the same names.
    if (name.isEmpty() || pattern.isEmpty()) {
        return {};
    }
    QStringList out;
    for (const QString& file : fs.list_matching(folder, pattern)) {
        out << with_slash(folder) + file;
    }
    return out;
}

QString flip_case(const QString& s, QRandomGenerator& random) {
    QString out;
    for (const QChar c : s) {
        out += random.bounded(2) ? c.toUpper() : c.toLower();
    }
    return out;
}

}  // namespace

class NameMatchingTest : public QObject {
    Q_OBJECT
  private slots:
    void same_as_listing_for_each_name() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QStringList files = {"a.htm",           "A.HTM",         "b.html",
                                   "README",          "caf\u00e9.htm", "CAF\u00c9.txt",
                                   "stra\u00dfe.htm", "\u0130x.htm",   "ix.htm",
                                   "sub/c.htm",       "sub/C.gif",     ".hidden.htm"};
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        LocalFileSystem fs;
        QVERIFY(fs.set_current_folder(dir.path()));
        // The fixed seed gives the same names on every run, so a failure can be repeated.
        QRandomGenerator random(21);
        const QStringList patterns = {"*.*",         "*", "*.htm", "?.htm",   "a*",           "*e*",
                                      "missing.htm", "",  "sub/",  "sub/*.*", "nothing/a.htm"};
        QStringList names = patterns;
        for (int i = 0; i < 300; ++i) {
            QString n = files[random.bounded(int(files.size()))];
            n = flip_case(n, random);
            if (random.bounded(4) == 0) {
                // Made absolute only after the case flip, so the temporary folder's own path keeps
                // its spelling.
                n = dir.filePath(n);  // absolute
            }
            if (random.bounded(5) == 0) {
                n[random.bounded(int(n.size()))] = random.bounded(2) ? u'?' : u'*';
            }
            names << n;
        }
        // One matcher serves all the names, so its count of listings covers the whole run.
        NameMatcher matcher(fs);
        QSet<QString> folders;
        for (const QString& name : names) {
            // The lists are compared element by element, so the order of the paths must agree as
            // well.
            QCOMPARE(matcher.paths(name), reference_paths(fs, name));
            if (!name.isEmpty() && !folder_and_pattern(fs, name).second.isEmpty()) {
                folders.insert(folder_and_pattern(fs, name).first);
            }
        }
        // Each folder named (sub in several spellings among them) listed once.
        QVERIFY(folders.size() > 3);
        QCOMPARE(matcher.listings(), int(folders.size()));
    }
};

QTEST_MAIN(NameMatchingTest)
#include "test_name_matching.moc"
