#include "platform/instance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace sr::platform {

bool ClaimSingleInstance(const std::string& name) {
    std::error_code ec;
    const auto file = std::filesystem::temp_directory_path(ec) / (name + ".lock");
    if (ec)
        return true;
    // Opened without O_CREAT first: a sticky /tmp refuses O_CREAT on another
    // user's existing file, while reading it is enough for flock.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    return true; // the descriptor stays open, and the lock held, until the process ends
}

namespace {

constexpr const char kRequest[] = "show\n";
constexpr ssize_t kRequestSize = sizeof kRequest - 1;

std::filesystem::path SocketPath(const std::string& name) {
    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path() : folder / (name + ".socket");
}

// The socket's address; false when the path does not fit in one.
bool Address(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

struct ShowRequests::State {
    std::filesystem::path path;
    int listening = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
};

ShowRequests::ShowRequests(const std::string& name, std::function<void()> onRequest)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    sockaddr_un address;
    state.path = SocketPath(name);
    if (!Address(state.path, address))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The caller holds the single-instance lock, so a socket left there is stale;
    // anything else of that name is not the program's and stays.
    struct stat existing;
    if (::lstat(state.path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(state.path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 || ::pipe2(state.wake, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    state.listening = fd;
    state.thread = std::thread([&state, onRequest = std::move(onRequest)] {
        for (;;) {
            pollfd waiting[2] = {{state.listening, POLLIN, 0}, {state.wake[0], POLLIN, 0}};
            if (::poll(waiting, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waiting[1].revents)
                return;
            const int peer = ::accept4(state.listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            ucred credentials{};
            socklen_t size = sizeof credentials;
            pollfd reading = {peer, POLLIN, 0};
            char request[sizeof kRequest] = {};
            // Another user's request does not count; a peer that says nothing is
            // given up after a second.
            if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                credentials.uid == ::getuid() && ::poll(&reading, 1, 1000) == 1 &&
                ::recv(peer, request, kRequestSize, 0) == kRequestSize &&
                std::strcmp(request, kRequest) == 0)
                onRequest();
            ::close(peer);
        }
    });
}

ShowRequests::~ShowRequests() {
    State& state = *m_state;
    if (state.listening < 0)
        return;
    (void)!::write(state.wake[1], "x", 1);
    state.thread.join();
    ::close(state.listening);
    ::close(state.wake[0]);
    ::close(state.wake[1]);
    ::unlink(state.path.c_str());
}

bool ShowRequests::Listening() const {
    return m_state->listening >= 0;
}

bool RequestShow(const std::string& name, std::chrono::milliseconds wait) {
    sockaddr_un address;
    if (!Address(SocketPath(name), address))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool sent =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, kRequest, kRequestSize, MSG_NOSIGNAL) == kRequestSize;
        ::close(fd);
        if (sent)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void ShowInTaskBar(void*) {}

} // namespace sr::platform
