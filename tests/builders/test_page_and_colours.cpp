// The new-document dialog and the colour commands, over bare documents.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "builder_fixture.h"
#include "builders/create_dialog.h"

using namespace kalvane;

namespace {

// The whole body tag a page must carry once the default colours are back and no graphic is chosen.
// The comparison is exact, so attribute order, spacing and upper-case hex digits all count.
const QString kDefaultBody = QStringLiteral(
    "<Body Background=\"\" BGColor=#FFFFFF Text=#000000 Link=#0000FF VLink=#800080 "
    "ALink=#FF0000>");

// Finds a box by its object name. A missing box ends the program through qFatal, because QVERIFY
// returns without a value and cannot be used in a function that returns a pointer.
QLineEdit* edit(QWidget* d, const char* name) {
    auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!e)
        qFatal("no box %s", name);
    return e;
}

// Presses a button by its object name. QPushButton::click() runs the connected slots before it
// returns, so a test can check the result on the next line. Answers for a chooser must therefore
// be queued before the call.
void click(QWidget* d, const char* name) {
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    b->click();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name without that ending. Each test builds its own
// BuilderFixture, so no document, preference or queued answer carries over.
class TestPageAndColours : public QObject {
    Q_OBJECT
  private slots:
    void dialog_controls_and_order();
    void ok_inserts_the_skeleton_data();
    void ok_inserts_the_skeleton();
    void select_and_set_defaults_change_the_page_colours();
    void cancel_esc_and_close_box_insert_nothing_data();
    void cancel_esc_and_close_box_insert_nothing();
    void ok_without_document_creates_one();
    void browse_picks_the_graphic();
    void new_color_wraps_the_selection();
    void sel_color_data();
    void sel_color();
};

void TestPageAndColours::dialog_controls_and_order() {
    BuilderFixture t;
    // Preferences hold a colour with red in the lowest byte, while the boxes show red first. Here
    // red is FF, green FF and blue 00, so the box must read #FFFF00.
    t.m->prefs.bgr_bc = 0x00FFFF;  // yellow
    t.comm("!NewDoc");
    Create_Dialog* d = t.b().create_dialog();
    QVERIFY(d && d->isVisible() && !d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Create HTML Document"));
    QCOMPARE(d->accessibleName(), QStringLiteral("Create HTML Document"));
    QCOMPARE(edit(d, "Doc_Title")->text(), QStringLiteral("(Document Title)"));
    QCOMPARE(edit(d, "Graphic_Path")->text(), QStringLiteral("(Path to Graphic File)"));
    QCOMPARE(edit(d, "Background_Color")->text(), QStringLiteral("#FFFF00"));
    QCOMPARE(edit(d, "Visited_Link")->text(), QStringLiteral("#800080"));
    QCOMPARE(edit(d, "Sample_AL")->text(), QStringLiteral("Active Link"));
    QCOMPARE(edit(d, "Background_Color")->accessibleName(), QStringLiteral("Background Color"));
    // Each sample shows the page background and its own ink.
    QVERIFY(edit(d, "Sample_VL")->styleSheet().contains(QStringLiteral("#ffff00")));
    // The boxes show upper-case hex digits but the style sheets hold lower-case ones, and
    // contains() is case-sensitive. The page background above is therefore looked for as #ffff00.
    QVERIFY(edit(d, "Sample_VL")->styleSheet().contains(QStringLiteral("#800080")));
    // The background sample has no ink of its own, so it is written in the text colour, black.
    QVERIFY(edit(d, "Sample_BC")->styleSheet().contains(QStringLiteral("color: #000000")));
    QVERIFY(d->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // Object names in the order the Tab key must visit them. The comparison is case-sensitive:
    // Select_B_Color has a capital C, Select_AL_color a small one.
    const QStringList order = {"Doc_Title",
                               "Graphic_Path",
                               "browse_for_graphic",
                               "Background_Color",
                               "Text_Color",
                               "Link_Color",
                               "Active_Link",
                               "Visited_Link",
                               "Sample_BC",
                               "Sample_TC",
                               "Sample_LC",
                               "Sample_AL",
                               "Sample_VL",
                               "Select_B_Color",
                               "Select_T_Color",
                               "Select_L_Color",
                               "Select_AL_color",
                               "Select_VL_color",
                               "OK",
                               "SetDef",
                               "Help",
                               "Cancel"};
    QWidget* w = edit(d, "Doc_Title");
    // Walks the focus chain from the title box and compares one name at a time. The chain also
    // holds widgets that take no focus or are hidden, so the inner loop steps over those. The
    // chain is a ring, so the step after Cancel is harmless and its result is not checked.
    for (const QString& name : order) {
        QCOMPARE(w->objectName(), name);
        QVERIFY(!w->accessibleName().isEmpty());
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(d))
            w = w->nextInFocusChain();
    }
    click(d, "Help");
    QCOMPARE(t.f.desk.help_topics.back(), 117);
}

// The rows pair what is typed in the title and graphic boxes with the title line and the start of
// the body tag that must come out.
void TestPageAndColours::ok_inserts_the_skeleton_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("graphic");
    QTest::addColumn<QString>("title_line");
    QTest::addColumn<QString>("body_start");
    QTest::newRow("title, no graphic") << "Home"
                                       << "(Path to Graphic File)"
                                       << "<Title>Home</Title>"
                                       << "<Body Background=\"\" ";
    // The graphic here is not the full prompt, just a text that begins with a bracket, and it must
    // still leave Background empty. The untouched title prompt likewise gives an empty title.
    QTest::newRow("placeholders") << "(Document Title)"
                                  << "(x"
                                  << "<Title></Title>"
                                  << "<Body Background=\"\" ";
    // The drive letter and its colon are dropped and the backslashes stay: C:\web\back.gif becomes
    // \web\back.gif.
    QTest::newRow("drive prefix") << "A"
                                  << "C:\\web\\back.gif"
                                  << "<Title>A</Title>"
                                  << "<Body Background=\"\\web\\back.gif\" ";
    QTest::newRow("plain path") << "A"
                                << "/srv/back.gif"
                                << "<Title>A</Title>"
                                << "<Body Background=\"/srv/back.gif\" ";
}

void TestPageAndColours::ok_inserts_the_skeleton() {
    QFETCH(QString, title);
    QFETCH(QString, graphic);
    QFETCH(QString, title_line);
    QFETCH(QString, body_start);
    // The numbers are the start and length of the selection: three characters from position 1
    // select SEL and leave x and y outside.
    BuilderFixture t(QStringLiteral("xSELy"), 1, 3);
    t.comm("!NewDoc");
    Create_Dialog* d = t.b().create_dialog();
    edit(d, "Doc_Title")->setText(title);
    edit(d, "Graphic_Path")->setText(graphic);
    click(d, "OK");
    const QString expected = QStringLiteral("x<HTML>\n\n<Head>\n") + title_line +
                             QStringLiteral("\n</Head>\n\n") + body_start;
    QVERIFY2(t.ed().Text().startsWith(expected), qPrintable(t.ed().Text()));
    // Together with the check above this pins both ends of the text. The colours in between are
    // left to the tests that change them.
    QVERIFY(t.ed().Text().endsWith(QStringLiteral(">\n\nSEL\n\n</Body>\n\n</HTML>\ny")));
    // The selection stays selected on the line between the body tags.
    QCOMPARE(t.ed().SelText(), QStringLiteral("SEL"));
    // The closed dialog is deleted through a posted event, which this test's own flow does not
    // deliver. Sending it by hand makes the deletion happen now, so the next line can see that the
    // builder has let go of its pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(t.b().create_dialog() == nullptr);
    // A single Undo must remove the whole skeleton, both the part before the selection and the
    // part after it.
    t.undo();
    QCOMPARE(t.ed().Text(), QStringLiteral("xSELy"));
}

void TestPageAndColours::select_and_set_defaults_change_the_page_colours() {
    BuilderFixture t;
    t.comm("!NewDoc");
    Create_Dialog* d = t.b().create_dialog();
    // The answer waits for the next colour chooser, so it has to be queued before the click. Pure
    // green reads the same in either byte order.
    t.f.desk.answer_colour(0x00FF00u);
    click(d, "Select_VL_color");
    QCOMPARE(t.m->prefs.bgr_vl, 0x00FF00u);
    QCOMPARE(edit(d, "Visited_Link")->text(), QStringLiteral("#00FF00"));
    QVERIFY(edit(d, "Sample_VL")->styleSheet().contains(QStringLiteral("#00ff00")));
    // A cancelled chooser keeps the colour.
    t.f.desk.answer_colour(std::nullopt);
    click(d, "Select_B_Color");
    // 16777215 is 0xFFFFFF, the white the page had before the chooser was cancelled.
    QCOMPARE(t.m->prefs.bgr_bc, 16777215u);
    // Text typed into a colour box goes into the page as it stands.
    edit(d, "Link_Color")->setText(QStringLiteral("navy"));
    edit(d, "Doc_Title")->setText(QStringLiteral("T"));
    click(d, "OK");
    // Link takes the typed word, while VLink takes the colour that was picked in the chooser.
    QVERIFY(t.ed().Text().contains(QStringLiteral(" Link=navy VLink=#00FF00 ")));
    QCOMPARE(t.m->prefs.bgr_vl, 0x00FF00u);

    // Starts again with an empty document. The second dialog must show the colour picked in the
    // first, which proves that it lives in the preferences and not in the dialog.
    t.ed().setText(QString());
    t.comm("!NewDoc");
    d = t.b().create_dialog();
    QCOMPARE(edit(d, "Visited_Link")->text(), QStringLiteral("#00FF00"));
    edit(d, "Doc_Title")->setText(QStringLiteral("typed"));
    click(d, "SetDef");
    QCOMPARE(edit(d, "Doc_Title")->text(), QStringLiteral("(Document Title)"));
    // 8388736 is 0x800080. The preference changes as soon as SetDef is pressed, before OK.
    QCOMPARE(t.m->prefs.bgr_vl, 8388736u);
    click(d, "OK");
    QVERIFY(t.ed().Text().contains(QStringLiteral("<Title></Title>")));
    QVERIFY(t.ed().Text().contains(kDefaultBody));
    t.f.desk.verify_all_used();
}

void TestPageAndColours::cancel_esc_and_close_box_insert_nothing_data() {
    // The number chooses the way out in the test: 0 presses Cancel, 1 sends Esc, and 2 closes the
    // window.
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

void TestPageAndColours::cancel_esc_and_close_box_insert_nothing() {
    QFETCH(int, how);
    BuilderFixture t(QStringLiteral("abc"));
    t.comm("!NewDoc");
    // A QPointer turns null when its object is destroyed, so the test can check the deletion
    // without touching a dangling pointer.
    QPointer<Create_Dialog> d = t.b().create_dialog();
    t.f.desk.answer_colour(0x123456u);
    click(d, "Select_T_Color");
    if (how == 0)
        click(d, "Cancel");
    else if (how == 1)
        QTest::keyClick(edit(d, "Doc_Title"), Qt::Key_Escape);
    else
        d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(d.isNull());
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    // Not even an empty undo step may be left behind.
    QCOMPARE(t.undo_steps(), 0);
    // A colour picked before the cancel stays in force.
    QCOMPARE(t.m->prefs.bgr_tc, 0x123456u);
}

void TestPageAndColours::ok_without_document_creates_one() {
    BuilderFixture t;
    t.comm("!NewDoc");
    Create_Dialog* d = t.b().create_dialog();
    // The dialog is not modal, so the document can be closed while it is open. OK then has to open
    // a new document to hold the skeleton.
    t.f.close_document(t.f.current);
    QCOMPARE(t.m->files_open(), 0);
    click(d, "OK");
    QCOMPARE(t.m->files_open(), 1);
    QVERIFY(t.ed().Text().startsWith(QStringLiteral("<HTML>")));
}

void TestPageAndColours::browse_picks_the_graphic() {
    BuilderFixture t;
    t.save_as(QStringLiteral("page.htm"));
    t.doc().set_autocopy(4);  // never copy
    t.m->prefs.defgrfdir = QStringLiteral("/srv/art");
    t.comm("!NewDoc");
    Create_Dialog* d = t.b().create_dialog();
    t.f.desk.answer_open(QStringLiteral("/srv/pics/back.gif"));
    click(d, "browse_for_graphic");
    // The reference is read before the second browse, which adds another request to the list.
    const FileRequest& r = t.f.desk.open_requests.back();
    QCOMPARE(r.title, QStringLiteral("Select Background Graphic"));
    QCOMPARE(r.filter, QStringLiteral("Graphic Files|*.gif;*.jpg;*.bmp|All Files|*.*"));
    QCOMPARE(r.start_folder, QStringLiteral("/srv/art"));
    QCOMPARE(r.preset_name, QString());
    QCOMPARE(edit(d, "Graphic_Path")->text(), QStringLiteral("/srv/pics/back.gif"));
    // The folder of the picked file replaces the preference, so the next browse starts there.
    QCOMPARE(t.m->prefs.defgrfdir, QStringLiteral("/srv/pics"));
    QVERIFY(d->isVisible());
    // Cancelled: the box and the folder stay.
    t.f.desk.answer_open(std::nullopt);
    click(d, "browse_for_graphic");
    QCOMPARE(edit(d, "Graphic_Path")->text(), QStringLiteral("/srv/pics/back.gif"));
    QCOMPARE(t.m->prefs.defgrfdir, QStringLiteral("/srv/pics"));
    click(d, "Cancel");
}

void TestPageAndColours::new_color_wraps_the_selection() {
    BuilderFixture t(QStringLiteral("say hi"), 4, 2);
    t.f.desk.answer_colour(std::nullopt);
    t.comm("!NewColor");
    QCOMPARE(t.ed().Text(), QStringLiteral("say hi"));
    QCOMPARE(t.undo_steps(), 0);
    // 16711680 is 0xFF0000. With red in the lowest byte that is pure blue, hence #0000FF in the
    // tag.
    t.f.desk.answer_colour(16711680u);
    t.comm("!NewColor");
    QCOMPARE(t.ed().Text(), QStringLiteral("say <Font Color=#0000FF>hi</Font>"));
    QCOMPARE(t.ed().SelText(), QStringLiteral("hi"));
    t.undo();
    QCOMPARE(t.ed().Text(), QStringLiteral("say hi"));
}

// A run of exactly seven characters around the cursor counts as a colour and is replaced whole.
// With any other length shown here, "Color =" and the new colour go in at the cursor.
void TestPageAndColours::sel_color_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("result");
    QTest::newRow("inside a colour") << "<Font Color=#00ff00>" << 15 << "<Font Color=#FF0000>";
    // The run is measured, not read: 1234567 has seven characters, so it is replaced although it
    // has no hash.
    QTest::newRow("no hash") << "x=1234567 " << 4 << "x=#FF0000 ";
    QTest::newRow("hash last") << "abcdef#" << 7 << "#FF0000";
    // #00ff0 is one character short, so the text is inserted after c=#0, where the cursor stands,
    // and the remaining 0ff0> follows it.
    QTest::newRow("six characters") << "c=#00ff0>" << 4 << "c=#0Color =#FF00000ff0>";
    QTest::newRow("eight characters") << "c=#00ff00a>" << 2 << "c=Color =#FF0000#00ff00a>";
    QTest::newRow("no colour") << "plain" << 5 << "plainColor =#FF0000";
}

void TestPageAndColours::sel_color() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, result);
    BuilderFixture t(text, cursor, 0);
    // 255 sets just the lowest byte, which is red, so every row expects #FF0000.
    t.f.desk.answer_colour(255u);
    t.comm("!SelColor");
    QCOMPARE(t.ed().Text(), result);
    // One Undo takes back exactly the colour.
    QCOMPARE(t.undo_steps(), 1);
    t.undo();
    QCOMPARE(t.ed().Text(), text);
    // A cancelled chooser changes nothing.
    t.f.desk.answer_colour(std::nullopt);
    t.comm("!SelColor");
    QCOMPARE(t.ed().Text(), text);
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPageAndColours)
#include "test_page_and_colours.moc"
