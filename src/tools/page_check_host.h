#pragma once
// What the page check needs from the frame. Main provides it.

class QMainWindow;

namespace kalvane {

class Desktop;
class Document;

class PageCheckHost {
  public:
    virtual ~PageCheckHost() = default;
    // The frame, where the list of findings docks.
    virtual QMainWindow* page_check_frame() = 0;
    // The document commands act on; nullptr while none is open.
    virtual Document* page_check_document() = 0;
    // Makes d the current document and gives it the keyboard focus.
    virtual void page_check_focus(Document* d) = 0;
    // Where the check's helper process is started.
    virtual Desktop& page_check_desktop() = 0;
};

}  // namespace kalvane
