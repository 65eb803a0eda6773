// The graphics cards of the device tree and the PCI ids databases: plain files, read the
// same way wherever they exist.

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/dir.hpp"
#include "platform/sysinfo.hpp"

namespace orvane::platform {

namespace {

// The first line of a small file, without its line end; std::nullopt when unreadable.
std::optional<std::string> first_line(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The number N of a "cardN" folder name, or -1.
long card_number(std::string_view name) {
    if (name.substr(0, 4) != "card" || name.size() == 4 || name.size() > 12) return -1;
    long number = 0;
    for (const char c : name.substr(4)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::vector<DrmCard> read_drm_cards(const std::string& root) {
    const DirListing listing = list_dir(root);
    std::vector<std::pair<long, std::string>> numbered;
    for (const DirEntry& entry : listing.entries) {
        const long number = card_number(entry.name);
        if (number >= 0) numbered.emplace_back(number, entry.name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<DrmCard> cards;
    for (const auto& [number, name] : numbered) {
        const std::string device_dir = root + "/" + name + "/device";
        cards.push_back(DrmCard{name, first_line(device_dir + "/vendor"), first_line(device_dir + "/device"),
                                first_line(device_dir + "/mem_info_vram_total")});
    }
    return cards;
}

bool read_first_file_lines(const std::vector<std::string>& files, const std::function<bool(std::string_view)>& line) {
    for (const std::string& path : files) {
        std::ifstream file(path, std::ios::binary);
        if (!file) continue;
        std::string text;
        while (std::getline(file, text)) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (!line(text)) break;
        }
        return true;
    }
    return false;
}

}  // namespace orvane::platform
