/*
 * Drives the real main window for tests, with files kept in a temporary folder. start() must come
 * before action(), trigger(), current() and caption(), which go through main_ unchecked; after
 * shut_down() returns true they need another start(). Bad setup, such as an unwritable file or an
 * unknown action name, ends the run through qFatal.
 */
#include "main_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence this global function called from
// the constructor.
static void init_resources() {
    Q_INIT_RESOURCE(kalvane);
}

namespace kalvane {

MainFixture::MainFixture() {
    init_resources();
    // Recovery files and backup copies stay inside the test's own folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
}

MainFixture::~MainFixture() {
    if (main_) {
        // Leave no question behind: the test is over.
        for (Child* c : main_->documents()) {
            c->document().set_datachanged(false);
        }
        main_->close();
    }
}

Main& MainFixture::start(const QStringList& args) {
    main_ = std::make_unique<Main>(Services{desktop, fs, store});
    main_->startup(args);
    main_->show();
    main_->activateWindow();
    QApplication::setActiveWindow(main_.get());
    // Runs the event loop briefly so that pending show and activation events can be handled before
    // the test goes on.
    QTest::qWait(1);
    return *main_;
}

bool MainFixture::shut_down() {
    const bool closed = main_->close();
    // A refused close keeps the frame alive, so the test can go on using it.
    if (closed) {
        main_.reset();
    }
    return closed;
}

QString MainFixture::path(const QString& name) const {
    return dir.filePath(name);
}

void MainFixture::write(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture file");
    }
}

QByteArray MainFixture::read(const QString& name) const {
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reads the same as an empty one.
        return QByteArray();
    }
    return f.readAll();
}

QAction* MainFixture::action(const QString& name) const {
    QAction* a = main_->action(name);
    if (!a) {
        qFatal("no action named %s", qPrintable(name));
    }
    return a;
}

void MainFixture::trigger(const QString& name) const {
    action(name)->trigger();
}

Child* MainFixture::current() const {
    return main_->current_form();
}

QString MainFixture::caption() const {
    return current() ? current()->windowTitle() : QString();
}

}  // namespace kalvane
