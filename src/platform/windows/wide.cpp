// UTF-8 and UTF-16 conversions written out by hand: the system's converters replace lone
// surrogates silently, and paths must keep them.

#include "platform/windows/wide.hpp"

#include <windows.h>

namespace orvane::platform::win {
namespace {

// How narrow treats a UTF-16 unit in D800..DFFF that is not half of a valid pair: Generalized
// writes the unit itself in three bytes (D800 becomes ED A0 80), Refuse makes narrow return false,
// and Replace writes U+FFFD.
enum class Surrogates { Generalized, Refuse, Replace };

// Picks one to four bytes by the size of cp and checks no range, which is what lets a lone
// surrogate out in its three-byte form; U+00E9, for example, becomes C3 A9.
void put_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Clears out first, so after a Refuse failure it holds only the text before the lone surrogate;
// the reserve is only a lower bound, since one unit may take three bytes.
bool narrow(std::wstring_view text, Surrogates mode, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const char32_t next = static_cast<char16_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // A high unit followed by a low one joins into one code point: D83D DE00 gives
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                put_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            if (mode == Surrogates::Refuse) return false;
            put_utf8(out, mode == Surrogates::Replace ? 0xFFFD : unit);
            continue;
        }
        put_utf8(out, unit);
    }
    return true;
}

}  // namespace

std::wstring widen(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        // len stays 0 for lead bytes 80..C1 and F5..FF; for the others the first continuation byte
        // is held to lo..hi, which turns away overlong forms (E0 needs A0 or more, F0 needs 90 or
        // more) and code points past 10FFFF (F4 allows at most 8F), while ED is left open so ED
        // A0..BF give back the surrogates wtf8 writes.
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // ED A0..BF (surrogates) is let through on purpose
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        // taken counts the lead byte and every continuation byte accepted before the failure, so a
        // broken part is skipped under one U+FFFD: E2 82 41 gives U+FFFD then A, and a stray 80
        // takes one byte.
        std::size_t taken = 1;
        bool good = len != 0;
        for (std::size_t k = 1; good && k < len; ++k) {
            if (i + k >= n) {
                good = false;
                break;
            }
            const auto c = static_cast<unsigned char>(text[i + k]);
            const unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
            if (c < low || c > high) {
                good = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            taken = k + 1;
        }
        if (!good) {
            out += static_cast<wchar_t>(0xFFFD);  // one per maximal invalid part
            i += taken;
            continue;
        }
        // Past the basic plane the value is split into a pair: 0x1F600 less 0x10000 is 0xF600,
        // giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string wtf8(std::wstring_view text) {
    std::string out;
    narrow(text, Surrogates::Generalized, out);
    return out;
}

std::optional<std::string> utf8_strict(std::wstring_view text) {
    std::string out;
    if (!narrow(text, Surrogates::Refuse, out)) return std::nullopt;
    return out;
}

std::string utf8_lossy(std::wstring_view text) {
    std::string out;
    narrow(text, Surrogates::Replace, out);
    return out;
}

// FormatMessageW allocates the message and LocalFree releases it; the line end and spaces the
// system puts at its end are trimmed, and when no message comes the fixed fallback is used, the
// code being added in either case.
std::string error_text(unsigned long code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text;
    if (length != 0 && message != nullptr) {
        std::wstring_view view(message, length);
        while (!view.empty() && (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' '))
            view.remove_suffix(1);
        text = utf8_lossy(view);
    }
    if (message != nullptr) LocalFree(message);
    if (text.empty()) text = "system error";
    return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace orvane::platform::win
