#pragma once
// A frame for the tag engine tests: a bare window, at most one document made of one real
// editor, an in-memory file system and the scripted desktop. It records what the engine asked
// of it.

#include <QMap>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "editor/editor_buffer.h"
#include "platform/file_system.h"
#include "support/fake_desktop.h"
#include "tags/tag_host.h"

namespace kalvane {

class MemoryFileSystem : public FileSystem {
  public:
    QMap<QString, QByteArray> files;
    QSet<QString> unwritable;
    QMap<QString, qint64> reported_size;  // overrides the real size of a file

    QStringList list_matching(const QString&, const QString&) override { return {}; }
    std::optional<QByteArray> read_file(const QString& path) override {
        if (!files.contains(path))
            return std::nullopt;
        return files.value(path);
    }
    bool write_file(const QString& path, const QByteArray& data) override {
        if (unwritable.contains(path))
            return false;
        files.insert(path, data);
        return true;
    }
    bool exists(const QString& path) override { return files.contains(path); }
    bool is_file(const QString& path) override { return files.contains(path); }
    qint64 size(const QString& path) override {
        if (reported_size.contains(path))
            return reported_size.value(path);
        return files.contains(path) ? files.value(path).size() : -1;
    }
    QDateTime modified(const QString&) override { return {}; }
    bool copy(const QString&, const QString&) override { return false; }
    bool rename(const QString&, const QString&) override { return false; }
    bool remove(const QString& path) override { return files.remove(path) > 0; }
    QString current_folder() override { return QStringLiteral("/"); }
    bool set_current_folder(const QString&) override { return false; }
    QString canonical(const QString& path) override { return path; }
    QString home_folder() override { return QStringLiteral("/home"); }
};

// The factory of tests that need a real editor.
inline EditorBuffer* make_editor(QWidget* parent, double dpi) {
    return new EditorBuffer(parent, dpi);
}

class FakeTagHost : public TagHost {
  public:
    // Makes the editor of a new document; tests that need no document leave it unset.
    using EditorFactory = std::function<EditorBuffer*(QWidget* parent, double dpi)>;

    explicit FakeTagHost(EditorFactory factory = {}) : factory_(std::move(factory)) {
        frame_window.setObjectName(QStringLiteral("Main"));
    }
    // Deleting through QObject keeps tests without documents free of the editor's code.
    ~FakeTagHost() override { delete static_cast<QObject*>(editor); }

    Desktop& desktop() override { return desk; }
    FileSystem& file_system() override { return fs; }
    QWidget* frame() override { return &frame_window; }
    int files_open() const override { return editor ? 1 : 0; }
    EditorBuffer* current_editor() override { return editor; }
    void new_document(bool show) override {
        new_documents.push_back(show);
        if (!factory_)
            return;
        delete static_cast<QObject*>(editor);
        editor = factory_(&frame_window, desk.dpi);
    }
    void undo_push() override { ++undo_pushes; }
    QString locate_file(const QString& t, const QString& f, const QString& p, bool) override {
        FileRequest r;
        r.title = t;
        r.filter = f;
        r.preset_name = p;
        return desk.open_file(r).value_or(QString());
    }
    // As the frame does: the document window comes to the front with the keyboard focus.
    void test_refocus() override {
        ++refocuses;
        if (editor && frame_window.isVisible()) {
            frame_window.activateWindow();
            editor->SetFocus();
        }
    }
    void help_launch(int topic) override { help_topics.push_back(topic); }
    UserTabs& usertabs() override { return tabs; }

    FakeDesktop desk;
    MemoryFileSystem fs;
    QWidget frame_window;
    UserTabs tabs;
    EditorBuffer* editor = nullptr;

    std::vector<bool> new_documents;  // the show argument of each call
    int undo_pushes = 0;
    int refocuses = 0;
    std::vector<int> help_topics;

  private:
    EditorFactory factory_;
};

}  // namespace kalvane
