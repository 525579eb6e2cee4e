/*
 * Runs QtDesktop's message boxes, list dialog, help window and date and time texts under a real
 * QApplication. A call that shows a modal box blocks, so a test first queues a zero-delay timer
 * whose callback runs inside the box's own event loop, finds the active modal widget, notes what
 * it shows and answers it. If nothing is visible yet, the callback queues itself again. The answer
 * comes back as the return value of the blocked call and is compared with the expected one. Slots
 * ending in _data fill the rows for the slot of the same name, which Qt Test runs once per row.
 */
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "platform/date_time_text.h"
#include "platform/help_window.h"
#include "platform/qt_desktop.h"

using namespace kalvane;

// Test columns hold their values in QVariant, which needs these types declared; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(kalvane::Buttons)
Q_DECLARE_METATYPE(kalvane::Icon)

namespace {

// Clicks the button of the open message box whose text is caption (Escape when caption is
// empty), once the box is up; records what the box showed. then runs just before the click.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Captions without the mnemonic ampersand, in sorted order.
    QStringList buttons;
};

// Must be called before the call that opens the box, since that one does not return until the box
// is closed. seen is written from the timer, so it has to outlive the box.
void answer_box_later(const QString& caption, BoxSeen* seen, std::function<void()> then = nullptr) {
    // caption and then are copied, because the caller's arguments may be gone when the timer
    // fires.
    QTimer::singleShot(0, [caption, seen, then] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal widget, one of another type, or a box not shown yet: try again on a later turn
        // of the event loop.
        if (box == nullptr || !box->isVisible()) {
            answer_box_later(caption, seen, then);
            return;
        }
        if (then)
            then();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons.clear();
        for (QAbstractButton* b : box->buttons())
            seen->buttons << b->text().remove(QLatin1Char('&'));
        // Platforms order their buttons differently; sorting lets one expected list, such as
        // Cancel, No, Yes, fit them all.
        seen->buttons.sort();
        if (caption.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == caption) {
                b->click();
                return;
            }
        }
        // No button has this caption. Closing the box lets the waiting call return, so that the
        // comparisons after it run and the test does not hang.
        box->reject();
    });
}

}  // namespace

class TestQtDesktop : public QObject {
    Q_OBJECT
  private slots:
    void list_dialog_data();
    void list_dialog();
    void name_filters_data();
    void name_filters();
    void message_box_data();
    void message_box();
    void help_button_shows_topic_and_asks_again();
    void box_belongs_to_the_frame_dialog_in_front();
    void help_window_does_not_outlive_the_frame();
    void time_text_data();
    void time_text();
    void real_desktop_writes_seconds();
};

// Descriptions and pattern lists alternate between the bars, and the semicolons between patterns
// become blanks. "*.*" turns into "*", which also takes names without a dot.
void TestQtDesktop::name_filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("document filter")
        << "HTML Files|*.html;*.htm|CGI Script Files|*.cgi|Text Files|*.txt|All Files|*.*"
        << QStringList{"HTML Files (*.html *.htm)", "CGI Script Files (*.cgi)",
                       "Text Files (*.txt)", "All Files (*)"};
    QTest::newRow("one entry") << "Pictures|*.gif;*.jpg;*.png"
                               << QStringList{"Pictures (*.gif *.jpg *.png)"};
    QTest::newRow("blanks around patterns")
        << "Pages| *.htm ; *.html" << QStringList{"Pages (*.htm *.html)"};
    // Without a bar there are no patterns, so the description yields no entry at all, not one with
    // empty parentheses.
    QTest::newRow("description without patterns") << "Odd" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestQtDesktop::name_filters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(qt_name_filters(filter), qt);
}

// An empty click stands for Escape. Answers and Qt's icons are stored as int, so they need no
// further type declarations.
void TestQtDesktop::message_box_data() {
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("qt_icon");
    QTest::addColumn<QString>("shown_title");
    QTest::addColumn<QStringList>("shown_buttons");

    const QStringList ync{"Cancel", "No", "Yes"};
    QTest::newRow("ok") << Buttons::Ok << Icon::Information << "File Error"
                        << "OK" << int(kOk) << int(QMessageBox::Information) << "File Error"
                        << QStringList{"OK"};
    // With a single button Escape counts as pressing it: the answer is kOk, not kCancel.
    QTest::newRow("ok by escape") << Buttons::Ok << Icon::Stop << "Preview Error"
                                  << "" << int(kOk) << int(QMessageBox::Critical) << "Preview Error"
                                  << QStringList{"OK"};
    // The one row where shown_title differs from title: an empty title is replaced by the
    // program's name.
    QTest::newRow("no title shows the program's")
        << Buttons::OkCancel << Icon::Exclamation << ""
        << "Cancel" << int(kCancel) << int(QMessageBox::Warning) << "Kalvane"
        << QStringList{"Cancel", "OK"};
    QTest::newRow("ok of ok cancel")
        << Buttons::OkCancel << Icon::None << "T"
        << "OK" << int(kOk) << int(QMessageBox::NoIcon) << "T" << QStringList{"Cancel", "OK"};
    QTest::newRow("yes") << Buttons::YesNo << Icon::Question << "Save File"
                         << "Yes" << int(kYes) << int(QMessageBox::Question) << "Save File"
                         << QStringList{"No", "Yes"};
    QTest::newRow("no") << Buttons::YesNo << Icon::Question << "Save File"
                        << "No" << int(kNo) << int(QMessageBox::Question) << "Save File"
                        << QStringList{"No", "Yes"};
    // Without a Cancel button Escape means No. Where there is one, as in "escape of three", it
    // means Cancel.
    QTest::newRow("escape of yes no")
        << Buttons::YesNo << Icon::Question << "Q"
        << "" << int(kNo) << int(QMessageBox::Question) << "Q" << QStringList{"No", "Yes"};
    QTest::newRow("cancel of three")
        << Buttons::YesNoCancel << Icon::Question << "Q"
        << "Cancel" << int(kCancel) << int(QMessageBox::Question) << "Q" << ync;
    QTest::newRow("no of three") << Buttons::YesNoCancel << Icon::Question << "Q"
                                 << "No" << int(kNo) << int(QMessageBox::Question) << "Q" << ync;
    QTest::newRow("escape of three")
        << Buttons::YesNoCancel << Icon::Question << "Q"
        << "" << int(kCancel) << int(QMessageBox::Question) << "Q" << ync;
    // Save has no answer of its own; it is reported as kOk.
    QTest::newRow("save of save cancel") << Buttons::SaveCancel << Icon::Exclamation << "Kalvane"
                                         << "Save" << int(kOk) << int(QMessageBox::Warning)
                                         << "Kalvane" << QStringList{"Cancel", "Save"};
    QTest::newRow("escape of save cancel") << Buttons::SaveCancel << Icon::Exclamation << "Kalvane"
                                           << "" << int(kCancel) << int(QMessageBox::Warning)
                                           << "Kalvane" << QStringList{"Cancel", "Save"};
}

void TestQtDesktop::message_box() {
    QFETCH(Buttons, buttons);
    QFETCH(Icon, icon);
    QFETCH(QString, title);
    QFETCH(QString, click);
    QFETCH(int, answer);
    QFETCH(int, qt_icon);
    QFETCH(QString, shown_title);
    QFETCH(QStringList, shown_buttons);

    QtDesktop desktop;
    Message m;
    m.text = "File a.htm exists. OK to overwrite?";
    m.title = title;
    m.icon = icon;
    m.buttons = buttons;
    BoxSeen seen;
    answer_box_later(click, &seen);
    QCOMPARE(desktop.message(m), answer);
    QCOMPARE(seen.text, m.text);
    QCOMPARE(seen.title, shown_title);
    QCOMPARE(int(seen.icon), qt_icon);
    QCOMPARE(seen.buttons, shown_buttons);
}

// Help is not an answer: message() opens the topic, puts the same question again and returns only
// after Yes is clicked in the second box.
void TestQtDesktop::help_button_shows_topic_and_asks_again() {
    QtDesktop desktop;
    Message m;
    m.text = "Do you want to save your file now?";
    m.title = "Kalvane";
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNo;
    // The topic is what adds the Help button; the boxes in message_box() set none and show none.
    m.help_topic = 143;

    BoxSeen first;
    BoxSeen second;
    // After Help the same question comes back; answer it.
    answer_box_later("Help", &first, [&] { answer_box_later("Yes", &second); });
    QCOMPARE(desktop.message(m), int(kYes));
    QCOMPARE(first.buttons, (QStringList{"Help", "No", "Yes"}));
    QCOMPARE(second.text, m.text);

    // message() does not hand out the help window, so it is looked up by type among the top-level
    // widgets.
    HelpWindow* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* h = qobject_cast<HelpWindow*>(w))
            help = h;
    }
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    // The page path is a resource path, which as a URL has "qrc" in front. Comparing it shows that
    // topic 143 was opened and not just some page.
    QCOMPARE(help->source().toString(), "qrc" + help_page_path(143));
}

void TestQtDesktop::box_belongs_to_the_frame_dialog_in_front() {
    QWidget frame;
    frame.show();
    QDialog dialog(&frame);
    dialog.show();
    QWidget stranger;
    stranger.show();
    QtDesktop desktop;
    desktop.set_dialog_parent(&frame);
    // Activates the given window, shows a box and returns the box's parent. poll and owner are
    // locals captured by reference; they are still alive when the timer fires, because message()
    // blocks until poll accepts the box.
    const auto owner_of_box = [&](QWidget* active) {
        QApplication::setActiveWindow(active);
        QWidget* owner = nullptr;
        std::function<void()> poll = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                QTimer::singleShot(0, poll);
                return;
            }
            owner = box->parentWidget();
            box->accept();
        };
        QTimer::singleShot(0, poll);
        desktop.message(Message{"Rows, columns and options can be at most 32767.", "Create Table",
                                Icon::Exclamation, Buttons::Ok});
        return owner;
    };
    // A dialog of the frame that is in front owns the box, so it is stacked above it.
    QCOMPARE(owner_of_box(&dialog), &dialog);
    QCOMPARE(owner_of_box(&frame), &frame);
    // The stranger is active but does not belong to the frame, so the box falls back to the frame
    // itself.
    QCOMPARE(owner_of_box(&stranger), &frame);
}

// Closing the frame while help is open ends the program: help must not count as a window
// that keeps the run going.
void TestQtDesktop::help_window_does_not_outlive_the_frame() {
    QtDesktop desktop;
    QWidget frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Queued so that it runs inside exec() below. If the frame were closed before the loop starts,
    // the quit that follows would find no loop to end.
    QTimer::singleShot(0, &frame, [&] {
        desktop.show_help(-1);
        frame.close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 1 tells this ending from the normal one, which gives 0.
    connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
    guard.start(5000);
    // The run ends once the frame is closed; the guard ends it otherwise.
    QCOMPARE(QApplication::exec(), 0);
}

// format is what format_with_seconds() should make of the locale's short format; text is 10:16:07
// written with it.
void TestQtDesktop::time_text_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US") << "en_US"
                           << "h:mm:ss AP"
                           << "10:16:07 AM";
    QTest::newRow("de_DE") << "de_DE"
                           << "HH:mm:ss"
                           << "10:16:07";
    // The seconds repeat the separator found between hours and minutes: a dot gives H.mm.ss, not
    // H.mm:ss.
    QTest::newRow("dot between hours and minutes") << "fi_FI"
                                                   << "H.mm.ss"
                                                   << "10.16.07";
    // Here AP comes before the hours, so the seconds end the text and are not followed by a day
    // period.
    QTest::newRow("day period first")
        << "ko_KR"
        << "AP h:mm:ss" << QString::fromUtf8("\xec\x98\xa4\xec\xa0\x84 10:16:07");
    // Quoted letters are not a separator to repeat, so the seconds follow a colon.
    QTest::newRow("quoted letters between hours and minutes") << "fr_CA"
                                                              << "HH 'h' mm:ss"
                                                              << "10 h 16:07";
    // A format that has seconds comes back unchanged, without a second pair.
    QTest::newRow("seconds already shown") << "C"
                                           << "HH:mm:ss"
                                           << "10:16:07";
}

void TestQtDesktop::time_text() {
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFETCH(QString, text);
    const QLocale l(locale);
    QCOMPARE(format_with_seconds(l.timeFormat(QLocale::ShortFormat)), format);
    QCOMPARE(short_time_text(l, QTime(10, 16, 7)), text);
}

// main() runs this program in the en_US locale: the real desktop writes the short time with
// seconds, never the long form's time zone.
void TestQtDesktop::real_desktop_writes_seconds() {
    QtDesktop desktop;
    const QDateTime t(QDate(1997, 3, 5), QTime(10, 16, 7));
    QCOMPARE(desktop.short_time(t), QStringLiteral("10:16:07 AM"));
    QCOMPARE(desktop.short_date(t), QStringLiteral("3/5/97"));
    // Seconds are written even when they are zero, and 22 hours become 10 PM.
    QCOMPARE(desktop.short_time(QDateTime(QDate(1997, 3, 5), QTime(22, 5, 0))),
             QStringLiteral("10:05:00 PM"));
}

void TestQtDesktop::list_dialog_data() {
    QTest::addColumn<QString>("press");  // a button's caption, "close" for the close box
    QTest::addColumn<int>("answer");
    // A button answers with its index in the question's button list; the close box and Escape both
    // answer -1.
    QTest::newRow("first button") << "Recover" << 0;
    QTest::newRow("second button") << "Discard" << 1;
    QTest::newRow("close box") << "close" << -1;
    QTest::newRow("escape") << "escape" << -1;
}

void TestQtDesktop::list_dialog() {
    QFETCH(QString, press);
    QFETCH(int, answer);
    QtDesktop desktop;
    ListQuestion q{QStringLiteral("Recover Documents"),
                   QStringLiteral("Recover them?"),
                   {QStringLiteral("/a.htm"), QStringLiteral("document2")},
                   {QStringLiteral("&Recover"), QStringLiteral("&Discard")},
                   QStringLiteral("RecoveryDialog")};
    QStringList items;
    QString accessible;
    std::function<void()> act;
    // Requeues itself by reference until the dialog is up. The locals it uses stay alive, since
    // choose_from_list() blocks until the dialog is closed.
    act = [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) {
            QTimer::singleShot(0, act);
            return;
        }
        accessible = w->objectName() + "|" + w->accessibleName() + "|" + w->windowTitle();
        auto* list = w->findChild<QListWidget*>(QStringLiteral("List1"));
        // If the list is not found, items stays empty and the comparison below fails instead of a
        // null pointer being followed.
        for (int i = 0; list && i < list->count(); ++i)
            items << list->item(i)->text();
        // Buttons are found by object name, which is the caption without its ampersand: "&Recover"
        // is found as "Recover".
        if (press == "close")
            w->close();
        else if (press == "escape")
            QTest::keyClick(w, Qt::Key_Escape);
        else if (auto* b = w->findChild<QPushButton*>(press))
            b->click();
    };
    QTimer::singleShot(0, act);
    QCOMPARE(desktop.choose_from_list(q), answer);
    QCOMPARE(accessible, QStringLiteral("RecoveryDialog|Recover Documents|Recover Documents"));
    QCOMPARE(items, q.items);
}

// Stands in place of QTEST_MAIN because the locale has to be in the environment before
// QApplication is created.
int main(int argc, char** argv) {
    // The system locale the date and time tests expect; read when first used.
    qputenv("LC_ALL", "en_US.UTF-8");
    QApplication app(argc, argv);
    TestQtDesktop test;
    // QTEST_MAIN would bring this along; it lets Qt Test find data files next to the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_qt_desktop.moc"
