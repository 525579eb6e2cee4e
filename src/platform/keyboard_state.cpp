/*
 * Asks the X server for the Caps Lock and Num Lock indicators, and gives no answer where that is
 * not possible.
 */
#include "platform/keyboard_state.h"

#include <QGuiApplication>

#ifdef KALVANE_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace kalvane {

std::optional<LockKeys> query_lock_keys() {
#ifdef KALVANE_HAVE_X11
    // A build with X11 support can still run on another Qt platform, which has no X display to
    // ask.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        if (display) {
            Bool caps = False;
            Bool num = False;
            const Atom caps_atom = XInternAtom(display, "Caps Lock", False);
            const Atom num_atom = XInternAtom(display, "Num Lock", False);
            // Both queries must succeed; if either fails, neither state is reported.
            if (XkbGetNamedIndicator(display, caps_atom, nullptr, &caps, nullptr, nullptr) &&
                XkbGetNamedIndicator(display, num_atom, nullptr, &num, nullptr, nullptr)) {
                return LockKeys{num == True, caps == True};
            }
        }
    }
#endif
    // Elsewhere the status bar follows the lock keys as they are pressed.
    return std::nullopt;
}

}  // namespace kalvane
