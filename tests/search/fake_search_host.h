#pragma once
// A frame for the Find and Replace dialog tests: a bare window with up to two documents, the
// scripted desktop and the real progress window. It records what the dialogs asked of it, and
// whether the documents' edits came while their changes were suppressed.

#include <vector>

#include "search/search_host.h"
#include "support/fake_frame.h"

namespace kalvane {

class FakeSearchHost : public FakeFrame<SearchHost> {
  public:
    struct Snapshot {
        EditorBuffer* editor;
        QString text;
    };

    explicit FakeSearchHost(int documents = 1) {
        for (int i = 0; i < documents; ++i) {
            Document& d = add_document();
            editors.push_back(&d.editor());
            QObject::connect(&d.editor(), &EditorBuffer::Change, &window, [this, doc = &d] {
                ++(doc->suppress_changes() ? quiet_edits : loud_edits);
            });
        }
        editor = editors.empty() ? nullptr : editors.front();
        current = docs.empty() ? nullptr : docs.front();
    }

    // The current document is the one whose editor the test made current.
    Document* current_document() override {
        for (Document* d : docs) {
            if (&d->editor() == editor) {
                return d;
            }
        }
        return nullptr;
    }
    void undo_push() override { snapshots.push_back({editor, editor ? editor->Text() : ""}); }
    void test_refocus() override { ++refocuses; }
    void help_launch(int topic) override { help_topics.push_back(topic); }
    void hide_palettes() override { ++palettes_hidden; }
    void float_palettes() override { ++palettes_floated; }
    Progress& progress_window() override { return progress; }

    std::vector<EditorBuffer*> editors;
    EditorBuffer* editor = nullptr;

    std::vector<Snapshot> snapshots;
    // Edits of the documents' text while their changes were suppressed, and otherwise.
    int quiet_edits = 0;
    int loud_edits = 0;
    int palettes_hidden = 0;
    int palettes_floated = 0;
    std::vector<int> help_topics;
};

}  // namespace kalvane
