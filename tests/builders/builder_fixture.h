#pragma once
// Helpers of the builder tests: a fake frame with one document holding a text, and answers to
// the modal question and the popup menu, given from inside their own event loops.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "builders/autocopy_dialog.h"
#include "builders/builders.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "fake_builder_host.h"

namespace kalvane {

// Polls until a window of type W is in front, then runs act on it once.
template <class W>
class WhenShown {
  public:
    explicit WhenShown(std::function<void(W*)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            W* w = find();
            if (!w || !w->isVisible())
                return;
            timer_.stop();
            ++times;
            act_(w);
        });
        timer_.start();
    }
    // Answers the next one as well.
    void again() { timer_.start(); }
    int times = 0;

  private:
    static W* find() {
        if constexpr (std::is_base_of_v<QMenu, W>)
            return qobject_cast<W*>(QApplication::activePopupWidget());
        else
            return qobject_cast<W*>(QApplication::activeModalWidget());
    }
    std::function<void(W*)> act_;
    QTimer timer_;
};

// The auto-copy question answered with a button ("choice(0)" .. "choice(3)", "Cancel"), or
// by its close box when button is empty. text receives the question's message.
inline std::unique_ptr<WhenShown<autocopy_dialog>> answer_autocopy(const QString& button,
                                                                   QString* text = nullptr) {
    return std::make_unique<WhenShown<autocopy_dialog>>([button, text](autocopy_dialog* d) {
        if (text)
            *text = d->findChild<QLabel*>(QStringLiteral("message"))->text();
        if (button.isEmpty())
            d->close();
        else
            d->findChild<QPushButton*>(button)->click();
    });
}

// Closes the popup menu as soon as it shows.
inline std::unique_ptr<WhenShown<QMenu>> close_menu() {
    return std::make_unique<WhenShown<QMenu>>([](QMenu* m) { m->close(); });
}

struct BuilderFixture {
    FakeBuilderHost f;
    // The frame's side, as the builders reach it.
    FakeBuilderHost* m = &f;

    // A shown frame whose document1 holds text with [start, start + length) selected.
    explicit BuilderFixture(const QString& text = QString(), int start = 0, int length = 0) {
        f.window.show();
        f.window.activateWindow();
        QApplication::setActiveWindow(&f.window);
        f.new_document(true);
        ed().setText(text);
        ed().setSelStart(start);
        ed().setSelLength(length);
        doc().set_datachanged(false);
        QTest::qWait(1);
    }
    EditorBuffer& ed() { return f.current->editor(); }
    Document& doc() { return *f.current; }
    Builders& b() { return f.builders; }
    void comm(const char* q) { f.process_comm(QString::fromLatin1(q)); }
    // Saves document1 into the fixture's folder under name.
    void save_as(const QString& name) {
        QDir().mkpath(QFileInfo(f.path(name)).path());
        f.desk.answer_save(f.path(name));
        QVERIFY(f.save_document_as(false));
    }
    int undo_steps() { return doc().undo_store.count(); }
    void undo() { f.undo(); }
};

}  // namespace kalvane
