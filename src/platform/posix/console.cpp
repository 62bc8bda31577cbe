#include "platform/console.h"

#include <csignal>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace sr::platform {

namespace {

// The terminal's settings while a secret is read without echo: a signal that ends
// the program meanwhile (Ctrl-C at the prompt) puts them back first, or the shell
// would go on without echo.
termios g_saved{};
// Every signal whose default ends the program and that can be caught (the ones
// of a crash too, the last word the program has).
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPIPE,   SIGPROF, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,
                                  SIGSYS,  SIGSTKFLT, SIGPOLL, SIGPWR};

extern "C" void RestoreTerminalAndEnd(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Quiet(int when) {
    termios quiet = g_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, when, &quiet);
}

// `flags` SA_RESTART for a handler after which the prompt reads on.
void Handle(int signal, void (*handler)(int), struct sigaction* before, int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, before);
}

// Ctrl-Z at the prompt: a shell gives the terminal its own settings while the
// program is stopped, so the prompt takes echo away again when the program goes on.
// Right away: what was typed meanwhile stays, and no output is waited for.
extern "C" void QuietAgain(int) {
    Quiet(TCSANOW);
}

// Echo off for as long as it lives, with the ending signals' handlers of before
// back when it goes.
class QuietTerminal {
  public:
    QuietTerminal() : m_terminal(::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
        if (!m_terminal)
            return;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            Handle(kEndingSignals[i], RestoreTerminalAndEnd, &m_before[i]);
        Handle(SIGCONT, QuietAgain, &m_beforeContinue, SA_RESTART);
        Quiet(TCSAFLUSH);
    }
    ~QuietTerminal() {
        if (!m_terminal)
            return;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &m_before[i], nullptr);
        ::sigaction(SIGCONT, &m_beforeContinue, nullptr);
        std::cerr << '\n';
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

  private:
    bool m_terminal;
    struct sigaction m_before[std::size(kEndingSignals)]{};
    struct sigaction m_beforeContinue {};
};

} // namespace

bool StdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<std::string> ReadSecretLine() {
    std::string line;
    bool got = false;
    {
        const QuietTerminal quiet;
        got = static_cast<bool>(std::getline(std::cin, line));
    }
    if (!got)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace sr::platform
