#pragma once
// Qt ends the program with its own abort (exit code 134) when it cannot reach the window
// system at all: no display, or one that does not answer. While a StartGuard lives, such
// an end becomes the program's own start-up failure instead: one text on standard error,
// `prefix` and then what Qt said went wrong, and exit code 101. Qt's other messages of
// that time are held back and handed on when the guard goes, so that none is lost.

#include <QString>

namespace orvane::shell {

class StartGuard {
public:
    explicit StartGuard(QString prefix);
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;
};

}  // namespace orvane::shell
