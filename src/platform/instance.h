// The single-instance lock of a user's login session, the channel to the running
// copy, and the native window touches of the frameless windows.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sr::platform {

// Claims the named lock of this user (of this login session on Windows) for the
// rest of the process's life: in the user's own runtime folder on Linux (the
// temporary folder, by a name with the user's number, where there is none), in
// the session's namespace on Windows. False only when another process of the user
// holds it; a lock that cannot be made, or a file of that name another user made,
// counts as free, so the program still starts.
bool ClaimSingleInstance(const std::string& name);

// The channel through which a later start of the same user asks the running copy
// to show its window, with a message (what the later start was asked to show): a
// socket file beside the lock on Linux, a named pipe of the session on Windows.
// Only requests of the same user count.
class ShowRequests {
  public:
    // Listens under `name` until destroyed, calling `onRequest` with each request's
    // message on a thread of its own. Listens to nothing when the channel cannot be
    // made.
    ShowRequests(const std::string& name, std::function<void(const std::string&)> onRequest);
    ~ShowRequests();
    ShowRequests(const ShowRequests&) = delete;
    ShowRequests& operator=(const ShowRequests&) = delete;

    bool Listening() const;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The longest message a request carries; a longer one is cut.
inline constexpr std::size_t kShowMessageLimit = 8192;

// Asks the copy listening under `name` to show its window, with `message`, trying
// again for up to `wait` while that copy may still be starting; false when none
// answered.
bool RequestShow(const std::string& name, const std::string& message,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(1000));

// Gives a frameless top-level window a task-bar button without keeping it above
// other windows. `nativeWindow` is the window's native handle; nothing to do where
// the window system already does this for plain frameless windows.
void ShowInTaskBar(void* nativeWindow);

} // namespace sr::platform
