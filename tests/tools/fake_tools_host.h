#pragma once
// A frame for the site tools and the page check: bare documents in a bare window (FakeFrame)
// opened from the test's folder as Open reads them, the browser slots, the selected slot and
// the last preview file held here, and a record of what the tools asked of the frame: the
// files they had chosen, the check marks they set, the palettes sent away and the renames.

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <array>
#include <vector>

#include "documents/file_loading.h"
#include "support/fake_frame.h"
#include "tools/page_check_host.h"
#include "tools/page_check_window.h"
#include "tools/site_tools.h"
#include "tools/tools_host.h"

namespace kalvane {

// The frame's side common to both: documents read from files.
template <class... Hosts>
class FakeFileFrame : public FakeFrame<Hosts...> {
  public:
    // Writes a file of the test's folder, making its folder first.
    void put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(this->path(name)).path());
        this->write(name, bytes);
    }
    // The file name (relative to the test's folder) read into a new current document, as Open
    // reads it.
    Document& open(const QString& name) {
        Document& d = this->add_document();
        d.set_file(this->path(name));
        d.fill(load_document_file(this->fs, this->path(name)));
        return d;
    }
    // name written with bytes first.
    Document& open(const QString& name, const QByteArray& bytes) {
        put(name, bytes);
        return open(name);
    }
};

class FakeToolsHost : public FakeFileFrame<ToolsHost> {
  public:
    struct Located {
        QString title;
        QString filter;
        QString start;
    };
    struct Renamed {
        QString from;
        QString to;
        Document* document;
    };

    // ToolsHost
    FileSystem& file_system() override { return fs; }
    Document* active_document() override { return current; }
    std::vector<Document*> open_documents() const override { return docs; }
    void new_document(bool) override { add_document(); }
    QString locate_file(const QString& t, const QString& f, const QString& p, bool) override {
        located.push_back({t, f, p});
        FileRequest r;
        r.title = t;
        r.filter = f;
        return desk.open_file(r).value_or(QString());
    }
    std::array<QString, 6>& browser_slots() override { return browsers; }
    int& selected_browser() override { return browseridx; }
    QString& last_preview_file() override { return preview_file; }
    void check_browser_item(int slot, bool checked) override {
        checked_items[std::size_t(slot)] = checked;
    }
    void palettes_away_for_outside_program() override { ++palettes_away; }
    Progress& progress_window() override { return progress; }
    void file_renamed(const QString& from, const QString& to, Document* document) override {
        renamed.push_back({from, to, document});
    }

    std::array<QString, 6> browsers;
    int browseridx = 0;
    QString preview_file;
    std::array<bool, 6> checked_items{true, false, false, false, false, false};
    int palettes_away = 0;
    std::vector<Located> located;
    std::vector<Renamed> renamed;
    SiteTools tools{*this};
};

// The page check docks its list in a main window of its own; the documents stay in the
// frame's window.
class FakePageCheckHost : public FakeFileFrame<FrameHost, PageCheckHost> {
  public:
    QMainWindow* page_check_frame() override { return &dock_frame; }
    Document* page_check_document() override { return current; }
    Desktop& page_check_desktop() override { return desk; }
    void page_check_focus(Document* d) override {
        current = d;
        test_refocus();
    }
    // The document goes as its window's close takes it: its entries go too.
    void close(Document* d) {
        check.document_closed(d);
        close_document(d);
    }

    QMainWindow dock_frame;
    PageCheck check{*this};
};

}  // namespace kalvane
