#pragma once
// Text between Qt and the core, which speaks UTF-8 in std::string.

#include <QString>

#include <string>
#include <string_view>

namespace orvane::shell {

inline QString from_utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string to_utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace orvane::shell
