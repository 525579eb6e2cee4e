#pragma once
// What the page check needs from the frame. Main provides it.

class QMainWindow;

namespace kalvane {

class Child;
class Desktop;

class PageCheckHost {
  public:
    virtual ~PageCheckHost() = default;
    // The frame, where the list of findings docks.
    virtual QMainWindow* page_check_frame() = 0;
    // The document commands act on; nullptr while none is open.
    virtual Child* page_check_document() = 0;
    // Makes c the current document and gives it the keyboard focus.
    virtual void page_check_focus(Child* c) = 0;
    // Where the check's helper process is started.
    virtual Desktop& page_check_desktop() = 0;
};

}  // namespace kalvane
