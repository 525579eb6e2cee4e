#pragma once
// What the link check needs from the frame, which implements it.

#include <QString>
#include <vector>

namespace kalvane::links {

// An open document with a file name and its text as it is now (line breaks "\n").
struct OpenPage {
    QString path;  // absolute
    QString text;
};

class LinkCheckHost {
  public:
    virtual ~LinkCheckHost() = default;
    // Every open document that has a file name, asked on the window thread as a check starts:
    // the check reads these texts instead of the files.
    virtual std::vector<OpenPage> link_check_open_pages() = 0;
    // Opens the page at path, or brings its document forward, and puts the caret at the
    // 1-based line and column (in characters); for a report entry the user activates.
    virtual void link_check_show(const QString& path, int line, int column) = 0;
};

}  // namespace kalvane::links
