#include "platform/keyboard_state.h"

namespace kalvane {

std::optional<LockKeys> query_lock_keys() {
    // Qt offers no portable reading of the lock keys; the status bar follows the keys instead.
    return std::nullopt;
}

}  // namespace kalvane
