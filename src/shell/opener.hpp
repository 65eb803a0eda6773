#pragma once
// Hands web, mail and phone addresses to the system's default handler.

#include <QString>

namespace orvane::shell {

class Opener {
public:
    // True when `url` passed the opener's rule and the system took it.
    bool open(const QString& url);
};

}  // namespace orvane::shell
