#pragma once
// The site tools: previewing the active document in a browser, the cross-reference report of
// its folder and the renaming of that folder's files to lower case.

#include <QString>

namespace kalvane {

class ToolsHost;

// The preview copy of a document: folder + "/~temp" + n + ".htm".
QString preview_file_name(const QString& folder, int n);

class SiteTools {
  public:
    explicit SiteTools(ToolsHost& host) : host_(host) {}

    // Previews the active document in the selected browser.
    void launch_browser();
    // Setup item i: lets the user pick the program of slot i (0 to 5).
    void setup_browser(int i);
    // Select-and-launch item i: selects slot i and previews.
    void select_and_launch(int i);
    // The program chosen in a file dialog titled t, or current when nothing was chosen.
    QString select_browser_file(const QString& t, const QString& current);
    // The platform's short form of a path; paths here have no other form.
    static QString short_path_of(const QString& path) { return path; }

    // The report of the active document's folder: every file (or, with only_unreferenced,
    // only those no page mentions) and the pages that mention it, in a new document.
    void cross_reference(bool only_unreferenced);

    // Renames the files of the active document's folder to lower case, after asking.
    void lower_case_names();

  private:
    bool usable_browser(const QString& path);
    int selected() const;
    // Writes the active document's text to a new preview file; "" after reporting a failure.
    QString write_preview();

    ToolsHost& host_;
};

}  // namespace kalvane
