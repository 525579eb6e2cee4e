/*
 * Checks, from tables of rows, how the text of a desktop entry is turned into the path of a
 * browser program. The steps are tested apart: desktop_entry_exec takes the Exec value out of the
 * file's text, split_exec_line cuts such a value into words, and browser_from_exec_line picks the
 * program word and resolves it through a lookup function passed in. fake_which is that lookup
 * here, so the results do not depend on what is installed. Qt Test runs the function ending in
 * _data first and then calls the test once per row.
 */
#include <QtTest>

#include "platform/default_browser.h"

using namespace kalvane;

namespace {

// Programs this fake system knows, by the name an Exec line may give.
QString fake_which(const QString& program) {
    // The keys are words with quotes and escapes already removed, so a path with a blank, a quote
    // or a backslash is found only if the parser undid both correctly.
    static const QHash<QString, QString> known = {
        {"firefox", "/usr/bin/firefox"},
        {"/usr/bin/firefox", "/usr/bin/firefox"},
        {"/opt/My Browser/browser", "/opt/My Browser/browser"},
        {"/opt/quote\"d/b", "/opt/quote\"d/b"},
        {"/opt/back\\slash/b", "/opt/back\\slash/b"},
        {"chromium", "/usr/lib/chromium/chromium"},
    };
    // An unknown name gives a null QString, which compares equal to the "" that the rows expect.
    return known.value(program);
}

}  // namespace

class TestDefaultBrowser : public QObject {
    Q_OBJECT
  private slots:
    void program_of_exec_line_data();
    void program_of_exec_line();
    void exec_words_data();
    void exec_words();
    void exec_of_desktop_entry_data();
    void exec_of_desktop_entry();
};

void TestDefaultBrowser::program_of_exec_line_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("program");

    QTest::newRow("name with field code") << "firefox %u"
                                          << "/usr/bin/firefox";
    QTest::newRow("name alone") << "firefox"
                                << "/usr/bin/firefox";
    QTest::newRow("full path with options") << "/usr/bin/firefox --new-window %U"
                                            << "/usr/bin/firefox";
    QTest::newRow("leading blanks") << "   firefox %u"
                                    << "/usr/bin/firefox";
    QTest::newRow("quoted path with blank") << "\"/opt/My Browser/browser\" %U"
                                            << "/opt/My Browser/browser";
    QTest::newRow("quote starting inside a word") << "/opt/My\" \"Browser/browser"
                                                  << "/opt/My Browser/browser";
    // The value holds \s, which stands for a blank. Inside quotes that blank belongs to the word,
    // so the path stays whole.
    QTest::newRow("blank written as value escape, quoted") << "\"/opt/My\\sBrowser/browser\" %u"
                                                           << "/opt/My Browser/browser";
    // Value escapes are undone before the words are cut, so an unquoted \s ends the word just as a
    // typed blank does.
    QTest::newRow("blank written as value escape still separates") << "firefox\\s--new-window"
                                                                   << "/usr/bin/firefox";
    // Two layers of escaping: the value holds \\" , the value pass makes it \" and the quote pass
    // then makes it a plain quote that does not close the word.
    QTest::newRow("escaped quote inside quotes") << "\"/opt/quote\\\\\"d/b\" %f"
                                                 << "/opt/quote\"d/b";
    // Four backslashes in the value become two after the value pass and one after the quote pass.
    QTest::newRow("escaped backslash inside quotes") << "\"/opt/back\\\\\\\\slash/b\""
                                                     << "/opt/back\\slash/b";
    // Words of the form NAME=value after env are settings, so the program is the first word behind
    // them.
    QTest::newRow("env settings passed over")
        << "env GDK_BACKEND=x11 MOZ_ENABLE_WAYLAND=0 firefox %u"
        << "/usr/bin/firefox";
    // Options of env, such as -i, are passed over as well, and env is recognised by its full path
    // too.
    QTest::newRow("env by full path") << "/usr/bin/env -i LANG=C chromium %U"
                                      << "/usr/lib/chromium/chromium";
    QTest::newRow("unknown program") << "nosuchbrowser %u"
                                     << "";
    QTest::newRow("empty value") << ""
                                 << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    // An empty quoted word still counts as the first word; the search must not slide on to
    // firefox.
    QTest::newRow("empty quotes") << "\"\" firefox"
                                  << "";
    QTest::newRow("field code first") << "%u firefox"
                                      << "";
    QTest::newRow("env and nothing else") << "env A=1"
                                          << "";
}

void TestDefaultBrowser::program_of_exec_line() {
    QFETCH(QString, exec);
    QFETCH(QString, program);
    QCOMPARE(browser_from_exec_line(exec, fake_which), program);
}

void TestDefaultBrowser::exec_words_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("words");
    // A run of blanks separates once and gives no empty word between b and c.
    QTest::newRow("plain") << "a b  c" << QStringList{"a", "b", "c"};
    QTest::newRow("quoted word") << "\"a b\" c" << QStringList{"a b", "c"};
    QTest::newRow("quote glued to a word") << "x\"a b\"y" << QStringList{"xa by"};
    // After the value pass the text reads \$HOME \`x\`, and the quote pass drops the backslashes.
    // Nothing is expanded: $HOME stays as text.
    QTest::newRow("dollar and backtick escapes")
        << "\"\\\\$HOME \\\\`x\\\\`\"" << QStringList{"$HOME `x`"};
    // The value pass leaves a\qb. Since q needs no escape inside quotes, its backslash is kept.
    QTest::newRow("other backslash inside quotes kept") << "\"a\\\\qb\"" << QStringList{"a\\qb"};
    QTest::newRow("tab escape separates") << "a\\tb" << QStringList{"a", "b"};
    QTest::newRow("unclosed quote runs to the end") << "\"a b" << QStringList{"a b"};
}

void TestDefaultBrowser::exec_words() {
    QFETCH(QString, exec);
    QFETCH(QStringList, words);
    QCOMPARE(split_exec_line(exec), words);
}

void TestDefaultBrowser::exec_of_desktop_entry_data() {
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("exec");

    QTest::newRow("simple") << "[Desktop Entry]\nName=Web\nExec=firefox %u\n"
                            << "firefox %u";
    QTest::newRow("blanks around the sign") << "[Desktop Entry]\nExec = firefox %u\n"
                                            << "firefox %u";
    QTest::newRow("crlf lines") << "[Desktop Entry]\r\nExec=firefox %u\r\n"
                                << "firefox %u";
    // Both groups have an Exec key, so taking the first Exec in the file would give the wrong
    // command.
    QTest::newRow("action group first") << "[Desktop Action new-window]\nExec=firefox "
                                           "--new-window\n\n[Desktop Entry]\nExec=firefox "
                                           "%u\n"
                                        << "firefox %u";
    QTest::newRow("action group after the entry")
        << "[Desktop Entry]\nName=Web\nExec=firefox %u\n[Desktop Action private]\nExec=firefox "
           "--private\n"
        << "firefox %u";
    // The key must be exactly Exec: TryExec merely ends in it, and Exec[de] carries a language
    // suffix.
    QTest::newRow("localised and similar keys skipped")
        << "[Desktop Entry]\nTryExec=other\nExec[de]=x\nExec=firefox\n"
        << "firefox";
    QTest::newRow("comment lines") << "# Exec=no\n[Desktop Entry]\n# Exec=no\nExec=yes\n"
                                   << "yes";
    QTest::newRow("no exec key") << "[Desktop Entry]\nName=Web\n"
                                 << "";
    QTest::newRow("exec outside the entry only") << "[Other]\nExec=firefox\n"
                                                 << "";
    QTest::newRow("empty file") << ""
                                << "";
}

void TestDefaultBrowser::exec_of_desktop_entry() {
    QFETCH(QString, contents);
    QFETCH(QString, exec);
    QCOMPARE(desktop_entry_exec(contents), exec);
}

// The functions under test work on strings alone, so no application object is created.
QTEST_APPLESS_MAIN(TestDefaultBrowser)
#include "test_default_browser.moc"
