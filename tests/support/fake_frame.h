#pragma once
// The frame as a subsystem sees it, without the real one: a bare window holding real documents
// (each its own Document and editor), the scripted desktop, the real file system over a
// temporary folder and the real progress window. A subsystem's fake host derives from
// FakeFrame<ItsHost> and adds what its host asks for beyond FrameHost; the members here
// implement FrameHost for every host named.

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "platform/file_system.h"
#include "platform/progress_window.h"
#include "support/fake_desktop.h"

// The program's icons and pictures, which the frame's windows and the Post Office show.
inline void init_frame_resources() {
    Q_INIT_RESOURCE(kalvane);
}

namespace kalvane {

template <class... Hosts>
class FakeFrame : public Hosts... {
  public:
    FakeFrame() : progress(&window) {
        init_frame_resources();
        window.setObjectName(QStringLiteral("Main"));
        window.setGeometry(100, 100, 900, 700);
    }
    ~FakeFrame() override {
        while (!docs.empty()) {
            close_document(docs.back());
        }
    }

    // FrameHost
    Desktop& desktop() override { return desk; }
    QWidget* frame() override { return &window; }
    int files_open() const override { return int(docs.size()); }
    // As the frame does: the current document's editor gets the keyboard focus.
    void test_refocus() override {
        ++refocuses;
        if (current && window.isVisible()) {
            window.activateWindow();
            current->editor().SetFocus();
        }
    }

    // A blank document, named as the frame names them ("document" + n), current from now on.
    Document& add_document() {
        auto* d = new Document(&window, desk.dpi, ++numbered);
        EditorBuffer& e = d->editor();
        e.widget()->place(QRect(e.twips_to_px(100 + 5000 * int(docs.size() % 2)),
                                e.twips_to_px(100), e.twips_to_px(4800), e.twips_to_px(4000)));
        if (window.isVisible()) {
            d->editor().widget()->show();
        }
        docs.push_back(d);
        current = d;
        return *d;
    }
    // The document goes, as its window's close would take it; the last one left is current.
    void close_document(Document* d) {
        docs.erase(std::remove(docs.begin(), docs.end(), d), docs.end());
        if (current == d) {
            current = docs.empty() ? nullptr : docs.back();
        }
        delete d;
    }

    // The frame's undo and redo over whole-text snapshots of the current document, as the
    // Edit menu's commands keep them.
    void push_snapshot(UndoHistory& history) {
        if (current) {
            EditorBuffer& e = current->editor();
            history.push(UndoEntry{e.Text(), e.SelStart(), e.SelLength()});
        }
    }
    void undo() { replay(true); }
    void redo() { replay(false); }

    // Files in the test's own folder.
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            qFatal("cannot write fixture file");
        }
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    void replay(bool from_undo) {
        if (!current) {
            return;
        }
        push_snapshot(from_undo ? current->redo_store : current->undo_store);
        UndoHistory& h = from_undo ? current->undo_store : current->redo_store;
        if (h.count() > 0) {
            const UndoEntry e = h.pop();
            current->editor().setText(e.text);
            current->editor().setSelStart(e.sel_start);
            current->editor().setSelLength(e.sel_length);
        }
    }

  public:
    FakeDesktop desk;
    LocalFileSystem fs;
    QTemporaryDir dir;
    QWidget window;
    Progress progress;
    std::vector<Document*> docs;
    Document* current = nullptr;
    int refocuses = 0;
    int numbered = 0;
};

}  // namespace kalvane
