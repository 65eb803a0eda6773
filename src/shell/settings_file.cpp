/*
 * Keeps the page's text settings in memory and saves them to a JSON file on a background writer
 * thread. keep checks names and the total size under the mutex, applies the whole batch and bumps
 * a counter. The writer wakes on that counter, writes the latest full map outside the lock, and
 * records how far it got. flush waits until the writer has caught up with everything kept so far.
 * The write-changed callback runs only when a write's success differs from the last one, and an
 * exit hook flushes the live instance.
 */
#include "shell/settings_file.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include "core/json.hpp"
#include "shell/save_file.hpp"
#include "shell/utf8_text.hpp"

namespace orvane::shell {

namespace {

// rfind starting at position 0 only matches at the start, so a name counts only when it begins
// with SETTING_NAME_PREFIX.
bool is_setting_name(const std::string& name) { return name.rfind(SETTING_NAME_PREFIX, 0) == 0; }

std::string settings_json(const std::map<std::string, std::string>& settings) {
    core::Json object = core::Json::object();
    for (const auto& [name, text] : settings) object[name] = text;
    return core::json_text_lossy(object);
}

// The set in the file; empty when the file is absent or is not one.
std::map<std::string, std::string> read_settings(const QString& path, std::size_t& size) {
    std::map<std::string, std::string> settings;
    size = 0;
    QFile file(path);
    // A file over twice the limit is skipped without reading, and a failed open also gives an
    // empty set.
    if (file.size() > 2 * static_cast<qint64>(SETTINGS_SIZE_LIMIT) || !file.open(QIODevice::ReadOnly)) return settings;
    const QByteArray bytes = file.readAll();
    const core::Payload parsed = core::Payload::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                                                      false);
    if (!parsed.is_object()) return settings;
    for (const auto& [name, text] : parsed.items()) {
        if (!is_setting_name(name) || !text.is_string()) continue;
        const auto& value = text.get_ref<const std::string&>();
        // Size counts name and value bytes. Reading stops at the first pair that would push the
        // total past the limit, and the pairs before it are kept.
        if (size + name.size() + value.size() > SETTINGS_SIZE_LIMIT) break;
        size += name.size() + value.size();
        settings.emplace(name, value);
    }
    return settings;
}

// The set in use, written out once more when the program ends by exit() from within the
// event loop (Qt does so when the display goes away, as at a logout).
std::mutex live_mutex;
// live points at the instance the exit hook flushes; live_mutex stops the destructor's clearing
// from racing with that flush.
SettingsFile* live = nullptr;

void flush_at_exit() {
    std::lock_guard lock(live_mutex);
    if (live) live->flush();
}

}  // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {
    settings_ = read_settings(path_, size_);
    writer_ = std::thread([this] { write_loop(); });
    std::lock_guard lock(live_mutex);
    live = this;
    // The static makes the atexit registration happen once per process, however many instances are
    // built.
    static const bool registered = std::atexit(flush_at_exit) == 0;
    (void)registered;
}

SettingsFile::~SettingsFile() {
    {
        std::lock_guard lock(live_mutex);
        if (live == this) live = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The writer returns only when nothing kept is left unwritten, so joining also waits for the
    // final write.
    writer_.join();
}

std::string SettingsFile::snapshot_json() const {
    std::lock_guard lock(mutex_);
    return settings_json(settings_);
}

bool SettingsFile::keep(const Entries& entries, std::string& refusal) {
    {
        std::lock_guard lock(mutex_);
        std::size_t size = size_;
        for (const auto& [name, text] : entries) {
            if (!is_setting_name(name)) {
                refusal = MSG_SETTING_NAME + name;
                return false;
            }
            const auto old = settings_.find(name);
            // A replaced setting's old name and value bytes come off the running total before the
            // new ones go on; for example, a total of 100 with a 3+10 pair replaced by 3+20
            // becomes 110.
            if (old != settings_.end()) size -= old->first.size() + old->second.size();
            size += name.size() + text.size();
        }
        // The limit is checked on the whole batch, so either every entry is applied or none is;
        // refusal names the first bad name or the size.
        if (size > SETTINGS_SIZE_LIMIT) {
            refusal = MSG_SETTINGS_TOO_LARGE;
            return false;
        }
        for (const auto& [name, text] : entries) settings_[name] = text;
        size_ = size;
        // kept_ counts accepted batches; the writer and flush compare it with written_.
        ++kept_;
    }
    changed_.notify_all();
    return true;
}

void SettingsFile::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = kept_;
    // Waits only for batches kept before this call; later keeps do not lengthen the wait.
    changed_.wait(lock, [&] { return written_ >= target; });
}

void SettingsFile::set_on_write_changed(WriteChanged step) {
    std::lock_guard lock(mutex_);
    on_write_changed_ = std::move(step);
}

void SettingsFile::write_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || kept_ > written_; });
        // Reaching here with nothing pending means the wake came from stopping_.
        if (kept_ == written_) return;  // stopping, with everything written
        // The latest set: changes that came during a write are taken by the next one.
        const std::uint64_t taking = kept_;
        const QByteArray bytes = QByteArray::fromStdString(settings_json(settings_));
        lock.unlock();
        QString error;
        const QString folder = QFileInfo(path_).absolutePath();
        // The folder is made first; if that fails, the error gets its own text and the file write
        // is not tried.
        const bool ok = QDir().mkpath(folder) ? write_file_whole(path_, bytes, error)
                                              : (error = QStringLiteral("Could not make the folder ") + folder, false);
        lock.lock();
        written_ = taking;
        // The test is true only when this result differs from the last one, such as a first
        // failure or the first success after failures, so the callback hears of changes rather
        // than of every write.
        const bool report = failing_ == ok;
        failing_ = !ok;
        const WriteChanged step = report ? on_write_changed_ : WriteChanged();
        lock.unlock();
        changed_.notify_all();
        // The callback runs with the lock released, so it may call back into this object; an empty
        // text means writes succeed again.
        if (step) step(ok ? QString() : error);
        lock.lock();
    }
}

}  // namespace orvane::shell
