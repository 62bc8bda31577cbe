#include "platform/instance.h"

#include "platform/win32/wide.h"

#include <cstring>
#include <string>
#include <thread>

namespace sr::platform {

namespace {

constexpr char kRequest[] = "show\n";
constexpr DWORD kRequestSize = sizeof kRequest - 1;

// Pipe names are the machine's: the session's number keeps each login's apart.
std::wstring PipeName(const std::string& name) {
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    return L"\\\\.\\pipe\\" + win32::Utf8ToWide(name) + L"-" + std::to_wstring(session);
}

// Waits for an overlapped call on `pipe` to finish, for `stop` or for `timeout`;
// a call that did not finish is cancelled. True when it finished well.
bool Finish(HANDLE pipe, OVERLAPPED& call, HANDLE stop, DWORD timeout) {
    const HANDLE events[2] = {call.hEvent, stop};
    DWORD done = 0;
    if (::WaitForMultipleObjects(2, events, FALSE, timeout) == WAIT_OBJECT_0)
        return ::GetOverlappedResult(pipe, &call, &done, FALSE) != 0;
    ::CancelIo(pipe);
    ::GetOverlappedResult(pipe, &call, &done, TRUE);
    return false;
}

} // namespace

bool ClaimSingleInstance(const std::string& name) {
    // The handle is kept until the process ends; the mutex lives exactly as long.
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, win32::Utf8ToWide("Local\\" + name).c_str());
    return !(mutex && ::GetLastError() == ERROR_ALREADY_EXISTS);
}

struct ShowRequests::State {
    HANDLE stop = nullptr;
    std::thread thread;
};

ShowRequests::ShowRequests(const std::string& name,
                           std::function<void(const std::string&)> onRequest)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state.stop)
        return;
    state.thread =
        std::thread([&state, pipeName = PipeName(name), onRequest = std::move(onRequest)] {
            const HANDLE io = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            while (io && ::WaitForSingleObject(state.stop, 0) != WAIT_OBJECT_0) {
                // Inbound only: the default security lets other users open the pipe for
                // reading at most, so only the same user (or an administrator) can ask.
                const HANDLE pipe = ::CreateNamedPipeW(
                    pipeName.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                    PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64, 0, nullptr);
                if (pipe == INVALID_HANDLE_VALUE)
                    break;
                OVERLAPPED call{};
                call.hEvent = io;
                ::ResetEvent(io);
                bool connected = ::ConnectNamedPipe(pipe, &call) != 0;
                if (!connected) {
                    const DWORD error = ::GetLastError();
                    connected =
                        error == ERROR_PIPE_CONNECTED ||
                        (error == ERROR_IO_PENDING && Finish(pipe, call, state.stop, INFINITE));
                }
                // A peer that says nothing is given up after a second.
                std::string got;
                while (connected && got.size() < kRequestSize + kShowMessageLimit) {
                    char buffer[1024];
                    DWORD read = 0;
                    call = {};
                    call.hEvent = io;
                    ::ResetEvent(io);
                    if (!::ReadFile(pipe, buffer, sizeof buffer, &read, &call) &&
                        !(::GetLastError() == ERROR_IO_PENDING &&
                          Finish(pipe, call, state.stop, 1000) &&
                          ::GetOverlappedResult(pipe, &call, &read, FALSE)))
                        break;
                    if (read == 0)
                        break;
                    got.append(buffer, read);
                }
                if (got.compare(0, kRequestSize, kRequest) == 0)
                    onRequest(got.substr(kRequestSize, kShowMessageLimit));
                ::DisconnectNamedPipe(pipe);
                ::CloseHandle(pipe);
            }
            if (io)
                ::CloseHandle(io);
        });
}

ShowRequests::~ShowRequests() {
    State& state = *m_state;
    if (!state.stop)
        return;
    ::SetEvent(state.stop);
    state.thread.join();
    ::CloseHandle(state.stop);
}

bool ShowRequests::Listening() const {
    return m_state->stop != nullptr;
}

bool RequestShow(const std::string& name, const std::string& message,
                 std::chrono::milliseconds wait) {
    const std::wstring pipeName = PipeName(name);
    const std::string request = kRequest + message.substr(0, kShowMessageLimit);
    // The copy the person just started may hand the foreground on to the first one.
    ::AllowSetForegroundWindow(ASFW_ANY);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const HANDLE pipe =
            ::CreateFileW(pipeName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            const bool sent = ::WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()),
                                          &written, nullptr) &&
                              written == request.size();
            ::CloseHandle(pipe);
            return sent;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void ShowInTaskBar(void* nativeWindow) {
    const HWND window = static_cast<HWND>(nativeWindow);
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowLongW(window, GWL_EXSTYLE, WS_EX_APPWINDOW);
}

} // namespace sr::platform
