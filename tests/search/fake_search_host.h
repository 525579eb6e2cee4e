/*
 * Implements the SearchHost interface with public members that a test reads or sets directly.
 * Queries hand out the fake desktop, the window, the progress window and the current editor, while
 * notifications append to a vector or raise a counter. The first editor starts as current; a test
 * switches documents by assigning current, and later snapshots and change marks then name the new
 * one.
 */
#pragma once
// A frame for the Find and Replace dialog tests: a bare window with up to two documents, each
// one real editor, the scripted desktop and the real progress window. It records what the
// dialogs asked of it.

#include <QWidget>
#include <memory>
#include <vector>

#include "convert/progress_window.h"
#include "editor/editor_buffer.h"
#include "search/search_host.h"
#include "support/fake_desktop.h"

namespace kalvane {

class FakeSearchHost : public SearchHost {
  public:
    struct Snapshot {
        EditorBuffer* editor;
        QString text;
    };

    // With documents at 0, current stays null. Member order matters: progress takes the address of
    // frame_window, which is declared before it and so already constructed.
    explicit FakeSearchHost(int documents = 1) : progress(&frame_window) {
        frame_window.setObjectName(QStringLiteral("Main"));
        frame_window.setGeometry(100, 100, 800, 600);
        for (int i = 0; i < documents; ++i) {
            auto* e = new EditorBuffer(&frame_window, desk.dpi);
            // The second editor starts at 5100 twips, 200 past the first one's right edge at 100 +
            // 4800 = 4900.
            e->widget()->place(QRect(e->twips_to_px(100 + 5000 * i), e->twips_to_px(100),
                                     e->twips_to_px(4800), e->twips_to_px(4000)));
            editors.push_back(e);
        }
        current = editors.empty() ? nullptr : editors.front();
    }

    Desktop& desktop() override { return desk; }
    QWidget* frame() override { return &frame_window; }
    // A null current reads as no open file, even when editors holds some.
    int files_open() const override { return current ? int(editors.size()) : 0; }
    EditorBuffer* current_editor() override { return current; }
    // Copies the text at the moment of the call; with no current editor the entry holds null and
    // an empty text.
    void undo_push() override { snapshots.push_back({current, current ? current->Text() : ""}); }
    void test_refocus() override { ++refocuses; }
    void help_launch(int topic) override { help_topics.push_back(topic); }
    void hide_palettes() override { ++palettes_hidden; }
    void float_palettes() override { ++palettes_floated; }
    Progress& progress_window() override { return progress; }
    void set_suppress_changes(bool on) override {
        suppress = on;
        suppress_calls.push_back(on);
    }
    void mark_changed() override { changed.push_back(current); }

    FakeDesktop desk;
    QWidget frame_window;
    Progress progress;
    std::vector<EditorBuffer*> editors;
    EditorBuffer* current = nullptr;

    std::vector<Snapshot> snapshots;
    std::vector<EditorBuffer*> changed;
    std::vector<bool> suppress_calls;
    bool suppress = false;
    int refocuses = 0;
    int palettes_hidden = 0;
    int palettes_floated = 0;
    std::vector<int> help_topics;
};

}  // namespace kalvane
