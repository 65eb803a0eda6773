#pragma once
// Hands web, mail and phone addresses to the system's default handler. Virtual so that
// the host operations can be tried without handing anything to the system.

#include <QString>

namespace orvane::shell {

class Opener {
public:
    virtual ~Opener() = default;
    // True when `url` passed the opener's rule and the system took it.
    virtual bool open(const QString& url);
};

}  // namespace orvane::shell
