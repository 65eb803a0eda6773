#pragma once
// A new folder under the system's temporary folder for one test, removed with everything
// in it at the end: the one way the core's tests make one.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace orvane::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "orvane-test") {
        std::random_device device;
        std::mt19937_64 random(
            device() ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / (prefix + "-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(path_, error)) break;
            if (error) throw std::filesystem::filesystem_error("cannot make a temporary folder", path_, error);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder, or a path below it, as text.
    std::string text(const std::string& relative = "") const {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }
    // Writes `content` into the file at `relative`, making the folders on the way.
    std::string file(const std::string& relative, const std::string& content = "x") const {
        const std::filesystem::path at = path_ / relative;
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << content;
        return at.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace orvane::test
