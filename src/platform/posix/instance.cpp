#include "platform/instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace sr::platform {

namespace {

constexpr const char kRequest[] = "show\n";
constexpr std::size_t kRequestSize = sizeof kRequest - 1;

// The folder of this user's lock and socket, and the names in it: the runtime
// folder where the session has one of the user's own, else the temporary folder,
// where the names carry the user's number.
std::filesystem::path InstanceFile(const std::string& name, const char* extension) {
    struct stat folder {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && ::stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode) &&
        folder.st_uid == ::getuid() && (folder.st_mode & 077) == 0)
        return std::filesystem::path(runtime) / (name + extension);
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        return {};
    return temp / (name + "-" + std::to_string(::getuid()) + extension);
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

// Reads a request to its end, giving up on a peer that says nothing for a second:
// its message, or nothing when it is no request.
std::optional<std::string> ReadRequest(int peer) {
    std::string got;
    char buffer[1024];
    pollfd reading = {peer, POLLIN, 0};
    while (got.size() < kRequestSize + kShowMessageLimit && ::poll(&reading, 1, 1000) == 1) {
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    if (got.compare(0, kRequestSize, kRequest) != 0)
        return std::nullopt;
    return got.substr(kRequestSize, kShowMessageLimit);
}

} // namespace

bool ClaimSingleInstance(const std::string& name) {
    const auto file = InstanceFile(name, ".lock");
    if (file.empty())
        return true;
    // Opened without O_CREAT first: a sticky folder refuses O_CREAT on another
    // user's existing file, while reading it is enough for flock. Never waited on:
    // a pipe planted there would hold the open.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(file.c_str(), kFlags);
    if (fd < 0)
        fd = ::open(file.c_str(), kFlags | O_CREAT, 0600);
    if (fd < 0)
        return true;
    // Anything but a plain file of the user's holds nobody's lock.
    struct stat made {};
    if (::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode) || made.st_uid != ::getuid()) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    return true; // the descriptor stays open, and the lock held, until the process ends
}

struct ShowRequests::State {
    std::filesystem::path path;
    int listening = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
};

ShowRequests::ShowRequests(const std::string& name,
                           std::function<void(const std::string&)> onRequest)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    sockaddr_un address;
    state.path = InstanceFile(name, ".socket");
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
            // Another user's request does not count.
            if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                credentials.uid == ::getuid()) {
                if (const auto message = ReadRequest(peer))
                    onRequest(*message);
            }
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

bool RequestShow(const std::string& name, const std::string& message,
                 std::chrono::milliseconds wait) {
    const auto socket = InstanceFile(name, ".socket");
    sockaddr_un address;
    if (!Address(socket, address))
        return false;
    // Only a socket of the user's own hears the request: in a shared temporary
    // folder another user may have made one of that name.
    const auto owned = [&socket] {
        struct stat made {};
        return ::lstat(socket.c_str(), &made) == 0 && S_ISSOCK(made.st_mode) &&
               made.st_uid == ::getuid();
    };
    const std::string request = kRequest + message.substr(0, kShowMessageLimit);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool sent =
            owned() &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size());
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
