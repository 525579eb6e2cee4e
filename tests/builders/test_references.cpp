// Links, pictures and sounds, the file dialog they all go through, and the auto copy of the
// picked files into the page's folder.

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "builder_fixture.h"
#include "platform/progress_window.h"

using namespace kalvane;

namespace {

// A fixed time in the past, so a copy that keeps its source's time can be told from one stamped at
// the moment of writing. It is a whole second, which leaves no fraction for a file system to
// round.
const QDateTime kOld(QDate(2020, 5, 17), QTime(8, 30, 12));

// Writes a file with the given modification time.
void make_file(const QString& path, const QByteArray& bytes, const QDateTime& time = kOld) {
    // Creates the missing parent folders first, since QFile::open does not.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // The bytes must reach the file before its time is set. If they were still buffered, writing
    // them on close would move the time to now.
    f.flush();
    f.setFileTime(time, QFileDevice::FileModificationTime);
}

// Gives the same empty array for a missing file and for an empty one, so tests compare with bytes
// that are not empty or check existence separately. A symbolic link is followed to its target.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The tests work on real files below the fixture's folder, while messages and file dialogs take
// queued answers. The document's auto copy mode is 0 while nothing is chosen. Choices 0 to 3 of
// the question are stored as 1 to 4: Always, Yes for This File, No for This File and Never.
class TestReferences : public QObject {
    Q_OBJECT
  private slots:
    void locate_file_start_folder_data();
    void locate_file_start_folder();
    void locate_file_cancelled_keeps_the_folders();
    void link_to_a_shortcut_asks_nothing();
    void link_to_a_plain_file_data();
    void link_to_a_plain_file();
    void image_and_sound_data();
    void image_and_sound();
    void unsaved_document_no_then_nothing();
    void unsaved_document_yes_asks_with_the_new_folder();
    void unsaved_document_cancel_and_failed_save();
    void autocopy_modes();
    void autocopy_close_box_is_cancel();
    void autocopy_same_file_and_same_name();
    void autocopy_failure_is_reported();
    void autocopy_onto_a_link_replaces_the_link_data();
    void autocopy_onto_a_link_replaces_the_link();
    void large_autocopy_goes_in_slices_and_can_be_stopped();
    void autocopy_without_document_asks_nothing();
};

// Each row gives the path handed to locate_file, the folder of the last pick, and the start folder
// and file name the dialog must be offered. HOME is turned into the real home folder by the test,
// since that differs between machines.
void TestReferences::locate_file_start_folder_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("located");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("preset");
    QTest::newRow("folder") << "/srv/art/"
                            << ""
                            << "/srv/art"
                            << "";
    // Without a separator at the end, the last part is taken as a file name: /usr/bin/browser
    // splits into the folder /usr/bin and the name browser.
    QTest::newRow("file") << "/usr/bin/browser"
                          << ""
                          << "/usr/bin"
                          << "browser";
    QTest::newRow("empty, nothing located yet") << ""
                                                << ""
                                                << "HOME"
                                                << "";
    // A caller that adds a separator to an empty folder passes "/". It must count as empty and not
    // open the root folder.
    QTest::newRow("empty folder + separator") << "/"
                                              << ""
                                              << "HOME"
                                              << "";
    // With no folder given, the folder of the last pick comes before the home folder.
    QTest::newRow("empty, after a pick") << ""
                                         << "/srv/last"
                                         << "/srv/last"
                                         << "";
    QTest::newRow("separator alone, after a pick") << "/"
                                                   << "/srv/last"
                                                   << "/srv/last"
                                                   << "";
}

void TestReferences::locate_file_start_folder() {
    QFETCH(QString, p);
    QFETCH(QString, located);
    QFETCH(QString, folder);
    QFETCH(QString, preset);
    BuilderFixture t;
    t.b().located_path = located;
    t.f.desk.answer_open(QStringLiteral("/x/y/Pick.TXT"));
    // With false as the last argument, the picked path comes back untouched, capitals included.
    QCOMPARE(t.m->locate_file(QStringLiteral("Title"), QStringLiteral("A|*.a;*.b"), p, false),
             QStringLiteral("/x/y/Pick.TXT"));
    const FileRequest& r = t.f.desk.open_requests.back();
    QCOMPARE(r.title, QStringLiteral("Title"));
    QCOMPARE(r.filter, QStringLiteral("A|*.a;*.b"));
    QCOMPARE(r.start_folder, folder == QLatin1String("HOME") ? QDir::homePath() : folder);
    QCOMPARE(r.preset_name, preset);
    // A successful pick replaces the remembered folder, whatever it was before.
    QCOMPARE(t.b().located_path, QStringLiteral("/x/y"));
}

void TestReferences::locate_file_cancelled_keeps_the_folders() {
    BuilderFixture t(QStringLiteral("abc"));
    // The two folders differ on purpose: the dialog must start in the one kept for links, not in
    // the last one used. After the cancel both must be unchanged.
    t.m->prefs.deflnkdir = QStringLiteral("/links");
    t.b().located_path = QStringLiteral("/before");
    t.f.desk.answer_open(std::nullopt);
    t.comm("!NewLink");
    QCOMPARE(t.f.desk.open_requests.back().title, QStringLiteral("Select New URL File"));
    QCOMPARE(t.f.desk.open_requests.back().start_folder, QStringLiteral("/links"));
    QCOMPARE(t.m->prefs.deflnkdir, QStringLiteral("/links"));
    QCOMPARE(t.b().located_path, QStringLiteral("/before"));
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    QCOMPARE(t.undo_steps(), 0);
}

void TestReferences::link_to_a_shortcut_asks_nothing() {
    BuilderFixture t(QStringLiteral("here"), 0, 4);
    const QString url = t.f.path(QStringLiteral("links/site.url"));
    // The shortcut has Windows line ends. The address in the tag must come out without the
    // carriage return.
    make_file(url, "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    t.f.desk.answer_open(url);
    t.comm("!NewLink");
    QCOMPARE(t.f.desk.open_requests.back().filter, QStringLiteral("URL Files|*.url|All Files|*.*"));
    QCOMPARE(t.ed().Text(), QStringLiteral("<A href =\"http://example.org/\" alt=\"\">here</A>"));
    QCOMPARE(t.ed().SelText(), QStringLiteral("here"));
    // The link folder follows the pick even though the tag refers to an address and not to the
    // file.
    QCOMPARE(t.m->prefs.deflnkdir, t.f.path(QStringLiteral("links")));
    // The document has never been saved, yet no question about saving may appear, because a
    // shortcut's address leaves no file to attach.
    QVERIFY(t.f.desk.messages.empty());
    t.undo();
    QCOMPARE(t.ed().Text(), QStringLiteral("here"));
}

// Files that must be treated as plain files, though the test gives each of them the .url ending.
// What decides is the content.
void TestReferences::link_to_a_plain_file_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a page") << QByteArray("<HTML></HTML>");
    QTest::newRow("a shortcut in another letter case")
        << QByteArray("[internetshortcut]\nURL=http://a/\n");
    // The heading is right, but the long IconFile line puts the address more than 70000 bytes into
    // the file, past the part that is read. With no address found, the link goes to the file
    // itself.
    QTest::newRow("address beyond the bytes that are read")
        << QByteArray("[InternetShortcut]\nIconFile=") + QByteArray(70000, 'x') +
               QByteArray("\nURL=http://far/\n");
}

void TestReferences::link_to_a_plain_file() {
    QFETCH(QByteArray, bytes);
    BuilderFixture t;
    t.save_as(QStringLiteral("site/index.htm"));
    // The capital N shows the difference between the two cases: the full path keeps it and the
    // copy's name loses it.
    const QString file = t.f.path(QStringLiteral("elsewhere/Next.url"));
    make_file(file, bytes);
    // Not copied: the full path.
    t.doc().set_autocopy(4);
    t.f.desk.answer_open(file);
    t.comm("!NewLink");
    QCOMPARE(t.ed().Text(),
             QStringLiteral("<A href =\"") + file + QStringLiteral("\" alt=\"\"></A>"));
    // Copied: the bare lower-case name of the copy.
    t.ed().setText(QString());
    t.doc().set_autocopy(0);
    t.f.desk.answer_open(file);
    // The returned object waits for the question, answers it and counts how often it was shown. It
    // must be held until the command has run. Choice 0 is Always.
    auto question = answer_autocopy(QStringLiteral("choice(0)"));
    t.comm("!NewLink");
    QCOMPARE(question->times, 1);
    QCOMPARE(t.doc().autocopy(), 1);
    QCOMPARE(t.ed().Text(), QStringLiteral("<A href =\"next.url\" alt=\"\"></A>"));
    // The copy must match byte for byte, including the row that is longer than the part searched
    // for an address.
    QCOMPARE(contents(t.f.path(QStringLiteral("site/next.url"))), bytes);
}

// Both commands follow the same steps and differ in dialog title, file filter and tag, so one test
// serves both.
void TestReferences::image_and_sound_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("image") << "!NewImage"
                           << "Select New Graphic Image"
                           << "Graphic Files|*.gif;*.jpg;*.bmp|All Files|*.*"
                           << "<IMG src=\""
                           << "\" alt=\"\">";
    QTest::newRow("sound") << "!NewSound"
                           << "Select New Sound File"
                           << "Sound Files|*.mid;*.wav|All Files|*.*"
                           << "<bgsound src=\""
                           << "\" alt=\"\" loop=infinite>";
}

void TestReferences::image_and_sound() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, before);
    QFETCH(QString, after);
    BuilderFixture t(QStringLiteral("SEL"), 0, 3);
    t.save_as(QStringLiteral("site/index.htm"));
    t.doc().set_autocopy(4);
    // No such file is needed, because mode 4 copies nothing. The drive letter is dropped in the
    // tag, which gets /art/Logo.GIF, but stays in the remembered folder, C:/art.
    t.f.desk.answer_open(QStringLiteral("C:/art/Logo.GIF"));
    t.m->process_comm(command);
    const FileRequest& r = t.f.desk.open_requests.back();
    QCOMPARE(r.title, title);
    QCOMPARE(r.filter, filter);
    // No "|": the tag goes in front of the selection, which stays selected.
    QCOMPARE(t.ed().Text(),
             before + QStringLiteral("/art/Logo.GIF") + after + QStringLiteral("SEL"));
    QCOMPARE(t.ed().SelText(), QStringLiteral("SEL"));
    // Pictures and sounds each remember a folder of their own, so the check has to pick the one
    // that belongs to the command.
    QString& folder =
        command == QLatin1String("!NewImage") ? t.m->prefs.defgrfdir : t.m->prefs.defsnddir;
    QCOMPARE(folder, QStringLiteral("C:/art"));

    // With Always, the picked file is copied under its lower-case name.
    const QString source = t.f.path(QStringLiteral("Art/Logo.GIF"));
    make_file(source, "GIF89a");
    t.ed().setText(QString());
    t.doc().set_autocopy(1);
    t.f.desk.answer_open(source);
    t.m->process_comm(command);
    QCOMPARE(t.ed().Text(), before + QStringLiteral("logo.gif") + after);
    const QString copy = t.f.path(QStringLiteral("site/logo.gif"));
    QCOMPARE(contents(copy), QByteArray("GIF89a"));
    // The copy keeps the source's time. That is also what lets a later copy of the same file be
    // recognised without asking.
    QCOMPARE(QFileInfo(copy).lastModified(), kOld);
    QVERIFY(t.f.desk.messages.empty());
}

void TestReferences::unsaved_document_no_then_nothing() {
    BuilderFixture t;
    // Answers are queued before the command because it runs to its end in one call: first the
    // question about saving, then the file dialog.
    t.f.desk.answer_message(kNo);
    t.f.desk.answer_open(QStringLiteral("/art/pic.gif"));
    t.comm("!NewImage");
    QCOMPARE(t.f.desk.messages.size(), size_t(1));
    const Message& m = t.f.desk.messages.front();
    QCOMPARE(m.title, QStringLiteral("File not saved"));
    QCOMPARE(m.text, QStringLiteral("It is good practice to save your file before attaching other "
                                    "files to it.\n\rDo you want to save your file now?"));
    QCOMPARE(m.icon, Icon::Question);
    QCOMPARE(m.buttons, Buttons::YesNoCancel);
    QCOMPARE(m.help_topic, 143);
    // After No there is no folder to copy into, so the tag holds the full path and the auto copy
    // question is not asked.
    QCOMPARE(t.ed().Text(), QStringLiteral("<IMG src=\"/art/pic.gif\" alt=\"\">"));
    // The second component: no question at all.
    t.f.desk.answer_open(QStringLiteral("/art/b.wav"));
    t.comm("!NewSound");
    // Still the one message from before: the question about saving comes once for a document, not
    // once for each component.
    QCOMPARE(t.f.desk.messages.size(), size_t(1));
    QVERIFY(t.ed().Text().endsWith(
        QStringLiteral("<bgsound src=\"/art/b.wav\" alt=\"\" loop=infinite>")));
    // The question used help topic 143, and the window must not keep it afterwards. An unset
    // property also reads as 0.
    QCOMPARE(t.m->window.property("HelpContextID").toInt(), 0);
}

void TestReferences::unsaved_document_yes_asks_with_the_new_folder() {
    BuilderFixture t;
    const QString source = t.f.path(QStringLiteral("art/pic.gif"));
    make_file(source, "pic");
    // The folder must exist before the queued save writes page.htm into it.
    QDir().mkpath(t.f.path(QStringLiteral("site")));
    t.f.desk.answer_message(kYes);
    t.f.desk.answer_save(t.f.path(QStringLiteral("site/page.htm")));
    QString text;
    // Stores the wording of the question in text, so that the folder it names can be checked.
    // Choice 1 is Yes for This File.
    auto question = answer_autocopy(QStringLiteral("choice(1)"), &text);
    t.f.desk.answer_open(source);
    t.comm("!NewImage");
    QCOMPARE(question->times, 1);
    // The question must name the folder the document was saved to a moment ago, not one read
    // before the save.
    QVERIFY(text.endsWith(QStringLiteral("your working directory (") + t.f.path("site") +
                          QStringLiteral(")?")));
    QCOMPARE(t.doc().autocopy(), 2);
    QCOMPARE(t.ed().Text(), QStringLiteral("<IMG src=\"pic.gif\" alt=\"\">"));
    QVERIFY(QFileInfo::exists(t.f.path(QStringLiteral("site/pic.gif"))));
    // "Yes for This File" asks again with the next component; "No for This File" copies
    // nothing.
    const QString other = t.f.path(QStringLiteral("art/tune.mid"));
    make_file(other, "mid");
    // Holds a new object with its own count, so one showing is expected again. Choice 2 is No for
    // This File.
    question = answer_autocopy(QStringLiteral("choice(2)"));
    t.f.desk.answer_open(other);
    t.comm("!NewSound");
    QCOMPARE(question->times, 1);
    QCOMPARE(t.doc().autocopy(), 3);
    // A file that is not copied is referred to by its full path, since its bare name would not be
    // found in the page's folder.
    QVERIFY(t.ed().Text().contains(QStringLiteral("src=\"") + other + QStringLiteral("\"")));
    QVERIFY(!QFileInfo::exists(t.f.path(QStringLiteral("site/tune.mid"))));
    t.f.desk.verify_all_used();
}

void TestReferences::unsaved_document_cancel_and_failed_save() {
    BuilderFixture t(QStringLiteral("abc"));
    t.f.desk.answer_message(kCancel);
    t.comm("!NewImage");
    // Cancel ends the command at the question about saving, before any file dialog opens.
    QVERIFY(t.f.desk.open_requests.empty());
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    // The document is marked as notified although the answer was Cancel, so being asked is what
    // counts.
    QVERIFY(t.doc().notified_about_autocopy());

    // Yes, but the save dialog is cancelled: the file is picked, not copied, no question.
    BuilderFixture u;
    // A second fixture is used because the first document is already marked as notified and would
    // not be asked again.
    u.f.desk.answer_message(kYes);
    u.f.desk.answer_save(std::nullopt);
    u.f.desk.answer_open(QStringLiteral("/art/pic.gif"));
    u.comm("!NewImage");
    QCOMPARE(u.ed().Text(), QStringLiteral("<IMG src=\"/art/pic.gif\" alt=\"\">"));
    // The cancelled save must have used its queued answer, and the file dialog must still have
    // come after it.
    u.f.desk.verify_all_used();
}

void TestReferences::autocopy_modes() {
    BuilderFixture t;
    t.save_as(QStringLiteral("site/index.htm"));
    const QString a = t.f.path(QStringLiteral("art/a.gif"));
    const QString b = t.f.path(QStringLiteral("art/b.gif"));
    make_file(a, "a");
    make_file(b, "b");
    // Never: not asked again, never copied.
    auto question = answer_autocopy(QStringLiteral("choice(3)"));
    t.f.desk.answer_open(a);
    t.comm("!NewImage");
    QCOMPARE(question->times, 1);
    QCOMPARE(t.doc().autocopy(), 4);
    t.f.desk.answer_open(b);
    t.comm("!NewImage");
    // The count stays at 1 after the second picture, so Never was remembered by the document.
    QCOMPARE(question->times, 1);
    QVERIFY(!QFileInfo::exists(t.f.path(QStringLiteral("site/a.gif"))));
    QVERIFY(!QFileInfo::exists(t.f.path(QStringLiteral("site/b.gif"))));
    // Both tags hold full paths, and the second follows the first because the cursor stays behind
    // the inserted tag.
    QCOMPARE(t.ed().Text(), QStringLiteral("<IMG src=\"") + a + QStringLiteral("\" alt=\"\">") +
                                QStringLiteral("<IMG src=\"") + b + QStringLiteral("\" alt=\"\">"));
    // Always: copied without a question from then on.
    t.ed().setText(QString());
    // Back to 0, the mode in which the question is asked, to try the opposite answer on the same
    // document.
    t.doc().set_autocopy(0);
    question = answer_autocopy(QStringLiteral("choice(0)"));
    t.f.desk.answer_open(a);
    t.comm("!NewImage");
    t.f.desk.answer_open(b);
    t.comm("!NewImage");
    // Two pictures but one question: the first answer set mode 1, and the second file was copied
    // without asking.
    QCOMPARE(question->times, 1);
    QCOMPARE(t.doc().autocopy(), 1);
    QVERIFY(QFileInfo::exists(t.f.path(QStringLiteral("site/a.gif"))));
    QVERIFY(QFileInfo::exists(t.f.path(QStringLiteral("site/b.gif"))));
    QCOMPARE(t.ed().Text(),
             QStringLiteral("<IMG src=\"a.gif\" alt=\"\"><IMG src=\"b.gif\" alt=\"\">"));
}

void TestReferences::autocopy_close_box_is_cancel() {
    BuilderFixture t(QStringLiteral("abc"));
    t.save_as(QStringLiteral("site/index.htm"));
    // An earlier answer must not stand in for the closed question.
    t.b().dialog_resp = 1;
    auto question = answer_autocopy(QString());
    t.comm("!NewImage");
    QCOMPARE(question->times, 1);
    // The value set above must be gone. Had the 1 stayed, closing the window would have counted as
    // the choice Yes for This File.
    QCOMPARE(t.b().dialog_resp, -1);
    // The mode stays at 0, so the question comes again with the next command.
    QCOMPARE(t.doc().autocopy(), 0);
    // The question comes before the file dialog, so cancelling it means that no file is asked for.
    QVERIFY(t.f.desk.open_requests.empty());
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    // Cancel and Esc the same.
    question = answer_autocopy(QStringLiteral("Cancel"));
    t.comm("!NewSound");
    QCOMPARE(question->times, 1);
    QVERIFY(t.f.desk.open_requests.empty());
    // Sends Esc to the question itself once it is shown. The object has to outlive the command
    // below, which does not return until the question is closed.
    auto esc = std::make_unique<WhenShown<autocopy_dialog>>(
        [](autocopy_dialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    t.comm("!NewImage");
    QCOMPARE(esc->times, 1);
    QVERIFY(t.f.desk.open_requests.empty());
}

void TestReferences::autocopy_same_file_and_same_name() {
    BuilderFixture t;
    t.save_as(QStringLiteral("site/index.htm"));
    // With Always set, a message that appears below can come from the copy itself and not from the
    // choice of mode.
    t.doc().set_autocopy(1);
    // Already in the folder: nothing copied, the lower-case name returned.
    const QString inside = t.f.path(QStringLiteral("site/logo.gif"));
    make_file(inside, "old");
    QCOMPARE(t.b().autocopy_file(inside), QStringLiteral("logo.gif"));
    // Source and target are one file here. Opening it for writing would empty it before it was
    // read, so the old bytes must still be there.
    QCOMPARE(contents(inside), QByteArray("old"));
    QVERIFY(t.f.desk.messages.empty());
    // A copy made earlier is the same file (same length, same time).
    const QString source = t.f.path(QStringLiteral("art/Pic.gif"));
    make_file(source, "picture");
    // The first call makes the copy. The second finds pic.gif with the same seven bytes in length
    // and the same time, so it returns the name without copying or asking.
    QCOMPARE(t.b().autocopy_file(source), QStringLiteral("pic.gif"));
    QCOMPARE(t.b().autocopy_file(source), QStringLiteral("pic.gif"));
    QVERIFY(t.f.desk.messages.empty());
    // A different file of the same name asks; No keeps the old one.
    const QString other = t.f.path(QStringLiteral("art2/LOGO.gif"));
    // The time is the same as that of the file in the folder, so the length alone tells them
    // apart: four bytes against three.
    make_file(other, "new!");
    t.f.desk.answer_message(kNo);
    // After No the name is still returned, so the page refers to the file that was already in the
    // folder.
    QCOMPARE(t.b().autocopy_file(other), QStringLiteral("logo.gif"));
    const Message& m = t.f.desk.messages.back();
    QCOMPARE(m.title, QStringLiteral("Source and Destination Files have the Same Name"));
    QCOMPARE(m.text, QStringLiteral("This is a new file with the same name\r\nas one in your "
                                    "working directory. OK to Auto Copy?"));
    QCOMPARE(m.buttons, Buttons::YesNoCancel);
    QCOMPARE(contents(inside), QByteArray("old"));
    t.f.desk.answer_message(kYes);
    QCOMPARE(t.b().autocopy_file(other), QStringLiteral("logo.gif"));
    QCOMPARE(contents(inside), QByteArray("new!"));
    t.f.desk.verify_all_used();
}

void TestReferences::autocopy_failure_is_reported() {
    BuilderFixture t;
    t.save_as(QStringLiteral("site/index.htm"));
    const QString site = t.f.path(QStringLiteral("site"));
    // The source is gone by the time it is copied.
    const QString missing = t.f.path(QStringLiteral("art/gone.gif"));
    // The mode was not set in this test: autocopy_file is called directly, after the point where a
    // command would ask. The one answer is for the error message.
    t.f.desk.answer_message(kOk);
    // A failed copy still returns the lower-case name. The empty string is kept for a copy the
    // user stops.
    QCOMPARE(t.b().autocopy_file(missing), QStringLiteral("gone.gif"));
    // Taken by value, so it stays as it is when further messages are recorded.
    Message m = t.f.desk.messages.back();
    const QString head = QStringLiteral("Unable to copy ") + missing + QStringLiteral(" to ") +
                         site + QStringLiteral("/gone.gif: ");
    // The reason after the colon comes from the system and can vary, so it is enough that there is
    // one.
    QVERIFY2(m.text.startsWith(head) && m.text.size() > head.size(), qPrintable(m.text));
    QCOMPARE(m.title, QStringLiteral("File Error"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.buttons, Buttons::Ok);

    // A target that cannot be replaced stays as it was.
    const QString source = t.f.path(QStringLiteral("art/pic.gif"));
    make_file(source, "pic");
    // A folder that is not empty stands where the copy should go, and a file cannot be renamed
    // over it.
    QDir().mkpath(site + QStringLiteral("/pic.gif/inside"));
    // Two messages are due: the question about the same name, answered Yes, and then the error.
    t.f.desk.answer_message(kYes);
    t.f.desk.answer_message(kOk);
    QCOMPARE(t.b().autocopy_file(source), QStringLiteral("pic.gif"));
    QCOMPARE(t.f.desk.messages.back().title, QStringLiteral("File Error"));
    // The folder inside must survive, which shows that nothing was cleared away before the
    // replacement failed.
    QVERIFY(QFileInfo(site + QStringLiteral("/pic.gif/inside")).isDir());
    t.f.desk.verify_all_used();

    // Root may write in spite of the permission bits, so the last case would not fail for it. The
    // checks above have already run when the test is skipped here.
    if (::geteuid() == 0)
        QSKIP("a read-only folder does not stop root");
    make_file(t.f.path(QStringLiteral("art/new.gif")), "new");
    // The folder can still be read and entered, but no new file can be created in it. That makes
    // the writing side fail while the source is fine.
    QFile::setPermissions(site, QFile::ReadOwner | QFile::ExeOwner);
    t.f.desk.answer_message(kOk);
    QCOMPARE(t.b().autocopy_file(t.f.path(QStringLiteral("art/new.gif"))),
             QStringLiteral("new.gif"));
    // Write permission returns before the last check, because files in the folder could not be
    // deleted without it.
    QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(t.f.desk.messages.back().title, QStringLiteral("File Error"));
}

void TestReferences::autocopy_onto_a_link_replaces_the_link_data() {
    // The two kinds of link need separate rows, because an ordinary existence check follows the
    // link and reports a dangling one as missing.
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file outside the folder") << false;
    QTest::newRow("dangling link") << true;
}

// The page's folder holds a symbolic link of the picked file's name: the question names it a
// link, and Yes puts the copy in the link's place, never into the file it leads to.
void TestReferences::autocopy_onto_a_link_replaces_the_link() {
    QFETCH(bool, dangling);
    BuilderFixture t;
    t.save_as(QStringLiteral("site/index.htm"));
    t.doc().set_autocopy(1);
    const QString outside = t.f.path(QStringLiteral("private/secret.gif"));
    QDir().mkpath(QFileInfo(outside).path());
    // In the dangling row the file is left out but its folder exists. Writing through the link
    // would therefore succeed and create the file, which the last check would notice.
    if (!dangling)
        make_file(outside, "secret");
    const QString in_folder = t.f.path(QStringLiteral("site/logo.gif"));
    QVERIFY(QFile::link(outside, in_folder));
    const QString source = t.f.path(QStringLiteral("art/Logo.gif"));
    make_file(source, "picture");

    // No comes first, to show that the question alone changes neither the link nor what it leads
    // to.
    t.f.desk.answer_message(kNo);
    QCOMPARE(t.b().autocopy_file(source), QStringLiteral("logo.gif"));
    QCOMPARE(t.f.desk.messages.size(), size_t(1));
    const Message& m = t.f.desk.messages.back();
    QCOMPARE(m.title, QStringLiteral("Source and Destination Files have the Same Name"));
    QCOMPARE(m.text,
             "This is a new file with the same name\r\nas a link in your working "
             "directory, to " +
                 outside + ".\r\nOK to Auto Copy, replacing the link?");
    QCOMPARE(m.buttons, Buttons::YesNoCancel);
    QCOMPARE(QFileInfo(in_folder).symLinkTarget(), outside);
    QCOMPARE(QFileInfo::exists(outside), !dangling);

    t.f.desk.answer_message(kYes);
    QCOMPARE(t.b().autocopy_file(source), QStringLiteral("logo.gif"));
    // What stands in the folder must now be a regular file. The contents alone would not prove it,
    // as reading follows links.
    QVERIFY(!QFileInfo(in_folder).isSymLink());
    QCOMPARE(contents(in_folder), QByteArray("picture"));
    QCOMPARE(QFileInfo(in_folder).lastModified(), kOld);
    // Checks the far end of the old link: a file that was there keeps its bytes, and one that was
    // not there has not been created.
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(contents(outside), QByteArray("secret"));
    t.f.desk.verify_all_used();
}

// Over 64 MB the copy goes in slices between window events under the progress window, whose
// Cancel stops it with nothing written and nothing referred to.
void TestReferences::large_autocopy_goes_in_slices_and_can_be_stopped() {
    BuilderFixture t;
    t.save_as(QStringLiteral("site/index.htm"));
    t.doc().set_autocopy(1);
    const QString source = t.f.path(QStringLiteral("art/Big.bmp"));
    QDir().mkpath(QFileInfo(source).path());
    // 64 shifted left by 20 is 67108864 bytes, and 5 more make 67108869, just over the limit above
    // which the copy goes in slices.
    const qint64 size = (qint64(64) << 20) + 5;
    {
        // Sparse but for its last bytes.
        QFile f(source);
        // The file is written in a block of its own, so it is closed and complete on disk before
        // the copy starts.
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size - 5));
        QVERIFY(f.seek(size - 5));
        // The five bytes lie beyond the 64 MB mark, so a copy that left out its last short piece
        // would be caught.
        QCOMPARE(f.write("last!"), 5);
    }
    const QString target = t.f.path(QStringLiteral("site/big.bmp"));

    // Stopped: the window's Cancel, while other events still get through.
    int ticks = 0;
    // The timer can tick while autocopy_file is running if the copy lets window events through. A
    // count above zero therefore proves that the program stays responsive.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    QString caption;
    // Acts as soon as the progress window is shown: it keeps the caption for the check below and
    // then presses Cancel.
    auto cancel = std::make_unique<WhenShown<ProgressWindow>>([&](ProgressWindow* w) {
        caption = w->windowTitle();
        w->cancel_button()->click();
    });
    // Stopping returns the empty string, unlike a failure, which returns the name.
    QCOMPARE(t.b().autocopy_file(source), QString());
    QCOMPARE(cancel->times, 1);
    QCOMPARE(caption, QStringLiteral("Copying Big.bmp"));
    QVERIFY(ticks > 0);
    QVERIFY(!QFileInfo::exists(target));
    // Hidden files are listed too, so a partial copy under a name starting with a dot would also
    // be found. The saved page must be all there is.
    QCOMPARE(QDir(t.f.path(QStringLiteral("site"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("index.htm")});
    // The window must be gone and the busy state ended, or the second run below would not start
    // from a clean state.
    QVERIFY(t.m->progress.window() == nullptr);
    QVERIFY(!t.m->progress.busy());

    // Let through to the end: the whole file, with the source's time.
    bool busy_seen = false;
    // The busy state is read while the window is on show, as it has ended again by the time
    // autocopy_file returns.
    auto watch = std::make_unique<WhenShown<ProgressWindow>>(
        [&](ProgressWindow*) { busy_seen = t.m->progress.busy(); });
    QCOMPARE(t.b().autocopy_file(source), QStringLiteral("big.bmp"));
    QVERIFY(busy_seen);
    QCOMPARE(QFileInfo(target).size(), size);
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // Reads just the tail, which is the one part of the file that is not zeros. The size check
    // above covers the length.
    QVERIFY(copy.seek(size - 5));
    QCOMPARE(copy.readAll(), QByteArray("last!"));
    // This source was not written by make_file, so its time is compared with the copy's and not
    // with the fixed one.
    QCOMPARE(QFileInfo(target).lastModified(), QFileInfo(source).lastModified());
    QVERIFY(t.m->progress.window() == nullptr);
    QVERIFY(t.f.desk.messages.empty());
}

void TestReferences::autocopy_without_document_asks_nothing() {
    BuilderFixture t;
    // A document that was never saved has no folder to copy into.
    const QString source = t.f.path(QStringLiteral("art/B.gif"));
    make_file(source, "b");
    // Always is not set and no folder exists, so the full path comes back unchanged and can still
    // be used in a tag.
    QCOMPARE(t.b().autocopy_file(source), source);
    // The art folder is not listed, as the filter takes files alone. A copy placed beside it by
    // mistake would be.
    QCOMPARE(QDir(t.f.dir.path()).entryList(QDir::Files), QStringList());
    t.f.close_document(t.f.current);
    QCOMPARE(t.m->files_open(), 0);
    // With no document open there is no mode to read and nobody to ask, and the check must return
    // 0 without showing anything.
    QCOMPARE(t.b().check_autocopy(), 0);
    t.f.desk.answer_open(QStringLiteral("/a/b.gif"));
    // True asks for the handling of an attached component, but without a document the picked path
    // must come back as it is.
    QCOMPARE(t.m->locate_file(QStringLiteral("T"), QStringLiteral("F|*.*"), QString(), true),
             QStringLiteral("/a/b.gif"));
    QVERIFY(t.f.desk.messages.empty());
}

// Supplies main() with an application object for the dialogs. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestReferences)
#include "test_references.moc"
