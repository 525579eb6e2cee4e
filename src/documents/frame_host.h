#pragma once
// What every subsystem needs of the frame, whatever else its own host adds: the desktop, the
// frame window, how many documents are open, and giving the keyboard back to the current one.
// Main implements it once for all of them; tests fake it with a bare window.

class QWidget;

namespace kalvane {

class Desktop;

class FrameHost {
  public:
    virtual ~FrameHost() = default;

    // Message boxes, common dialogs, help, launching, the clipboard.
    virtual Desktop& desktop() = 0;
    // The frame window: parent of the dialogs, holder of the main help topic.
    virtual QWidget* frame() = 0;
    // files_open: the number of open documents.
    virtual int files_open() const = 0;
    // test_refocus: the current document's window comes to the front with the keyboard focus.
    virtual void test_refocus() = 0;
};

// The palettes float above every window; they make way while a common dialog, a question or
// the help is in front: run() with them hidden, and floated again afterwards, whatever run
// returns. host is any host with hide_palettes and float_palettes (the frame's
// hide_the_toolbars and float_the_toolbars).
template <class Host, class Run>
auto with_palettes_hidden(Host& host, Run run) {
    struct FloatAgain {
        Host& host;
        ~FloatAgain() { host.float_palettes(); }
    };
    host.hide_palettes();
    const FloatAgain after{host};
    return run();
}

}  // namespace kalvane
