/*
 * Checks how filter strings of the form "label|patterns" become name filters for Qt's file dialog,
 * first as plain text and then in a real dialog. The real dialog is modal, so a timer queued
 * beforehand drives it from inside its own event loop, collects the names it lists and closes it.
 * The results are compared only after open_file has returned.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/qt_desktop.h"

using namespace kalvane;

namespace {

// The names the dialog's file list shows now.
QStringList shown_names(QFileDialog* dialog) {
    // Qt's own dialog gives its inner list this object name; a native dialog would have no such
    // child.
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // A marker instead of an empty list lets the failed comparison tell a missing view from an
    // empty folder.
    if (view == nullptr || view->model() == nullptr)
        return {QStringLiteral("<no list>")};
    QStringList names;
    // The model covers more of the file system than the view shows; the root index is the folder
    // on display.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    // Sorted, so that the dialog's own order of folders and files does not matter.
    names.sort();
    return names;
}

// Waits until the list shows expected (or a few seconds pass) and returns what it shows.
QStringList wait_for(QFileDialog* dialog, const QStringList& expected) {
    QStringList names;
    // At most 200 rounds of 20 ms, about 4 seconds. The dialog's model fills in the background,
    // and qWait keeps events running so that its results arrive.
    for (int i = 0; i < 200; ++i) {
        names = shown_names(dialog);
        if (names == expected)
            break;
        QTest::qWait(20);
    }
    return names;
}

void make_file(const QString& path, bool executable) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    QVERIFY(f.setPermissions(p));
}

}  // namespace

class TestFileDialogFilters : public QObject {
    Q_OBJECT
  private slots:
    void name_filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("executables");
        // A lone *.exe becomes * and its position, 0, is reported, so the dialog can test the run
        // permission instead of the name. *.* also becomes *, to take in names without a dot.
        QTest::newRow("browser programs")
            << "Executable Files|*.exe|All Files|*.*"
            << QStringList{"Executable Files (*)", "All Files (*)"} << 0;
        // No entry is a lone *.exe, so the reported index is -1.
        QTest::newRow("documents")
            << "HTML Files|*.html;*.htm|CGI Script Files|*.cgi|Text Files|*.txt|All Files|*.*"
            << QStringList{"HTML Files (*.html *.htm)", "CGI Script Files (*.cgi)",
                           "Text Files (*.txt)", "All Files (*)"}
            << -1;
        QTest::newRow("exe among other patterns stays a pattern")
            << "Programs|*.exe;*.com" << QStringList{"Programs (*.exe *.com)"} << -1;
    }
    void name_filters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QFETCH(int, executables);
        // -2 is no valid result, so a call that leaves index unset is noticed.
        int index = -2;
        QCOMPARE(dialog_name_filters(filter, &index), shown);
        QCOMPARE(index, executables);
    }

    // "Executable Files" shows the files that may be run; "All Files" every file, with or
    // without an extension.
    void executable_files_in_the_real_dialog() {
        QTemporaryDir dir;
        make_file(dir.filePath("browser"), true);
        make_file(dir.filePath("notes"), false);
        make_file(dir.filePath("page.htm"), false);
        // Folders must stay listed under both filters, or the user could not move into them.
        QVERIFY(QDir(dir.path()).mkdir("sub"));

        QStringList executables;
        QStringList everything;
        // Queued before open_file, which blocks until the dialog closes; the timer fires once the
        // dialog's event loop is running.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                executables = {"<no dialog>"};
                QApplication::activeModalWidget()->close();
                return;
            }
            executables = wait_for(dialog, {"browser", "sub"});
            // As the user picks the second entry of the file type list.
            if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                QTest::keyClick(combo, Qt::Key_Down);
            everything = wait_for(dialog, {"browser", "notes", "page.htm", "sub"});
            // Ends the modal loop, which makes open_file return an empty optional below.
            dialog->reject();
        });
        QtDesktop desktop;
        FileRequest r;
        r.title = "Select Browser 1";
        r.filter = "Executable Files|*.exe|All Files|*.*";
        r.start_folder = dir.path();
        QCOMPARE(desktop.open_file(r), std::optional<QString>());
        // Compared out here because a failing check inside the lambda would leave it before
        // reject() and the dialog would stay open.
        QCOMPARE(executables, (QStringList{"browser", "sub"}));
        QCOMPARE(everything, (QStringList{"browser", "notes", "page.htm", "sub"}));
    }
};

QTEST_MAIN(TestFileDialogFilters)
#include "test_file_dialog_filters.moc"
