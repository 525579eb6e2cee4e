/*
 * Checks FontDialog directly through its controls, then through QtDesktop::choose_font, which runs
 * it modally. A fixed preset goes in, controls are edited, and the resulting FontChoice is
 * compared with the preset plus those edits. As choose_font blocks until the dialog closes, the
 * answer has to be queued with on_dialog before the call.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "platform/font_dialog.h"
#include "platform/qt_desktop.h"

using namespace kalvane;

namespace {

// Underline and strikethrough are on although the dialog has no boxes for them, so losing either
// on the way through shows up. Bold and italic differ, so mixing them up shows too.
FontChoice preset() {
    FontChoice f;
    f.name = QStringLiteral("Courier New");
    f.size = 10;
    f.bold = false;
    f.italic = true;
    f.underline = true;
    f.strikethrough = true;
    return f;
}

// Runs then on the font dialog once it is up.
void on_dialog(std::function<void(FontDialog*)> then) {
    // A zero timer fires on the next pass of the event loop, which here is the dialog's own. Until
    // a visible FontDialog is the active modal widget, the function queues itself again. The copy
    // of then outlives the caller's temporary.
    QTimer::singleShot(0, [then] {
        auto* d = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
        if (d == nullptr || !d->isVisible()) {
            on_dialog(then);
            return;
        }
        then(d);
    });
}

}  // namespace

class TestFontDialog : public QObject {
    Q_OBJECT
  private slots:
    void preset_and_controls() {
        FontDialog d(preset());
        QCOMPARE(d.windowTitle(), QStringLiteral("Font"));
        QCOMPARE(d.accessibleName(), QStringLiteral("Font"));
        QCOMPARE(d.face()->currentText(), QStringLiteral("Courier New"));
        QCOMPARE(d.size()->currentText(), QStringLiteral("10"));
        QVERIFY(!d.bold()->isChecked());
        QVERIFY(d.italic()->isChecked());
        // Only the effects that take effect can be ticked.
        QStringList boxes;
        // Sorted names make the check independent of child order, and an extra check box would
        // fail it.
        for (QCheckBox* b : d.findChildren<QCheckBox*>())
            boxes << b->objectName();
        boxes.sort();
        QCOMPARE(boxes, (QStringList{"FontBold", "FontItalic"}));
        QVERIFY(d.findChildren<QFontDialog*>().isEmpty());
        // Limited to named direct children, so the inner parts of a combo box are not asked for an
        // accessible name.
        for (QWidget* w : d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->objectName().isEmpty() && !w->isWindow())
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        QVERIFY(d.findChild<QPushButton*>("OK"));
        QVERIFY(d.findChild<QPushButton*>("Cancel"));
        // Unchanged, it gives back what it was preset to.
        QCOMPARE(d.choice(), preset());
    }

    void choice_keeps_underline_and_strike_through_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("chosen_size");
        QTest::newRow("listed size") << "14" << 14.0;
        QTest::newRow("typed fraction") << "10.5" << 10.5;
        // The last three rows expect 10, the preset's size: text that is no number, zero and 5000
        // are all turned down, while 10.5 is kept unrounded.
        QTest::newRow("not a number keeps the preset") << "big" << 10.0;
        QTest::newRow("zero keeps the preset") << "0" << 10.0;
        QTest::newRow("beyond the largest keeps the preset") << "5000" << 10.0;
    }
    void choice_keeps_underline_and_strike_through() {
        QFETCH(QString, size);
        QFETCH(double, chosen_size);
        FontDialog d(preset());
        // Typed, not picked from the list: the name must come back as written.
        d.face()->setEditText(QStringLiteral("Mono Face"));
        d.size()->setEditText(size);
        d.bold()->setChecked(true);
        d.italic()->setChecked(false);
        const FontChoice c = d.choice();
        QCOMPARE(c.name, QStringLiteral("Mono Face"));
        QCOMPARE(c.size, chosen_size);
        QVERIFY(c.bold);
        QVERIFY(!c.italic);
        // No control changes these two, so they can only come from the preset.
        QVERIFY(c.underline);
        QVERIFY(c.strikethrough);
    }

    // The real desktop shows this dialog: OK gives its choice, Cancel nothing.
    void desktop_shows_the_dialog() {
        QtDesktop desktop;
        on_dialog([](FontDialog* d) {
            d->bold()->setChecked(true);
            d->size()->setEditText(QStringLiteral("12"));
            d->findChild<QPushButton*>("OK")->click();
        });
        const std::optional<FontChoice> chosen = desktop.choose_font(preset());
        QVERIFY(chosen.has_value());
        // Starting from the preset also proves that name, italic and the two hidden effects come
        // through unchanged.
        FontChoice expected = preset();
        expected.bold = true;
        expected.size = 12;
        QCOMPARE(*chosen, expected);

        on_dialog([](FontDialog* d) {
            // An edit made before Cancel must not turn into a result.
            d->bold()->setChecked(true);
            d->findChild<QPushButton*>("Cancel")->click();
        });
        QVERIFY(!desktop.choose_font(preset()).has_value());
    }
};

QTEST_MAIN(TestFontDialog)
#include "test_font_dialog.moc"
