// The machine-wide single-instance lock, the channel to the running copy, and the
// native window touches of the frameless windows.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sr::platform {

// Claims the named machine-wide lock for the rest of the process's life. False
// only when another process holds it; a lock that cannot be made at all counts as
// free, so the program still starts.
bool ClaimSingleInstance(const std::string& name);

// The channel through which a later start asks the running copy to show its window:
// a socket file in the temporary folder on Linux, a named pipe on Windows. Only
// requests of the same user count.
class ShowRequests {
  public:
    // Listens under `name` until destroyed, calling `onRequest` on a thread of its
    // own for each request. Listens to nothing when the channel cannot be made.
    ShowRequests(const std::string& name, std::function<void()> onRequest);
    ~ShowRequests();
    ShowRequests(const ShowRequests&) = delete;
    ShowRequests& operator=(const ShowRequests&) = delete;

    bool Listening() const;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Asks the copy listening under `name` to show its window, trying again for up to
// `wait` while that copy may still be starting; false when none answered.
bool RequestShow(const std::string& name,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(1000));

// Gives a frameless top-level window a task-bar button without keeping it above
// other windows. `nativeWindow` is the window's native handle; nothing to do where
// the window system already does this for plain frameless windows.
void ShowInTaskBar(void* nativeWindow);

} // namespace sr::platform
