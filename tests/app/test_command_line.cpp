// The options read before the application object exists, and the version the program shows.
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QTest>

#include "app/command_line.h"
#include "app/main_window.h"
#include "documents/child.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"

using namespace kalvane;

// Tests how the command line is split into an action, the arguments left to the toolkit and the
// names after "--", then what the running program makes of it: documents opened, version and
// icons. parse_data supplies rows that parse runs one by one, while the later tests stand alone
// and use MainFixture where they need a frame. Declaring the metatype lets Action be stored as a
// column value of the test table.
Q_DECLARE_METATYPE(kalvane::CommandLine::Action)

class CommandLineTest : public QObject {
    Q_OBJECT
  private slots:
    void parse_data() {
        using A = CommandLine::Action;
        // parse() fetches the columns by these names and types, and each row streams its values in
        // this order.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<A>("action");
        QTest::addColumn<int>("toolkit_argc");
        QTest::addColumn<QStringList>("after");
        // toolkit_argc and after count only when the program runs; an answer ends it first.
        QTest::newRow("no arguments") << QStringList{"kalvane"} << A::Run << 1 << QStringList{};
        // The count includes the program name: five arguments give 5, and the unknown --foo is
        // passed on rather than refused.
        QTest::newRow("file names and toolkit options all reach the toolkit")
            << QStringList{"kalvane", "-style", "fusion", "a.htm", "--foo"} << A::Run << 5
            << QStringList{};
        QTest::newRow("--help") << QStringList{"kalvane", "--help"} << A::Help << 0
                                << QStringList{};
        QTest::newRow("-h after a file name")
            << QStringList{"kalvane", "a.htm", "-h"} << A::Help << 0 << QStringList{};
        QTest::newRow("--version")
            << QStringList{"kalvane", "--version"} << A::Version << 0 << QStringList{};
        QTest::newRow("the first of two answers wins")
            << QStringList{"kalvane", "--version", "--help"} << A::Version << 0 << QStringList{};
        // Only the first "--" separates. kalvane and a.htm make 2, and the second "--" is kept as
        // a name like the two before it.
        QTest::newRow("-- ends the options")
            << QStringList{"kalvane", "a.htm", "--", "--help", "-style", "--"} << A::Run << 2
            << QStringList{"--help", "-style", "--"};
        QTest::newRow("-- last") << QStringList{"kalvane", "--"} << A::Run << 1 << QStringList{};
        QTest::newRow("the page check's helper")
            << QStringList{"kalvane", "--page-check-helper", "1"} << A::PageCheckHelper << 0
            << QStringList{};
        // After a.htm the option has no special meaning, so it and its "1" are counted with the
        // rest, giving 4.
        QTest::newRow("the helper's option only comes first")
            << QStringList{"kalvane", "a.htm", "--page-check-helper", "1"} << A::Run << 4
            << QStringList{};
        // Options match only as whole arguments, so a suffix or a missing dash makes them ordinary
        // ones.
        QTest::newRow("a look-alike is a file name")
            << QStringList{"kalvane", "--help=x", "--versions", "-help"} << A::Run << 4
            << QStringList{};
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(CommandLine::Action, action);
        QFETCH(int, toolkit_argc);
        QFETCH(QStringList, after);
        const CommandLine c = parse_command_line(args);
        QCOMPARE(c.action, action);
        if (action == CommandLine::Action::Run) {
            QCOMPARE(c.toolkit_argc, toolkit_argc);
            QCOMPARE(c.after_separator, after);
        }
    }

    void parse_argv_and_file_names() {
        // Names keep their non-ASCII letters on their way from argv.
        QByteArray a0("kalvane"), a1("-style"), a2("fusion"), a3("--"), a4("--help"),
            a5("s\xc3\xa9lection.htm");
        // argv needs writable char pointers, which data() gives; the byte arrays own that memory
        // and must outlive the parsing.
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data()};
        const CommandLine c = parse_command_line(6, argv);
        QCOMPARE(c.action, CommandLine::Action::Run);
        QCOMPARE(c.toolkit_argc, 3);
        // The toolkit took its own option from the three arguments it saw.
        QCOMPARE(c.file_names({"kalvane"}), (QStringList{"--help", QString::fromUtf8(a5)}));
        // The names the toolkit left come first, without the program name, followed by those after
        // the separator.
        QCOMPARE(c.file_names({"kalvane", "a.htm"}),
                 (QStringList{"a.htm", "--help", QString::fromUtf8(a5)}));
    }

    void a_file_named_like_an_option_opens() {
        MainFixture f;
        f.write("--help", "<p>x</p>");
        const CommandLine c = parse_command_line(QStringList{"kalvane", "--", f.path("--help")});
        // The list passed in holds only the program name, so the one document opened must come
        // from after the separator.
        Main& m = f.start(c.file_names({"kalvane"}));
        QCOMPARE(m.documents().size(), size_t(1));
        QVERIFY(f.current()->filename.endsWith("--help"));
        QCOMPARE(f.current()->editor().Text(), QStringLiteral("<p>x</p>"));
    }

    void help_names_every_option() {
        const QString help = help_text();
        // The option doubles as the failure message, which shows which one the help lacks.
        for (const char* option : {"--help", "-h", "--version", "--", "-style", "kalvane(1)"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }

    void version_matches_the_about_box() {
        MainFixture f;
        Main& m = f.start();
        f.trigger("About");
        // Found by object name among the frame's children, so the box must still exist when
        // trigger returns.
        auto* about = m.findChild<QWidget*>(QStringLiteral("AboutDlg"));
        QVERIFY(about);
        auto* frame = about->findChild<QGroupBox*>(QStringLiteral("Frame1"));
        QVERIFY(frame);
        // Both texts are compared with literals, so a new version number has to be changed in
        // each.
        QCOMPARE(frame->title(), QStringLiteral("Kalvane Version 3.00"));
        QCOMPARE(version_text(), QStringLiteral("Kalvane 3.00\n"));
    }

    void frame_and_documents_carry_the_program_icon() {
        MainFixture f;
        Main& m = f.start();
        f.trigger("New");
        // Checked first, since null icons on both sides would compare equal below.
        QVERIFY(!m.windowIcon().isNull());
        const auto subs = m.findChildren<QMdiSubWindow*>();
        // With no subwindows the loop would pass without testing anything.
        QVERIFY(!subs.isEmpty());
        // QIcon has no equality operator. Equal cache keys mean that the windows share one icon,
        // so a second icon loaded from the same picture would fail.
        for (QMdiSubWindow* sub : subs)
            QCOMPARE(sub->windowIcon().cacheKey(), m.windowIcon().cacheKey());
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output is included below;
// without it the meta-object code would be missing at link time.
QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
