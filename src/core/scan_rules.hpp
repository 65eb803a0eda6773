#pragma once
// The asset scan's data tables (one column per platform family) and its rules on names,
// sizes and lists. Everything here is pure and the same code for every platform.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.hpp"

namespace orvane::core {

// Where and for what the scan looks on one platform family.
struct ScanTable {
    const char* home_variable;                                  // the variable naming the home folder
    char path_list_separator;                                   // between the folders of PATH
    std::vector<std::vector<std::string>> home_search_subdirs;  // joined to the home folder
    std::vector<std::string> fixed_search_dirs;
    std::vector<std::string> path_binary_names;  // probed in each PATH folder
    std::vector<std::string> walk_binary_names;  // lower-cased names taken by the walk
    bool walk_binary_needs_execute_bit;          // POSIX: only files that may be executed
};

const ScanTable& windows_scan_table();
const ScanTable& linux_scan_table();
// The table of the platform this program was built for.
const ScanTable& native_scan_table();

inline constexpr int SCAN_MAX_DEPTH = 4;
inline constexpr std::string_view GGUF_EXTENSION = ".gguf";
inline constexpr std::string_view SKIPPED_DIR_NAMES[] = {"node_modules", "$Recycle.Bin"};
inline constexpr std::string_view PROJECTOR_MARKERS[] = {"mmproj", "clip", "projector"};
inline constexpr std::string_view LORA_MARKERS[] = {"lora", "adapter"};
// llama.cpp's vocabulary test files (its models/ folder holds a dozen, "ggml-vocab-phi-3.gguf"
// and the like): a tokenizer without weights, which no server can load as a model.
inline constexpr std::string_view VOCAB_FILE_PREFIX = "ggml-vocab-";

// Lower-cases a text for comparison with the ASCII names and markers of these tables.
// A-Z map to a-z, and the two characters whose full Unicode lower-case mapping holds ASCII
// letters are mapped too (U+212A KELVIN SIGN to "k", U+0130 to "i" and U+0307); every
// other character whose lower-case form is not ASCII stays as it is, which cannot change
// whether an ASCII marker is found in the text or an ASCII name equals it.
std::string lower_for_match(std::string_view text);

// A folder entry's name as text. Windows names are UTF-16: a lone surrogate, which the
// Windows listing writes in its generalized three-byte form, becomes one U+FFFD. POSIX
// names are bytes: decode_utf8_lossy. Every other invalid sequence becomes U+FFFD.
std::string name_text(std::string_view name, platform::OsFamily family = platform::os_family());

enum class GgufKind { Model, Projector, Lora };
// Which list a GGUF file belongs to, by its lower-cased name.
GgufKind classify_gguf(std::string_view lower);

// "server" when the lower-cased name contains "server", else "cli".
std::string binary_kind(std::string_view name);

// Size in gigabytes with two decimals: round(n / 2^30 * 100), halves away from zero, / 100.
double bytes_to_gb_hundredths(std::uint64_t bytes);

// The walk's filter on an entry's name: false for names beginning with "." and for the
// skipped folder names (exact, letter case included).
bool keep_walk_entry(std::string_view name);

// What a walked file is, by its name. A vocabulary file of llama.cpp is none.
enum class WalkHit { None, Binary, Gguf };
WalkHit walk_hit_of(const ScanTable& table, std::string_view name);

// Removes every record whose `path` text has been seen earlier in the list; the rest keep
// their order.
template <class Record>
void dedup_by_path(std::vector<Record>& records);

}  // namespace orvane::core

#include "core/scan_rules_impl.hpp"
