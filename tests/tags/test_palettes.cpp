/*
 * Drives the tag palettes, and the bottom strip that opens them, with simulated clicks and keys
 * against a fake host. dispatch_setup loads a palette if needed and shows it; running one of its
 * tabs then either inserts a template in the host's editor or, for a string starting with "!",
 * runs a command registered with the engine. The Custom palette differs: define_tabs builds it
 * from the user records in the host, so a test that changes the records has to call it again
 * before looking. Results are read from the editor, the host's counters and the palette pointer,
 * which is null while a palette is not loaded.
 */
#include <QApplication>
#include <QDialog>
#include <QTextEdit>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "fake_tag_host.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"
#include "tags/template.h"

using namespace kalvane;

namespace {

// 144 dots per inch: ten twips to the pixel.
struct Fixture {
    // The order matters: engine is constructed from host, and palettes from both, so each must
    // exist before the next and is destroyed after it.
    FakeTagHost host{make_editor};
    TagEngine engine{host};
    Palettes palettes{host, engine};

    explicit Fixture(bool with_document = true) {
        host.desk.dpi = 144;
        host.frame_window.setGeometry(100, 100, 800, 600);
        if (with_document)
            host.new_document(true);
    }
    // Unloaded windows may still wait for a deferred delete. A destructor's body runs before the
    // members are destroyed, so flushing here deletes them while host, engine and palettes still
    // exist.
    ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Goes through the palette pointer without a check, so the palette must have been loaded
    // first, by dispatch_setup or define_tabs(true).
    TabStrip* strip(int n) { return palettes.palette(n)->strip(); }
    QString text() { return host.editor->Text(); }
};

// The frame lays its bottom strip out; here it gets the size it asks for.
void lay_out(TabStrip1& s) {
    s.resize(s.sizeHint());
}

// Presses and releases at the middle of the tab, counted from zero. tabRect depends on the strip's
// layout, so a TabStrip1 goes through lay_out before it is clicked.
void click_tab(TabStrip* s, int i) {
    QTest::mouseClick(s, Qt::LeftButton, {}, s->tabRect(i).center());
}

QString str(const char* s) {
    return QString::fromLatin1(s);
}

}  // namespace

class TestPalettes : public QObject {
    Q_OBJECT
  private slots:
    void tabs_run_their_strings_data();
    void tabs_run_their_strings();
    void strings_kept_exactly_data();
    void strings_kept_exactly();
    void release_outside_runs_nothing();
    void other_buttons_run_nothing();
    void enter_runs_arrows_only_select();
    void tab_works_without_document();

    void palettes_never_take_focus();
    void window_kinds();
    void placed_at_load_data();
    void placed_at_load();
    void loaded_palette_keeps_its_place();
    void size_data();
    void size();
    void narrow_and_wide_windows();
    void sized_palette_left_alone_when_minimized();
    void testxy_data();
    void testxy();

    void hide_float_unload();
    void closing_a_palette_unloads_it();
    void float_a_toolbar_on_other_window();

    void define_tabs_from_defined_records();
    void custom_palette_runs_user_commands();
    void custom_palette_with_every_record();
    void new_tab_opens_editor();
    void custom_tab_with_nothing_defined_opens_editor();
    void tags_menu_with_custom_tab_selected_opens_editor();
    void custom_tab_with_commands_defined_shows_palette();
    void tabstrip1_opens_palettes();
    void import_defs_rebuilds_custom_palette();
};

void TestPalettes::tabs_run_their_strings_data() {
    QTest::addColumn<int>("palette");
    QTest::addColumn<int>("index");
    // Custom is left out because its tabs come from the host's records and not from the fixed
    // table. Row names count tabs from 1, while the index column counts from 0.
    for (int n = 0; n < kCustomPalette; ++n) {
        const PaletteInfo& info = palette_info(n);
        for (int i = 0; i < static_cast<int>(info.tabs.size()); ++i)
            QTest::addRow("%s %d %s", info.window, i + 1, info.tabs[i].caption) << n << i;
    }
}

// Each tab shows its caption and tool tip, and a click hands its string to the dispatcher once:
// a template lands in the document, a command runs.
void TestPalettes::tabs_run_their_strings() {
    QFETCH(int, palette);
    QFETCH(int, index);
    Fixture f;
    const PaletteInfo& info = palette_info(palette);
    const PaletteTab& tab = info.tabs[index];
    QStringList ran;
    // Registers a recorder for each command string the engine does not know yet; the check also
    // keeps a string used by two tabs from being registered twice. The lambda copies t, since it
    // runs long after the loop variable is gone. A command that was already registered would leave
    // ran empty and fail the comparison below.
    for (int n = 0; n < kCustomPalette; ++n)
        for (const PaletteTab& t : palette_info(n).tabs)
            if (t.tag[0] == '!' && !f.engine.has_command(str(t.tag)))
                f.engine.register_command(str(t.tag), [&ran, t] { ran << str(t.tag); });

    f.palettes.dispatch_setup(palette);
    PaletteWindow* w = f.palettes.palette(palette);
    QVERIFY(w);
    QCOMPARE(w->objectName(), str(info.window));
    QCOMPARE(w->windowTitle(), str(info.caption));
    QCOMPARE(w->property("Tag").toString(), QStringLiteral("floatbar"));
    QCOMPARE(w->strip()->objectName(), QStringLiteral("TabStrip"));
    QCOMPARE(w->strip()->property("index").toInt(), palette);
    QCOMPARE(w->strip()->tabText(index), str(tab.caption));
    QCOMPARE(w->strip()->tabToolTip(index), str(tab.tooltip));

    // The caret sits between the brackets, so the final text shows that the insertion happened at
    // the caret and left both sides alone.
    f.host.editor->setText(QStringLiteral("[]"));
    f.host.editor->setSelStart(1);
    click_tab(w->strip(), index);
    QCOMPARE(w->strip()->currentIndex(), index);
    if (tab.tag[0] == '!') {
        QCOMPARE(ran, QStringList{str(tab.tag)});
        QCOMPARE(f.text(), QStringLiteral("[]"));
    } else {
        // The caret must land between head and tail. For "<H5>|</H5>" the text becomes
        // "[<H5></H5>]" and the caret stands at 1 + 4 = 5.
        const SplitTemplate t = split_template(str(tab.tag));
        QVERIFY(ran.isEmpty());
        QCOMPARE(f.text(), QStringLiteral("[") + t.head + t.tail + QStringLiteral("]"));
        QCOMPARE(f.host.editor->SelStart(), 1 + t.head.size());
    }
}

// Strings whose quotes, accents and spelling are easy to get wrong in a table.
void TestPalettes::strings_kept_exactly_data() {
    QTest::addColumn<int>("palette");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    // This is the raw string as the tab keeps it, with the "|" caret mark and the backticks still
    // in place; they are replaced only when the tab runs.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("bare link") << 2 << 1 << "BareLnk"
                               << "<A href=\"\" Alt=\"\">|</A>"
                               << "Create Empty HyperLink";
    QTest::newRow("font") << 4 << 0 << "Font"
                          << "<Font Size=3 Color=#000000 Face=\"Times New Roman\">|</Font>"
                          << "Font Description Tag";
    QTest::newRow("empty tooltip") << 4 << 5 << "<H5>"
                                   << "<H5>|</H5>"
                                   << "";
    QTest::newRow("marquee spelling") << 5 << 3 << "Marquee"
                                      << "<Marquee Width=80% scrolldelay=0 behavior=alternate>|"
                                         "</Marquee>"
                                      << "Cerate a Moving Marquee";
    QTest::newRow("form") << 5 << 0 << "NewForm"
                          << "<Form action=\"http://yourCGIscript\" method=\"post\">``|``</Form>"
                          << "Create New Form";
    QTest::newRow("script") << 6 << 5 << "Script"
                            << "<Script LANGUAGE=\"JavaScript\">`<!-- Hide this from older "
                               "browsers``|``// end hide -->`</Script>`"
                            << "JavaScript Tags";
    QTest::newRow("prompt") << 6 << 8 << "Prompt"
                            << "var response = prompt(\"|\",\"y/n\");`"
                            << "Get User input";
    QTest::newRow("if else") << 6 << 10 << "If/Else"
                             << "if (|) {``}`else {``}`"
                             << "Decision Block";
    QTest::newRow("frame") << 6 << 2 << "Frame"
                           << "<Frame src=\"|\" name=\"\">`"
                           << "Frame Entry";
}

void TestPalettes::strings_kept_exactly() {
    QFETCH(int, palette);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, tag);
    QFETCH(QString, tooltip);
    Fixture f;
    f.palettes.dispatch_setup(palette);
    TabStrip* s = f.strip(palette);
    QCOMPARE(s->tabText(index), caption);
    QCOMPARE(s->tab_tag(index), tag);
    QCOMPARE(s->tabToolTip(index), tooltip);
}

void TestPalettes::release_outside_runs_nothing() {
    Fixture f;
    f.palettes.dispatch_setup(1);
    TabStrip* s = f.strip(1);
    const int bold = 3;
    // One press is followed by several releases: three beyond the right, bottom and left edges,
    // then one on the corner. The releases outside do not cancel anything, as the last one still
    // runs the selected tab without a new press.
    QTest::mousePress(s, Qt::LeftButton, {}, s->tabRect(bold).center());
    for (const QPoint off : {QPoint(s->width() + 5, 2), QPoint(3, s->height() + 5), QPoint(-4, 2)})
        QTest::mouseRelease(s, Qt::LeftButton, {}, off);
    QCOMPARE(f.text(), QString());
    QCOMPARE(f.host.undo_pushes, 0);
    // The pressed tab is selected all the same; releasing on the strip's very edge runs it.
    QCOMPARE(s->currentIndex(), bold);
    // The point (width, height) lies one pixel past the last one inside the strip, yet counts as a
    // hit, in line with the inclusive edges that testxy accepts.
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->width(), s->height()));
    QCOMPARE(f.text(), QStringLiteral("<B></B>"));
}

void TestPalettes::other_buttons_run_nothing() {
    Fixture f;
    f.palettes.dispatch_setup(1);
    TabStrip* s = f.strip(1);
    // Uses the paragraph tab, which would insert "<P>" on a left click, so the empty text shows
    // that these buttons were ignored.
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(s, b, {}, s->tabRect(1).center());
    QCOMPARE(f.text(), QString());
    QCOMPARE(f.host.undo_pushes, 0);
}

void TestPalettes::enter_runs_arrows_only_select() {
    Fixture f;
    f.palettes.dispatch_setup(1);
    TabStrip* s = f.strip(1);
    QCOMPARE(s->currentIndex(), 0);
    // Two steps right and one left go from tab 0 to 2 and back to 1. QTest sends keys straight to
    // the strip, so this works even though the strip's focus policy is NoFocus.
    QTest::keyClick(s, Qt::Key_Right);
    QTest::keyClick(s, Qt::Key_Right);
    QTest::keyClick(s, Qt::Key_Left);
    QCOMPARE(s->currentIndex(), 1);
    for (const Qt::Key k : {Qt::Key_Space, Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape})
        QTest::keyClick(s, k);
    QCOMPARE(f.text(), QString());
    QCOMPARE(f.host.undo_pushes, 0);
    QTest::keyClick(s, Qt::Key_Return);
    QCOMPARE(f.text(), QStringLiteral("<P>"));
    // Return and the keypad's Enter are separate key codes in Qt, and both must run the tab. The
    // second insertion follows the first because the caret is left behind the tag.
    QTest::keyClick(s, Qt::Key_Enter);
    QCOMPARE(f.text(), QStringLiteral("<P><P>"));
}

void TestPalettes::tab_works_without_document() {
    Fixture f(false);
    f.palettes.dispatch_setup(0);
    click_tab(f.strip(0), 4);
    // The vector holds one entry per document created, so this shows that the click made exactly
    // one and then inserted into it.
    QCOMPARE(f.host.new_documents, std::vector<bool>{true});
    QCOMPARE(f.text(), QStringLiteral("<Body></Body>"));
}

void TestPalettes::palettes_never_take_focus() {
    Fixture f;
    f.host.frame_window.show();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // checks below mean nothing until the frame is.
    QVERIFY(QTest::qWaitForWindowActive(&f.host.frame_window));
    f.host.editor->SetFocus();
    QCOMPARE(QApplication::focusWidget(), f.host.editor->widget());

    // Palette 6 is included because it is the one that is not a tool window and could more easily
    // take activation from the frame.
    for (int n : {0, 6, 3}) {
        f.palettes.dispatch_setup(n);
        QCoreApplication::processEvents();
        QVERIFY(f.palettes.palette(n)->isVisible());
        QCOMPARE(QApplication::activeWindow(), &f.host.frame_window);
        QCOMPARE(QApplication::focusWidget(), f.host.editor->widget());
    }
    click_tab(f.strip(3), 6);
    QCoreApplication::processEvents();
    QCOMPARE(f.text(), QStringLiteral("<Tr></Tr>"));
    QCOMPARE(QApplication::activeWindow(), &f.host.frame_window);
    QCOMPARE(QApplication::focusWidget(), f.host.editor->widget());
    f.host.frame_window.hide();
}

void TestPalettes::window_kinds() {
    Fixture f;
    // Runs over Custom too, which must follow the same focus rules as the fixed palettes.
    for (int n = 0; n < kPaletteCount; ++n) {
        f.palettes.dispatch_setup(n);
        PaletteWindow* w = f.palettes.palette(n);
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(w->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(w->strip()->focusPolicy(), Qt::NoFocus);
        // Only Frames/JavaScript can be sized, minimized and found in the task bar.
        const bool frames = n == kResizablePalette;
        QCOMPARE(w->windowType() == Qt::Tool, !frames);
        QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), frames);
        // A Qt window whose minimum and maximum sizes are equal cannot be resized by the user,
        // which is how the fixed palettes are recognised here.
        QCOMPARE(w->minimumSize() == w->maximumSize(), !frames);
    }
}

void TestPalettes::placed_at_load_data() {
    QTest::addColumn<int>("palette");
    for (int n = 0; n < kPaletteCount; ++n)
        QTest::addRow("%d", n) << n;
}

// Worked example at ten twips to the pixel: the frame starts at (100, 100) and is 600 high, so
// palette 2 goes to x = 100 + 20 = 120 and y = 700 - 150 - 60 = 490.
void TestPalettes::placed_at_load() {
    QFETCH(int, palette);
    Fixture f;
    f.palettes.dispatch_setup(palette);
    // 200 twips right of the frame, 1500 twips above its bottom, 300 twips per palette number.
    QCOMPARE(f.palettes.palette(palette)->pos(), QPoint(120, 100 + 600 - 150 - 30 * palette));
}

// A position is computed when a palette is loaded, not when it is shown. Hiding keeps the window
// and the place the user moved it to, even if the frame has moved since; unloading drops both, so
// the next dispatch_setup computes a new place.
void TestPalettes::loaded_palette_keeps_its_place() {
    Fixture f;
    f.palettes.dispatch_setup(2);
    f.palettes.palette(2)->move(300, 40);
    f.palettes.hide_the_toolbars();
    f.host.frame_window.move(0, 0);
    f.palettes.dispatch_setup(2);
    QCOMPARE(f.palettes.palette(2)->pos(), QPoint(300, 40));
    f.palettes.unload_the_toolbars();
    f.palettes.dispatch_setup(2);
    // Placed from the frame's outer rectangle, border included.
    const QRect outer = f.host.frame_window.frameGeometry();
    QCOMPARE(outer.topLeft(), QPoint(0, 0));
    QCOMPARE(f.palettes.palette(2)->pos(), QPoint(20, outer.height() - 150 - 60));
}

// Columns are in twips. The strip is as wide as its tabs, capped at four fifths of the screen,
// plus 100; the window is that wide but at least 2300. So 40000 on a 19200 screen is cut to 15360
// and gives 15460. With a screen of 9999 the cap is 7999.2, taken as 7999, which gives 8099.
void TestPalettes::size_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("window");
    QTest::newRow("few narrow tabs") << 600 << 19200 << 700 << 2300;
    QTest::newRow("just under the wide width") << 2199 << 19200 << 2299 << 2300;
    QTest::newRow("wide width") << 2200 << 19200 << 2300 << 2300;
    QTest::newRow("wide") << 5000 << 19200 << 5100 << 5100;
    QTest::newRow("at the limit") << 15360 << 19200 << 15460 << 15460;
    QTest::newRow("over the limit") << 40000 << 19200 << 15460 << 15460;
    QTest::newRow("limit rounds") << 9000 << 9999 << 8099 << 8099;
    QTest::newRow("no tabs") << 0 << 19200 << 100 << 2300;
}

void TestPalettes::size() {
    QFETCH(int, tabs);
    QFETCH(int, screen);
    QFETCH(int, strip);
    QFETCH(int, window);
    QCOMPARE(palette_size(tabs, screen), (PaletteSize{strip, 240, window, 240}));
}

void TestPalettes::narrow_and_wide_windows() {
    Fixture f;
    f.palettes.define_tabs(true);  // the Custom palette with its New tab alone
    f.palettes.dispatch_setup(kCustomPalette);
    PaletteWindow* w = f.palettes.palette(kCustomPalette);
    // The single New tab falls under the minimum window width, and 2300 twips are 230 pixels. The
    // height is checked as a lower bound of 240 twips, or 24 pixels.
    QCOMPARE(w->width(), 230);
    QVERIFY(w->height() >= 24);
    QCOMPARE(w->strip()->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(w->strip()->height(), w->height());

    for (int i = 0; i < kUserTabCount; ++i)
        f.host.tabs[i] = {QStringLiteral("A rather long caption for command %1").arg(i), {}, {}};
    // The rebuild reuses the loaded window, so w stays valid and must take on the new width.
    f.palettes.define_tabs(true);
    // Confirms that the captions really exceed the cap of 15360 twips, or 1536 pixels; otherwise
    // the width below would not test the limit.
    QVERIFY(w->strip()->tabs_width() > 1536);
    // Four fifths of the 19200-twip screen, plus 100 twips.
    QCOMPARE(w->width(), 1546);
    QCOMPARE(w->strip()->width(), 1546);
}

void TestPalettes::sized_palette_left_alone_when_minimized() {
    Fixture f;
    f.palettes.dispatch_setup(kResizablePalette);
    PaletteWindow* w = f.palettes.palette(kResizablePalette);
    for (const Qt::WindowState s : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        w->setWindowState(s);
        // An odd size that the palette would not compute for itself, so any resizing by
        // resize_tabstrip shows up. The same call in the normal state must change it, which proves
        // that the earlier calls held back because of the window state.
        w->resize(777, 333);
        f.palettes.resize_tabstrip(kResizablePalette);
        QCOMPARE(w->size(), QSize(777, 333));
    }
    w->setWindowState(Qt::WindowNoState);
    f.palettes.resize_tabstrip(kResizablePalette);
    QVERIFY(w->size() != QSize(777, 333));
}

void TestPalettes::testxy_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("inside");
    QTest::newRow("middle") << 50.0 << 10.0 << true;
    QTest::newRow("top left corner") << 10.0 << 5.0 << true;
    QTest::newRow("bottom right corner") << 110.0 << 25.0 << true;
    QTest::newRow("left of it") << 9.9 << 10.0 << false;
    QTest::newRow("right of it") << 110.1 << 10.0 << false;
    QTest::newRow("above") << 50.0 << 4.9 << false;
    QTest::newRow("below") << 50.0 << 25.1 << false;
}

void TestPalettes::testxy() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, inside);
    // The namespace is needed because the plain name would find this test method first.
    QCOMPARE(kalvane::testxy(x, y, QRectF(10, 5, 100, 20)), inside);
}

void TestPalettes::hide_float_unload() {
    Fixture f;
    f.palettes.dispatch_setup(0);
    f.palettes.dispatch_setup(2);
    f.palettes.hide_the_toolbars();
    QVERIFY(!f.palettes.palette(0)->isVisible());
    QVERIFY(!f.palettes.palette(2)->isVisible());
    const int before = f.host.refocuses;
    f.palettes.float_the_toolbars();
    QVERIFY(f.palettes.palette(0)->isVisible());
    QVERIFY(f.palettes.palette(2)->isVisible());
    // Focus goes back to the editor once for the whole group, not once per window shown.
    QCOMPARE(f.host.refocuses, before + 1);
    // Floating shows what is loaded and does not create the rest.
    for (int n : {1, 3, 4, 5, 6, 7})
        QVERIFY(!f.palettes.palette(n));

    QPointer<PaletteWindow> old = f.palettes.palette(2);
    f.palettes.unload_the_toolbars();
    QVERIFY(!f.palettes.palette(0));
    QVERIFY(!f.palettes.palette(2));
    // The palette pointer is null as soon as the unload returns, but the window itself goes with a
    // deferred delete. No event loop is running here, so the delete has to be delivered by hand
    // before the QPointer clears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    f.palettes.float_the_toolbars();
    QVERIFY(!f.palettes.palette(0));
}

void TestPalettes::closing_a_palette_unloads_it() {
    Fixture f;
    f.palettes.dispatch_setup(4);
    const int before = f.host.refocuses;
    // Closing by hand must end in the same state as an unload: the pointer is null, so the next
    // dispatch_setup creates a new window instead of reusing a closed one.
    QVERIFY(f.palettes.palette(4)->close());
    QVERIFY(!f.palettes.palette(4));
    QCOMPARE(f.host.refocuses, before + 1);
    f.palettes.dispatch_setup(4);
    QVERIFY(f.palettes.palette(4)->isVisible());
}

// float_a_toolbar takes any window, not just palettes. With true the host is not asked to refocus,
// and with false it is asked once. The dialog is declared after the fixture, so it is destroyed
// first and leaves its parent before the frame goes.
void TestPalettes::float_a_toolbar_on_other_window() {
    Fixture f;
    QDialog dialog(&f.host.frame_window);
    const int before = f.host.refocuses;
    f.palettes.float_a_toolbar(&dialog, true);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f.host.refocuses, before);
    f.palettes.float_a_toolbar(&dialog, false);
    QCOMPARE(f.host.refocuses, before + 1);
}

void TestPalettes::define_tabs_from_defined_records() {
    Fixture f;
    f.host.tabs[0] = {QStringLiteral("A"), QStringLiteral("tip A"), QStringLiteral("<a>|</a>")};
    // A record without a caption counts as undefined even if its other fields are filled, so it
    // gets neither a tab nor a place in the count.
    f.host.tabs[3] = {QString(), QStringLiteral("no caption"), QStringLiteral("<x>")};
    f.host.tabs[5] = {QStringLiteral("B"), QString(), QStringLiteral("!Foo")};
    // With false the records are counted but the palette is not loaded; with true it is loaded as
    // well, though left hidden.
    f.palettes.define_tabs(false);
    QCOMPARE(f.palettes.usertab_count(), 2);
    QVERIFY(!f.palettes.palette(kCustomPalette));

    f.palettes.define_tabs(true);
    PaletteWindow* w = f.palettes.palette(kCustomPalette);
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("TbxUser"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Custom"));
    QStringList captions, tags, tips;
    for (int i = 0; i < w->strip()->count(); ++i) {
        captions << w->strip()->tabText(i);
        tags << w->strip()->tab_tag(i);
        tips << w->strip()->tabToolTip(i);
    }
    // Defined records are packed behind New without gaps: record 0 becomes tab 1 and record 5
    // becomes tab 2, so a tab's index does not tell its record's number.
    QCOMPARE(captions, (QStringList{"New", "A", "B"}));
    QCOMPARE(tags, (QStringList{"!NewTabDef", "<a>|</a>", "!Foo"}));
    QCOMPARE(tips, (QStringList{"Add or Change Commands", "tip A", ""}));
    QCOMPARE(f.palettes.usertab_count(), 2);

    // Clearing a caption removes the record, and B moves up from tab 2 to tab 1.
    f.host.tabs[0].caption.clear();
    f.palettes.define_tabs(true);
    QCOMPARE(w->strip()->tabText(1), QStringLiteral("B"));
    QCOMPARE(f.palettes.usertab_count(), 1);
    // Loaded by the rebuild, it comes up with the others.
    f.palettes.float_the_toolbars();
    QVERIFY(w->isVisible());
}

void TestPalettes::custom_palette_runs_user_commands() {
    Fixture f;
    int foo = 0;
    f.engine.register_command(QStringLiteral("!Foo"), [&] { ++foo; });
    // The backtick in the template stands for a line break, which is why the expected text ends in
    // a newline.
    f.host.tabs[2] = {QStringLiteral("Em"), QString(), QStringLiteral("<Em>|</Em>`")};
    f.host.tabs[7] = {QStringLiteral("Foo"), QString(), QStringLiteral("!Foo")};
    f.palettes.define_tabs(false);
    f.palettes.dispatch_setup(kCustomPalette);
    click_tab(f.strip(kCustomPalette), 1);
    QCOMPARE(f.text(), QStringLiteral("<Em></Em>\n"));
    click_tab(f.strip(kCustomPalette), 2);
    QCOMPARE(foo, 1);
    QCOMPARE(f.text(), QStringLiteral("<Em></Em>\n"));
}

void TestPalettes::custom_palette_with_every_record() {
    Fixture f;
    for (int i = 0; i < kUserTabCount; ++i)
        f.host.tabs[i] = {QStringLiteral("c%1").arg(i), {}, QStringLiteral("<%1>").arg(i)};
    f.palettes.define_tabs(true);
    TabStrip* s = f.strip(kCustomPalette);
    QCOMPARE(s->count(), 1 + kUserTabCount);
    QCOMPARE(s->tabText(0), QStringLiteral("New"));
    // New takes index 0, so with no gaps record 31 sits at tab 32.
    QCOMPARE(s->tab_tag(32), QStringLiteral("<31>"));
    QCOMPARE(f.palettes.usertab_count(), kUserTabCount);
}

void TestPalettes::new_tab_opens_editor() {
    Fixture f;
    f.palettes.dispatch_setup(0);
    f.palettes.dispatch_setup(kCustomPalette);
    click_tab(f.strip(kCustomPalette), 0);
    QVERIFY(f.palettes.tab_dialog());
    QVERIFY(f.palettes.tab_dialog()->isVisible());
    // Opening the editor hides the palettes but keeps them loaded, so their pointers can still be
    // used here.
    QVERIFY(!f.palettes.palette(0)->isVisible());
    QVERIFY(!f.palettes.palette(kCustomPalette)->isVisible());
    QCOMPARE(f.text(), QString());
}

void TestPalettes::custom_tab_with_nothing_defined_opens_editor() {
    Fixture f;
    // The strip is a child of the frame but lives on the stack. Declared after the fixture, it is
    // destroyed first and detaches itself, so the frame does not try to delete it.
    TabStrip1 bottom(f.palettes, &f.host.frame_window);
    lay_out(bottom);
    click_tab(&bottom, 7);
    PaletteWindow* w = f.palettes.palette(kCustomPalette);
    QVERIFY(w);
    // Custom gets loaded with its New tab, but with no commands to offer it stays hidden and the
    // editor opens in its place.
    QVERIFY(!w->isVisible());
    QCOMPARE(w->strip()->count(), 1);
    QVERIFY(f.palettes.tab_dialog());
    QVERIFY(f.palettes.tab_dialog()->isVisible());
}

void TestPalettes::tags_menu_with_custom_tab_selected_opens_editor() {
    Fixture f;
    TabStrip1 bottom(f.palettes, &f.host.frame_window);
    lay_out(bottom);
    bottom.setCurrentIndex(7);
    // Selecting tab 7 in code opens nothing by itself. The menu call loads palette 1 and then also
    // opens the editor, because the outcome depends on the tab selected in the bottom strip as
    // well as on the menu entry.
    f.palettes.show_palette(kTagsMenu[1].palette);
    QVERIFY(f.palettes.palette(1));
    QVERIFY(f.palettes.tab_dialog());
    QVERIFY(f.palettes.tab_dialog()->isVisible());

    // With another tab selected below, the menu only opens its palette.
    Fixture g;
    TabStrip1 other(g.palettes, &g.host.frame_window);
    lay_out(other);
    other.setCurrentIndex(2);
    // Menu positions are not palette numbers: entry 6 leads to Custom, which is tab 7 on the
    // strip. Custom is shown here even though no commands are defined.
    g.palettes.show_palette(kTagsMenu[6].palette);
    QVERIFY(g.palettes.palette(kCustomPalette)->isVisible());
    QVERIFY(!g.palettes.tab_dialog());
}

void TestPalettes::custom_tab_with_commands_defined_shows_palette() {
    Fixture f;
    f.host.tabs[4] = {QStringLiteral("Mine"), {}, QStringLiteral("<mine>")};
    // Counts the record before the click. The same click with no record defined opens the editor
    // instead of the palette.
    f.palettes.define_tabs(false);
    TabStrip1 bottom(f.palettes, &f.host.frame_window);
    lay_out(bottom);
    click_tab(&bottom, 7);
    QVERIFY(f.palettes.palette(kCustomPalette)->isVisible());
    QCOMPARE(f.strip(kCustomPalette)->tabText(1), QStringLiteral("Mine"));
    QVERIFY(!f.palettes.tab_dialog());
}

void TestPalettes::tabstrip1_opens_palettes() {
    Fixture f;
    TabStrip1 bottom(f.palettes, &f.host.frame_window);
    lay_out(bottom);
    QCOMPARE(bottom.objectName(), QStringLiteral("TabStrip1"));
    // The strip's tab index is the palette number, so captions and tool tips must follow the order
    // of palette_info.
    for (int n = 0; n < kPaletteCount; ++n) {
        QCOMPARE(bottom.tabText(n), str(palette_info(n).strip_caption));
        QCOMPARE(bottom.tabToolTip(n), str(palette_info(n).strip_tooltip));
    }
    QCOMPARE(bottom.tabText(6), QStringLiteral("Frames/Java"));

    click_tab(&bottom, 3);
    QVERIFY(f.palettes.palette(3)->isVisible());
    // The arrows move the selection from 3 to 5 without loading anything; Return then opens the
    // selected palette.
    QTest::keyClick(&bottom, Qt::Key_Right);
    QTest::keyClick(&bottom, Qt::Key_Right);
    QVERIFY(!f.palettes.palette(5));
    QTest::keyClick(&bottom, Qt::Key_Return);
    QVERIFY(f.palettes.palette(5)->isVisible());
    QTest::mousePress(&bottom, Qt::LeftButton, {}, bottom.tabRect(1).center());
    QTest::mouseRelease(&bottom, Qt::LeftButton, {}, QPoint(-10, -10));
    QVERIFY(!f.palettes.palette(1));
    // Palettes 3 and 5 are the two that were opened. Number 4 was passed over with the arrow keys
    // and must not have been loaded.
    for (int n : {0, 1, 2, 4, 6, 7})
        QVERIFY(!f.palettes.palette(n));
}

void TestPalettes::import_defs_rebuilds_custom_palette() {
    Fixture f;
    // The first line is a heading and yields no record. The next holds caption, string and tool
    // tip separated by tabs, with lines ending in CR LF.
    f.host.fs.files.insert(QStringLiteral("/defs.txt"), "H\r\nNew one\t<n>|</n>\tnew tip\r\n");
    f.host.desk.answer_open(QStringLiteral("/defs.txt"));
    f.palettes.import_defs();
    QCOMPARE(f.host.tabs[0].caption, QStringLiteral("New one"));
    QCOMPARE(f.strip(kCustomPalette)->tabText(1), QStringLiteral("New one"));
    QCOMPARE(f.palettes.usertab_count(), 1);
    // A cancelled import still rebuilds the palette.
    f.host.tabs[1].caption = QStringLiteral("Second");
    f.host.desk.answer_open(std::nullopt);
    f.palettes.import_defs();
    QCOMPARE(f.strip(kCustomPalette)->tabText(2), QStringLiteral("Second"));
    f.host.desk.verify_all_used();
}

QTEST_MAIN(TestPalettes)
#include "test_palettes.moc"
