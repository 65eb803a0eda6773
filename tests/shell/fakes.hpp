#pragma once
// Stand-ins for the facilities the host operations use: each records what it was asked
// and answers when the test says so, so that no window, browser or secret store is met.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

#include "shell/dialogs.hpp"
#include "shell/opener.hpp"
#include "shell/secrets.hpp"

namespace orvane::shell::test {

class FakeDialogs : public Dialogs {
public:
    struct Request {
        QString kind;  // "open_file", "open_folder" or "save"
        QStringList filters;
        QString default_path;
        Done done;
    };
    struct Message {
        QString text, title, kind;
    };

    void open_file(const QStringList& filters, Done done) override {
        requests.push_back({QStringLiteral("open_file"), filters, {}, std::move(done)});
    }
    void open_folder(Done done) override {
        requests.push_back({QStringLiteral("open_folder"), {}, {}, std::move(done)});
    }
    void save(const QString& default_path, const QStringList& filters, Done done) override {
        requests.push_back({QStringLiteral("save"), filters, default_path, std::move(done)});
    }
    void message(const QString& text, const QString& title, const QString& kind) override {
        messages.push_back({text, title, kind});
    }

    std::vector<Request> requests;
    std::vector<Message> messages;
};

class FakeOpener : public Opener {
public:
    bool open(const QString& url) override {
        opened << url;
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

// Answers at once from a map, or fails every call with `failure` when it is set.
class FakeSecrets : public SecretStore {
public:
    FakeSecrets() : SecretStore(QStringLiteral("orvane-test")) {}
    void get(const QString& id, Done done) override {
        ++calls;
        if (failure) return done(Result{false, std::nullopt, *failure});
        const auto it = stored.find(id);
        done(Result{true, it == stored.end() ? std::nullopt : std::optional<QString>(it->second), {}});
    }
    void set(const QString& id, const QString& value, Done done) override {
        ++calls;
        if (failure) return done(Result{false, std::nullopt, *failure});
        if (value.isEmpty()) {
            stored.erase(id);
        } else {
            stored[id] = value;
        }
        done(Result{true, std::nullopt, {}});
    }
    std::map<QString, QString> stored;
    std::optional<QString> failure;
    int calls = 0;
};

}  // namespace orvane::shell::test
