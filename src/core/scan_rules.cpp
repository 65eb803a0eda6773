// The asset scan's tables and its rules on names and sizes.

#include "core/scan_rules.hpp"

#include <algorithm>
#include <cmath>

#include "core/utf8.hpp"
#include "platform/env.hpp"
#include "platform/text.hpp"

namespace orvane::core {

namespace {

using HomeRows = std::vector<std::vector<std::string>>;

// The folders under the home folder searched on every platform; Windows adds WinGet's.
const HomeRows HOME_ROWS_SHARED = {
    {"Downloads"},
    {"Documents"},
    {"Projects"},
    {"Models"},
    {".cache", "lm-studio", "models"},
    {".ollama", "models"},
    {".cache", "huggingface", "hub"},
    {".local", "bin"},
    {"llama.cpp"},
    {"llama.cpp", "build", "bin"},
    {"llamacpp"},
    {"models"},
};

// Takes rows by value and appends to the copy, so HOME_ROWS_SHARED itself stays as the Linux table
// uses it.
HomeRows with_row(HomeRows rows, std::vector<std::string> row) {
    rows.push_back(std::move(row));
    return rows;
}

}  // namespace

const ScanTable& windows_scan_table() {
    // Built once on first call; later calls return the same object. The walk names are compared
    // with lower-cased file names, so they are written in lower case.
    static const ScanTable table{
        "USERPROFILE",
        ';',
        with_row(HOME_ROWS_SHARED, {"AppData", "Local", "Microsoft", "WinGet", "Packages"}),
        {"C:\\llamacpp", "C:\\llamacpp\\build\\bin", "C:\\llama", "C:\\llama.cpp", "D:\\llamacpp", "D:\\llama",
         "D:\\models", "E:\\models", "C:\\ai\\models", "C:\\ProgramData\\chocolatey\\bin"},
        {"llama-server.exe", "llama-cli.exe", "llama-bench.exe", "llama-server", "llama-cli"},
        {"llama-server.exe", "llama-cli.exe", "llama-bench.exe", "llama.exe"},
        false,
    };
    return table;
}

const ScanTable& linux_scan_table() {
    static const ScanTable table{
        "HOME",
        ':',
        HOME_ROWS_SHARED,
        {"/opt/llamacpp", "/opt/llamacpp/build/bin", "/opt/llama", "/opt/llama.cpp", "/opt/llama.cpp/build/bin",
         "/opt/models", "/srv/models"},
        {"llama-server", "llama-cli", "llama-bench"},
        {"llama-server", "llama-cli", "llama-bench", "llama"},
        true,
    };
    return table;
}

const ScanTable& native_scan_table() {
    // Chosen from os_family on each call; both tables stay reachable directly through their own
    // functions.
    return platform::os_family() == platform::OsFamily::Windows ? windows_scan_table() : linux_scan_table();
}

std::string lower_for_match(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    // Works byte by byte: A-Z are lowered, the two multi-byte sequences below are replaced whole,
    // and every other byte, other UTF-8 bytes included, is copied as is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            lower += platform::ascii_lower(c);
        } else if (text.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
            lower += 'k';
            // Skips the sign's two remaining bytes, so the three-byte sign shrinks to one byte.
            i += 2;
        } else if (text.substr(i, 2) == "\xC4\xB0") {  // U+0130 CAPITAL I WITH DOT ABOVE
            lower += "i\xCC\x87";
            // The two-byte character grows to three bytes here, so the output length can differ
            // from the input's.
            i += 1;
        } else {
            lower += c;
        }
    }
    return lower;
}

std::string name_text(std::string_view name, platform::OsFamily family) {
    // Outside Windows, or with no 0xED byte, which every generalized surrogate begins with, the
    // whole name is decoded in one go.
    if (family != platform::OsFamily::Windows || name.find('\xED') == std::string_view::npos)
        return decode_utf8_lossy(name);
    std::string text;
    std::size_t from = 0;
    for (std::size_t i = 0; i + 2 < name.size(); ++i) {
        const auto b1 = static_cast<unsigned char>(name[i + 1]);
        const auto b2 = static_cast<unsigned char>(name[i + 2]);
        // Matches ED A0..BF 80..BF, the three-byte form of U+D800..U+DFFF; "a", that form, "b"
        // becomes "a", U+FFFD, "b".
        if (static_cast<unsigned char>(name[i]) == 0xED && b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF) {
            text += decode_utf8_lossy(name.substr(from, i - from));
            text += "\xEF\xBF\xBD";
            from = i + 3;
            // With the loop's ++i this resumes right after the replaced triple.
            i += 2;
        }
    }
    text += decode_utf8_lossy(name.substr(from));
    return text;
}

namespace {

bool contains_any(std::string_view text, const std::string_view* begin, const std::string_view* end) {
    for (auto it = begin; it != end; ++it) {
        if (text.find(*it) != std::string_view::npos) return true;
    }
    return false;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

GgufKind classify_gguf(std::string_view lower) {
    // Any marker anywhere in the name decides; projector markers win over LoRA ones, and anything
    // else is a model.
    if (contains_any(lower, std::begin(PROJECTOR_MARKERS), std::end(PROJECTOR_MARKERS))) {
        return GgufKind::Projector;
    }
    if (contains_any(lower, std::begin(LORA_MARKERS), std::end(LORA_MARKERS))) return GgufKind::Lora;
    return GgufKind::Model;
}

std::string binary_kind(std::string_view name) {
    // Example: "llama-server.exe" gives "server", "llama-bench" gives "cli".
    return lower_for_match(name).find("server") != std::string::npos ? "server" : "cli";
}

double bytes_to_gb_hundredths(std::uint64_t bytes) {
    // Example: 4,831,838,208 bytes is 4.5 times 2^30, so x is 450 and the result 4.5; 0 bytes
    // gives 0.
    const double x = static_cast<double>(bytes) * 0x1p-30 * 100.0;
    return std::round(x) / 100.0;  // std::round takes halves away from zero
}

bool keep_walk_entry(std::string_view name) {
    // An empty name is kept; "." and ".." begin with a dot and are dropped.
    if (!name.empty() && name.front() == '.') return false;
    for (const std::string_view skipped : SKIPPED_DIR_NAMES) {
        if (name == skipped) return false;
    }
    return true;
}

namespace {

// `text` lower-cased equals `lower` (an ASCII text), for an ASCII `text`.
bool ascii_equals_lower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (platform::ascii_lower(text[i]) != lower[i]) return false;
    }
    return true;
}

// Any byte 0x80 or above makes the name non-ASCII, even a byte of invalid UTF-8.
bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

WalkHit walk_hit_of(const ScanTable& table, std::string_view name) {
    // Called for every file of a walk: ASCII names, nearly all of them, are compared in
    // place; others are lower-cased first.
    if (is_ascii(name)) {
        // Example: "LLAMA-SERVER" matches "llama-server" here, "Q4.GGUF" is a GGUF hit, and
        // "ggml-vocab-phi-3.gguf" is none.
        for (const std::string& binary : table.walk_binary_names) {
            if (ascii_equals_lower(name, binary)) return WalkHit::Binary;
        }
        const bool gguf = name.size() >= GGUF_EXTENSION.size() &&
                          ascii_equals_lower(name.substr(name.size() - GGUF_EXTENSION.size()), GGUF_EXTENSION);
        const bool vocab = name.size() >= VOCAB_FILE_PREFIX.size() &&
                           ascii_equals_lower(name.substr(0, VOCAB_FILE_PREFIX.size()), VOCAB_FILE_PREFIX);
        return gguf && !vocab ? WalkHit::Gguf : WalkHit::None;
    }
    // Non-ASCII names are lowered through lower_for_match, so a Kelvin sign in place of "K" still
    // compares as 'k'.
    const std::string lower = lower_for_match(name);
    for (const std::string& binary : table.walk_binary_names) {
        if (lower == binary) return WalkHit::Binary;
    }
    return ends_with(lower, GGUF_EXTENSION) && !lower.starts_with(VOCAB_FILE_PREFIX) ? WalkHit::Gguf : WalkHit::None;
}

}  // namespace orvane::core
