#include "setkit/pin_input.h"

#include <openssl/crypto.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace setkit {

namespace {
constexpr std::size_t kMaxPin = 4096;
}

PinText::PinText() { text.reserve(2 * kMaxPin); }

PinText::~PinText() { Wipe(); }

void PinText::Wipe() {
    OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

bool ReadPinLine(PinText& pin, const char* prompt) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);  // no copy in a buffer of the stream's own
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (prompt) std::fprintf(stderr, "%s", prompt);
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    int c = EOF;
    while (pin.text.size() < kMaxPin && (c = std::getchar()) != EOF && c != '\n')
        pin.text.push_back(static_cast<char>(c));
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The line read is never shown, so the prompt's line is ended here; what follows in a
    // journal or a console starts on a line of its own.
    if (prompt) std::fprintf(stderr, "\n");
    if (!pin.text.empty() && pin.text.back() == '\r') {
        pin.text.back() = '\0';
        pin.text.pop_back();
    }
    return c == '\n' || !pin.text.empty();
}

}  // namespace setkit
