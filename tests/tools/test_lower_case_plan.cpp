/*
 * Checks the renaming of a folder's files to lower case in its two stages: lower_case_plan decides
 * from names alone, and rename_to_lower_case carries the plan out on a file system. The planning
 * and message tests are tables of rows. The renaming is run on a real temporary folder and on an
 * in-memory file system that ignores letter case, where each rename asked for is recorded and
 * chosen names can be refused. In each run the outcome's renamed and kept lists are compared with
 * what the file system then holds.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/file_system.h"
#include "tools/lower_case_plan.h"

using namespace kalvane;

namespace {

QStringList steps_of(const std::vector<RenameStep>& steps) {
    QStringList out;
    for (const RenameStep& s : steps)
        out << s.from + " -> " + s.to;
    return out;
}

QStringList kept_of(const std::vector<KeptName>& kept) {
    QStringList out;
    for (const KeptName& k : kept)
        out << k.name + ": " + k.reason;
    return out;
}

// A folder on a file system that keeps the letter case of names but ignores it when looking
// them up, as vfat does.
class CaseBlindFileSystem : public LocalFileSystem {
  public:
    QMap<QString, QByteArray> files;  // name as stored -> content
    QStringList renames;              // every rename asked for
    QStringList refused;              // names that may not be renamed from or to

    // Finds the stored spelling of a path by comparing against all names, letter case aside. A
    // null string means there is no such file, which exists relies on.
    QString stored(const QString& path) const {
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it.key().compare(path, Qt::CaseInsensitive) == 0)
                return it.key();
        }
        return QString();
    }
    bool exists(const QString& path) override { return !stored(path).isEmpty(); }
    bool same_file(const QString& a, const QString& b) override {
        // The exists test is needed because two missing paths both give a null string and would
        // otherwise pass for the same file.
        return exists(a) && stored(a) == stored(b);
    }
    bool rename_no_replace(const QString& from, const QString& to, QString* error) override {
        // Recorded before any check, so refused and failed attempts show up in the list as well.
        renames << QFileInfo(from).fileName() + " -> " + QFileInfo(to).fileName();
        // This comparison does respect letter case. Refusing "b.gif" blocks the final name but
        // lets "B.GIF" be moved away and back.
        if (refused.contains(QFileInfo(from).fileName()) ||
            refused.contains(QFileInfo(to).fileName())) {
            *error = QStringLiteral("Permission denied");
            return false;
        }
        const QString source = stored(from);
        // exists ignores letter case, so a direct rename from "Logo.GIF" to "logo.gif" fails here
        // because the file finds itself. This is what makes the detour through a temporary name
        // necessary.
        if (source.isEmpty() || exists(to)) {
            *error = QStringLiteral("File exists");
            return false;
        }
        // take removes the old spelling along with the content, so the file is never stored under
        // two names.
        files[to] = files.take(source);
        return true;
    }
};

}  // namespace

class TestLowerCasePlan : public QObject {
    Q_OBJECT
  private slots:
    void plan_data() {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("undecodable");
        QTest::addColumn<QStringList>("renames");
        QTest::addColumn<QStringList>("kept");
        const QStringList none;
        QTest::newRow("all lower case already")
            << QStringList{"index.htm", "logo.gif", "~temp0.htm"} << none << none << none;
        QTest::newRow("mixed case, tilde names included")
            << QStringList{"Index.HTM", "logo.gif", "~Table - All Files.txt"} << none
            << QStringList{"Index.HTM -> index.htm",
                           "~Table - All Files.txt -> ~table - all files.txt"}
            << QStringList{};
        QTest::newRow("lower-case name already taken")
            << QStringList{"Logo.GIF", "logo.gif"} << none << none
            << QStringList{"Logo.GIF: a file named logo.gif already exists"};
        // Once the first file has claimed "logo.gif", the second is kept although no file of that
        // name was in the listing.
        QTest::newRow("two names with one lower case: the first listed wins")
            << QStringList{"LOGO.gif", "Logo.Gif"} << none << QStringList{"LOGO.gif -> logo.gif"}
            << QStringList{"Logo.Gif: a file named logo.gif already exists"};
        QTest::newRow("letters beyond ASCII")
            << QStringList{"ÄRGER.GIF", "Ωmega.htm"} << none
            << QStringList{"ÄRGER.GIF -> ärger.gif", "Ωmega.htm -> ωmega.htm"} << none;
        // U+FFFD marks what could not be decoded. Of the three undecodable names just the one with
        // capitals needs a reason; the other two have nothing to lower-case and go unmentioned.
        QTest::newRow("names that are not UTF-8: those with capitals kept, after the others")
            << QStringList{"Logo.GIF", "logo.gif", "Page.HTM"}
            << QStringList{"P\uFFFDge.HTM", "caf\uFFFD.gif", "\uFFFD\uFFFD"}
            << QStringList{"Page.HTM -> page.htm"}
            << QStringList{"Logo.GIF: a file named logo.gif already exists",
                           "P\uFFFDge.HTM: the name is not valid UTF-8"};
    }
    void plan() {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, undecodable);
        QFETCH(QStringList, renames);
        QFETCH(QStringList, kept);
        const LowerCasePlan p = lower_case_plan(listing, undecodable);
        QCOMPARE(steps_of(p.renames), renames);
        QCOMPARE(kept_of(p.kept), kept);
    }

    void message_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << 0 << QStringList{};
        QTest::newRow("one") << 1 << QStringList{"These files kept their names:", "f0: r0"};
        QStringList twenty{"These files kept their names:"};
        for (int i = 0; i < 20; ++i)
            twenty << QStringLiteral("f%1: r%1").arg(i);
        QTest::newRow("twenty, all shown") << 20 << twenty;
        // Up to 20 names are shown and the rest are counted: 25 files give the heading, f0 to f19,
        // and "... and 5 more".
        QTest::newRow("twenty-five") << 25 << (QStringList(twenty) << "... and 5 more");
    }
    void message() {
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        std::vector<KeptName> kept;
        for (int i = 0; i < count; ++i)
            kept.push_back({QStringLiteral("f%1").arg(i), QStringLiteral("r%1").arg(i)});
        const QString text = kept_names_message(kept);
        // Splitting an empty text would give one empty line instead of none, so that case is
        // handled apart. The text has no CR LF at its end, or the split would show an extra line.
        QCOMPARE(text.isEmpty() ? QStringList{} : text.split("\r\n"), lines);
    }

    // On a file system that tells case apart: the renames happen, nothing is replaced, and a
    // name taken by something the listing does not hold (a folder) keeps the file's name.
    void renames_on_the_real_file_system() {
        QTemporaryDir dir;
        const QString d = dir.path();
        // Each file contains its own first name, so that its content tells later which file ended
        // up under which name.
        for (const char* name : {"Index.HTM", "Logo.GIF", "logo.gif", "Pic.JPG", "Sub.GIF"}) {
            QFile f(d + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        // The listing gives files, so the plan still holds a step for Sub.GIF; the clash with this
        // folder comes to light during the renaming.
        QVERIFY(QDir(d).mkdir("sub.gif"));
        LocalFileSystem fs;
        const LowerCasePlan plan = lower_case_plan(fs.list_matching(d, "*.*"));
        const LowerCaseOutcome out = rename_to_lower_case(fs, d, plan);
        QCOMPARE(steps_of(out.renamed),
                 (QStringList{"Index.HTM -> index.htm", "Pic.JPG -> pic.jpg"}));
        QCOMPARE(kept_of(out.kept),
                 (QStringList{"Logo.GIF: a file named logo.gif already exists",
                              "Sub.GIF: a folder named sub.gif already exists"}));
        QCOMPARE(fs.list_matching(d, "*.*"),
                 (QStringList{"Logo.GIF", "Sub.GIF", "index.htm", "logo.gif", "pic.jpg"}));
        // logo.gif still has its own content, so Logo.GIF did not overwrite it.
        QCOMPARE(fs.read_file(d + "/logo.gif").value(), QByteArray("logo.gif"));
        QCOMPARE(fs.read_file(d + "/index.htm").value(), QByteArray("Index.HTM"));
    }

    // On a file system that ignores case the lower-case name is the file itself: it goes
    // through a temporary name.
    void case_blind_file_system_goes_through_a_temporary_name() {
        CaseBlindFileSystem fs;
        // ~lower0.tmp is already taken, which forces the temporary name on to ~lower1.tmp.
        fs.files = {{"/s/Logo.GIF", "logo"}, {"/s/index.htm", "page"}, {"/s/~lower0.tmp", "x"}};
        LowerCasePlan plan = lower_case_plan({"Logo.GIF", "index.htm", "~lower0.tmp"});
        const LowerCaseOutcome out = rename_to_lower_case(fs, "/s", plan);
        QCOMPARE(steps_of(out.renamed), QStringList{"Logo.GIF -> logo.gif"});
        QVERIFY(out.kept.empty());
        QCOMPARE(fs.renames, (QStringList{"Logo.GIF -> ~lower1.tmp", "~lower1.tmp -> logo.gif"}));
        QCOMPARE(fs.files.keys(), (QStringList{"/s/index.htm", "/s/logo.gif", "/s/~lower0.tmp"}));
        QCOMPARE(fs.files.value("/s/logo.gif"), QByteArray("logo"));
    }

    // A rename that fails keeps the file under its old name, with the reason; when the second
    // step fails the file comes back from its temporary name.
    void failed_renames_keep_the_old_names() {
        CaseBlindFileSystem fs;
        fs.files = {{"/s/A.GIF", "a"}, {"/s/B.GIF", "b"}, {"/s/C.GIF", "c"}};
        // The two refusals hit different steps: A.GIF cannot leave its old name, while B.GIF
        // reaches its temporary name and fails on the way to b.gif. C.GIF after them shows that a
        // failure does not stop the rest.
        fs.refused = {"A.GIF", "b.gif"};
        const LowerCaseOutcome out =
            rename_to_lower_case(fs, "/s", lower_case_plan({"A.GIF", "B.GIF", "C.GIF"}));
        QCOMPARE(steps_of(out.renamed), QStringList{"C.GIF -> c.gif"});
        QCOMPARE(kept_of(out.kept),
                 (QStringList{"A.GIF: Permission denied", "B.GIF: Permission denied"}));
        // No temporary name is left behind, and B.GIF is back in its old spelling.
        QCOMPARE(fs.files.keys(), (QStringList{"/s/A.GIF", "/s/B.GIF", "/s/c.gif"}));
        QCOMPARE(fs.files.value("/s/B.GIF"), QByteArray("b"));
    }
};

QTEST_GUILESS_MAIN(TestLowerCasePlan)
#include "test_lower_case_plan.moc"
