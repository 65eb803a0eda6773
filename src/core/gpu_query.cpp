// GPU figures: the outside programs, their output readers and the graphics cards of the
// device tree (whose files the platform layer reads).

#include "core/gpu_query.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/utf8.hpp"
#include "platform/env.hpp"
#include "platform/process.hpp"
#include "platform/sysinfo.hpp"
#include "platform/text.hpp"

namespace orvane::core {

namespace {

// Tests ASCII digits only, independent of the locale, unlike std::isdigit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The name is lower-cased first, so the test is a case-insensitive substring search: "Remote
// Display Adapter" contains "remote" and is left out.
bool name_is_excluded(std::string_view name) {
    const std::string lower = platform::ascii_lower(name);
    for (const std::string_view exclude : GPU_NAME_EXCLUDES) {
        if (lower.find(exclude) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

Json to_json(const GpuInfo& gpu) {
    Json json = Json::object();
    json["name"] = gpu.name;
    json["vramGB"] = finite_or_null(gpu.vram_gb);
    json["usedVramGB"] = finite_or_null(gpu.used_vram_gb);
    json["freeVramGB"] = finite_or_null(gpu.free_vram_gb);
    json["gpuUtilPercent"] = gpu.gpu_util_percent.has_value() ? Json(*gpu.gpu_util_percent) : Json(nullptr);
    return json;
}

// Converts at 2^30 bytes to a gigabyte and keeps one decimal: 4293918720 bytes is 3.999 GiB, times
// 10 is 39.99, rounded to 40, so 4.0.
double bytes_to_gb_tenths(double bytes) { return std::round(bytes / 1073741824.0 * 10.0) / 10.0; }

// 6000 MiB is 5.859 GiB; times 10 is 58.59, rounded to 59, so 5.9.
double mib_to_gb_tenths(double mib) { return std::round(mib / 1024.0 * 10.0) / 10.0; }

// The shape is checked by hand before std::from_chars runs, because from_chars alone would accept
// "12" as a prefix of "12 MiB" and does not take a leading "+". The sign is therefore kept aside
// and applied at the end.
std::optional<double> read_decimal(std::string_view field) {
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    const std::size_t mantissa_start = i;
    std::size_t digits = 0;
    long leading = 0;  // digits before the point once leading zeros are gone
    bool seen_nonzero = false, after_point = false;
    // Counts the zeros between the point and the first nonzero digit, but only while no nonzero
    // digit has been seen. Together with leading, this gives the decimal position of the first
    // significant digit.
    long zeros_after_point = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (is_digit(c)) {
            ++digits;
            if (c != '0') seen_nonzero = true;
            if (!after_point && seen_nonzero) ++leading;
            if (after_point && !seen_nonzero) ++zeros_after_point;
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    long exponent = 0;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < field.size() && (field[i] == '+' || field[i] == '-')) exp_negative = field[i++] == '-';
        std::size_t exp_digits = 0;
        for (; i < field.size() && is_digit(field[i]); ++i, ++exp_digits) {
            // Growth stops once the exponent reaches 100000, so a long run of exponent digits
            // cannot overflow a long, yet the value is still marked as far out of range.
            if (exponent < 100000) exponent = exponent * 10 + (field[i] - '0');
        }
        if (exp_digits == 0) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    // Any text after the number, such as a unit, refuses the whole field.
    if (i != field.size()) return std::nullopt;

    const std::string_view body = field.substr(mantissa_start);
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value,
                                              std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, as a decimal reader gives.
        const long magnitude = (leading > 0 ? leading : -zeros_after_point) + exponent;
        value = (seen_nonzero && magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    // The sign applies to infinity and zero too, so "-0" gives -0.0.
    return negative ? -value : value;
}

std::optional<std::uint32_t> read_unsigned32(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    // Sixty-four bits hold one step past the limit: the largest value before a digit, 4294967295,
    // times 10 plus 9 still fits. The check after each digit therefore never misses an overflow,
    // and "4294967296" fails.
    std::uint64_t value = 0;
    for (const char c : field) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Each line is one GPU with comma-separated, trimmed fields: "Card A, 8192, 1024, 7168, 15" gives
// 8.0 GB total, 1.0 used, 7.0 free and 15 percent.
std::vector<GpuInfo> parse_nvidia_smi(std::string_view text) {
    std::vector<GpuInfo> gpus;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view line;
        if (end == std::string_view::npos) {
            line = text.substr(at);
            end = text.size();
        } else {
            line = text.substr(at, end - at);
            // A CRLF line end loses its carriage return here.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        at = end + 1;

        std::vector<std::string_view> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = line.find(',', from);
            fields.push_back(trim_white_space(
                line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        // An empty line yields one empty field and is skipped; a line with a name and a total is
        // enough.
        if (fields.size() < 2) continue;

        GpuInfo gpu;
        gpu.name = std::string(fields[0]);
        const double total = read_decimal(fields[1]).value_or(0.0);
        // A zero or unreadable total leaves vramGB null but keeps the GPU.
        if (total > 0) gpu.vram_gb = mib_to_gb_tenths(total);
        if (fields.size() > 2) {
            if (auto used = read_decimal(fields[2])) gpu.used_vram_gb = mib_to_gb_tenths(*used);
        }
        if (fields.size() > 3) {
            if (auto free = read_decimal(fields[3])) gpu.free_vram_gb = mib_to_gb_tenths(*free);
        }
        // An unreadable utilisation gives no figure rather than dropping the line.
        if (fields.size() > 4) gpu.gpu_util_percent = read_unsigned32(fields[4]);
        gpus.push_back(std::move(gpu));
    }
    return gpus;
}

std::vector<GpuInfo> parse_video_controllers(std::string_view text) {
    std::vector<GpuInfo> gpus;
    // Parsed with exceptions off, so malformed text comes back discarded and yields no GPU.
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) return gpus;
    std::vector<const Json*> elements;
    if (document.is_array()) {
        for (const Json& element : document) elements.push_back(&element);
    } else {
        elements.push_back(&document);
    }
    for (const Json* element : elements) {
        if (!element->is_object()) continue;
        const auto name = element->find("Name");
        if (name == element->end() || !name->is_string()) continue;
        const std::string& text_name = name->get_ref<const std::string&>();
        if (name_is_excluded(text_name)) continue;
        GpuInfo gpu;
        gpu.name = text_name;
        const auto ram = element->find("AdapterRAM");
        // An AdapterRAM that is absent or not a number leaves vramGB null.
        if (ram != element->end() && ram->is_number()) gpu.vram_gb = bytes_to_gb_tenths(ram->get<double>());
        gpus.push_back(std::move(gpu));
    }
    return gpus;
}

namespace {

// "0x10de" -> "10de"; std::nullopt unless four hex digits follow.
std::optional<std::string> pci_id(const std::optional<std::string>& text) {
    if (!text.has_value()) return std::nullopt;
    std::string_view id = *text;
    if (id.substr(0, 2) == "0x" || id.substr(0, 2) == "0X") id.remove_prefix(2);
    if (id.size() != 4) return std::nullopt;
    for (const char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return platform::ascii_lower(id);
}

bool starts_with_id(std::string_view line, std::string_view id) {
    // The id must be followed by a space or tab and at least one more character, so neither
    // "10de1" nor a bare "10de " matches.
    return line.size() > id.size() + 1 && line.substr(0, id.size()) == id &&
           (line[id.size()] == ' ' || line[id.size()] == '\t');
}

std::string_view after_id(std::string_view line, std::size_t id_size) {
    line.remove_prefix(id_size);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

}  // namespace

// Lines are skipped until the vendor's unindented line appears. After that, one-tab lines are its
// devices, two-tab lines are passed over, and the next unindented line ends the search. Comment
// and empty lines never change the state.
std::optional<std::string> PciIdsLookup::feed(std::string_view line) {
    if (done_) return std::nullopt;
    if (line.empty() || line[0] == '#') return std::nullopt;
    if (!vendor_name_.has_value()) {
        if (line[0] != '\t' && starts_with_id(line, vendor_))
            vendor_name_ = std::string(after_id(line, vendor_.size()));
        return std::nullopt;
    }
    if (line[0] != '\t') {  // the vendor's block has ended
        done_ = true;
        return std::nullopt;
    }
    if (line.size() > 1 && line[1] != '\t' && starts_with_id(line.substr(1), device_)) {
        done_ = true;
        // With the vendor line "10de  Vendor X" and the device line "\t1234  Card Y", the answer
        // is "Vendor X Card Y", decoded lossily as UTF-8.
        return decode_utf8_lossy(*vendor_name_ + " " + std::string(after_id(line.substr(1), device_.size())));
    }
    return std::nullopt;
}

std::vector<GpuInfo> read_drm_gpus(const DrmSources& sources) {
    std::vector<GpuInfo> gpus;
    for (const platform::DrmCard& card : platform::read_drm_cards(sources.drm_root)) {
        const auto vendor = pci_id(card.vendor);
        const auto device = pci_id(card.device);
        // A card whose vendor or device id is missing or is not four hex digits is left out.
        if (!vendor.has_value() || !device.has_value()) continue;
        // The first database found is the one consulted.
        PciIdsLookup lookup(*vendor, *device);
        std::optional<std::string> name;
        platform::read_first_file_lines(sources.pci_ids_files, [&](std::string_view line) {
            name = lookup.feed(line);
            // Returning false stops the reading once a name is found or the vendor's block is
            // over, so the rest of the database is not read.
            return !name.has_value() && !lookup.done();
        });
        GpuInfo gpu;
        // Without a name, the ids are used instead, as in "PCI 10de:1234"; the exclusion test
        // applies to this name too.
        gpu.name = name.value_or("PCI " + *vendor + ":" + *device);
        if (name_is_excluded(gpu.name)) continue;
        if (card.vram_total.has_value()) {
            // mem_info_vram_total is read as bytes; unreadable text leaves vramGB null.
            if (const auto bytes = read_decimal(*card.vram_total)) gpu.vram_gb = bytes_to_gb_tenths(*bytes);
        }
        gpus.push_back(std::move(gpu));
    }
    return gpus;
}

namespace {

// Runs a bare-named outside program to its end; std::nullopt when it is not found, cannot
// start or runs past `limit` (it is then ended).
std::optional<platform::RunOutput> run_tool(const char* name, const std::vector<std::string>& args,
                                            std::chrono::milliseconds limit) {
    const std::optional<std::string> program = platform::find_program(name);
    if (!program.has_value()) return std::nullopt;
    platform::SpawnSpec spec;
    spec.program = *program;
    spec.args = args;
    spec.stdin_mode = platform::StdinMode::Null;
    platform::RunOutput run = platform::run_to_end(spec, limit);
    // The exit status is left to the caller.
    if (!run.started || run.timed_out) return std::nullopt;
    return run;
}

}  // namespace

std::vector<GpuInfo> query_nvidia_gpus(std::chrono::milliseconds limit) {
    const auto run = run_tool(NVIDIA_SMI, {std::begin(NVIDIA_SMI_ARGS), std::end(NVIDIA_SMI_ARGS)}, limit);
    // Only a run that exits with code 0 counts; its output is decoded as UTF-8 before parsing.
    if (!run.has_value() || !run->status.exited || run->status.code != 0) return {};
    return parse_nvidia_smi(decode_utf8_lossy(run->out));
}

std::vector<GpuInfo> query_video_controllers(std::chrono::milliseconds limit) {
    const auto run = run_tool(POWERSHELL, {std::begin(VIDEO_CONTROLLER_QUERY), std::end(VIDEO_CONTROLLER_QUERY)},
                              limit);
    // The exit status is not checked here, since unreadable output already yields no GPU.
    if (!run.has_value()) return {};
    return parse_video_controllers(run->out);
}

std::vector<GpuInfo> query_gpus(const GpuSources& sources) {
    std::vector<GpuInfo> gpus = query_nvidia_gpus(sources.limit);
    // Any nvidia-smi failure, and a run that lists no GPU, both fall through to the platform's
    // second source, whose own empty answer is final.
    if (!gpus.empty()) return gpus;
    if (platform::gpu_fallback() == platform::GpuFallback::VideoControllers)
        return query_video_controllers(sources.limit);
    return read_drm_gpus(sources.drm);
}

}  // namespace orvane::core
