// The machine-wide single-instance lock and the native window touches of the
// frameless windows.
#pragma once

#include <string>

namespace sr::platform {

// Claims the named machine-wide lock for the rest of the process's life. False
// only when another process holds it; a lock that cannot be made at all counts as
// free, so the program still starts.
bool ClaimSingleInstance(const std::string& name);

// Gives a frameless top-level window a task-bar button without keeping it above
// other windows. `nativeWindow` is the window's native handle; nothing to do where
// the window system already does this for plain frameless windows.
void ShowInTaskBar(void* nativeWindow);

} // namespace sr::platform
