/*
 * Makes the Secret Service's default collection usable through a chain of asynchronous D-Bus
 * calls: ensure queues the caller, read_alias resolves the "default" alias to a collection path,
 * read_locked reads its Locked property and unlock asks the service to unlock it, showing a prompt
 * when one is returned. Every branch ends in finish, which drops any prompt signal connection and
 * answers all queued callers with one outcome. refused_ stays set once a prompt is dismissed, so
 * later checks of a locked collection answer Locked without prompting.
 */
#include "shell/keyring_unlock.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace orvane::shell {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kNoObject = QStringLiteral("/");

}  // namespace

KeyringUnlock::KeyringUnlock(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void KeyringUnlock::ensure(Done done) {
    waiting_.push_back(std::move(done));
    // Only the first waiting caller starts the chain; finish empties waiting_, so the next ensure
    // starts a fresh one.
    if (waiting_.size() > 1) return;  // the check under way answers this one too
    if (!bus_.isConnected()) {
        // finish runs synchronously here, so done is called before ensure returns.
        finish(Outcome::NoStore);
        return;
    }
    read_alias();
}

void KeyringUnlock::read_alias() {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface,
                                                       QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    // The watcher is parented to this object and removed with deleteLater once it has fired.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            finish(Outcome::NoStore);
            return;
        }
        const QString collection = reply.value().path();
        // No default keyring yet: nothing is stored; writing makes one (with its own prompt).
        if (collection == kNoObject) {
            finish(Outcome::Ready);
            return;
        }
        read_locked(collection);
    });
}

void KeyringUnlock::read_locked(const QString& collection) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface name and the property name; the answer is a variant
    // holding a bool.
    call << kCollectionInterface << QStringLiteral("Locked");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, collection](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            finish(Outcome::NoStore);
            return;
        }
        // An unlocked collection is Ready; a locked one answers Locked without a new prompt once
        // the user has dismissed one in this run.
        if (!reply.value().variant().toBool()) {
            finish(Outcome::Ready);
        } else if (refused_) {
            finish(Outcome::Locked);
        } else {
            unlock(collection);
        }
    });
}

void KeyringUnlock::unlock(const QString& collection) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface,
                                                       QStringLiteral("Unlock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            finish(Outcome::NoStore);
            return;
        }
        // Unlock returns the unlocked objects and a prompt path; "/" means no prompt is needed,
        // and then an empty list means nothing was unlocked.
        const QString prompt = reply.argumentAt<1>().path();
        if (prompt == kNoObject) {
            finish(reply.argumentAt<0>().isEmpty() ? Outcome::Locked : Outcome::Ready);
            return;
        }
        // The desktop asks the user for the keyring's password; its answer ends the wait.
        prompt_ = prompt;
        // Completed is connected before Prompt is called, so a quick answer cannot be missed.
        bus_.connect(kService, prompt_, kPromptInterface, QStringLiteral("Completed"), this,
                     SLOT(prompt_completed(bool, QDBusVariant)));
        QDBusMessage show = QDBusMessage::createMethodCall(kService, prompt_, kPromptInterface,
                                                           QStringLiteral("Prompt"));
        // Prompt takes a window id; an empty string passes none.
        show << QString();
        auto* shown = new QDBusPendingCallWatcher(bus_.asyncCall(show), this);
        connect(shown, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* s) {
            s->deleteLater();
            // Only a failed Prompt call ends the wait here; otherwise Completed does.
            if (s->isError()) finish(Outcome::Locked);
        });
    });
}

void KeyringUnlock::prompt_completed(bool dismissed, const QDBusVariant&) {
    // A dismissal is remembered for the rest of this object's life.
    if (dismissed) refused_ = true;
    finish(dismissed ? Outcome::Locked : Outcome::Ready);
}

void KeyringUnlock::finish(Outcome outcome) {
    // The signal is disconnected before answering, so a late Completed for this prompt cannot call
    // finish again.
    if (!prompt_.isEmpty()) {
        bus_.disconnect(kService, prompt_, kPromptInterface, QStringLiteral("Completed"), this,
                        SLOT(prompt_completed(bool, QDBusVariant)));
        prompt_.clear();
    }
    std::vector<Done> done;
    // Swapping first lets a callback call ensure again and start a new check without this loop
    // touching the new queue.
    done.swap(waiting_);
    for (Done& answer : done) answer(outcome);
}

}  // namespace orvane::shell
