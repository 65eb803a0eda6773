#pragma once
// The page's settings, kept by the host as well. The web engine writes the page's local
// storage to disk lazily, seconds after a change, so a crash, a killed login or a power
// cut lost what the user had just changed. The page hands each changed setting here too;
// the whole set is written at once, on a thread of its own, into one file that is
// replaced whole or not at all. The page reads the set back at its start (the script
// of settings_script.hpp). Secrets never reach this file: the page keeps them in the
// secret store.

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::shell {

// Only the page's own settings are kept: names that begin with this.
inline constexpr char SETTING_NAME_PREFIX[] = "orvane_";
// What the set may take in all, names and texts in UTF-8; far beyond real settings (an
// imported help of a few hundred options takes some hundred KiB).
inline constexpr std::size_t SETTINGS_SIZE_LIMIT = std::size_t{4} << 20;

inline constexpr char MSG_SETTING_NAME[] = "not a setting of the page: ";
inline constexpr char MSG_SETTINGS_TOO_LARGE[] = "the settings would grow past 4 MiB";
inline constexpr char MSG_SETTINGS_NOT_KEPT[] = "the host keeps no settings";
// Told to the user when the settings cannot be written (a full disk, say), then the error.
inline constexpr char MSG_SETTINGS_WRITE_FAILED[] =
    "Your settings could not be written to disk, so a change made now may be lost if Orvane is ended "
    "abruptly. ";

class SettingsFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Told, on the writer's thread, when writing starts failing (with the error) and when
    // it works again (with an empty text).
    using WriteChanged = std::function<void(const QString& error)>;

    // Reads the file at `path`; one that is absent, unreadable or not a set of settings
    // gives no settings (the page then goes by its local storage alone).
    explicit SettingsFile(QString path);
    // Writes what is still to be written first.
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // The settings as a JSON object of texts: the file's at start, then as kept since.
    std::string snapshot_json() const;

    // Takes `entries` (name, text) into the set and starts writing it. Refused, with
    // nothing taken, when a name is not the page's or the set would grow past the limit.
    bool keep(const Entries& entries, std::string& refusal);

    // Waits until everything kept so far is written, or its writing failed.
    void flush();

    void set_on_write_changed(WriteChanged step);

    const QString& path() const { return path_; }

private:
    void write_loop();

    const QString path_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> settings_;
    std::size_t size_ = 0;       // of the names and texts in settings_
    std::uint64_t kept_ = 0;     // changes taken so far
    std::uint64_t written_ = 0;  // changes the last finished write held
    bool failing_ = false;
    bool stopping_ = false;
    WriteChanged on_write_changed_;
    std::thread writer_;
};

}  // namespace orvane::shell
