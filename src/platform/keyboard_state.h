#pragma once
// The lock keys' states as the window system reports them.

#include <optional>

namespace kalvane {

struct LockKeys {
    bool num_lock = false;
    bool caps_lock = false;
};

// nullopt where the window system cannot tell.
std::optional<LockKeys> query_lock_keys();

}  // namespace kalvane
