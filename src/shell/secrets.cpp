/*
 * Reads, writes and removes the two allowed secrets in the system keychain through QtKeychain
 * jobs. Each request is first checked against the allowed ids, then waits on the keyring unlock
 * step. A job starts only when that step reports Ready, and the job's finished signal answers the
 * caller's callback. Unlock outcomes other than Ready, and keychain errors, become failed results
 * with readable text.
 */
#include "shell/secrets.hpp"

#include <qt6keychain/keychain.h>

namespace orvane::shell {

namespace {

QString unavailable(const QKeychain::Job& job) {
    return QStringLiteral("Secret store unavailable: ") + job.errorString();
}

void prepare(QKeychain::Job& job, const QString& id) {
    // Auto-delete frees each job after it emits finished, so no handler keeps a job pointer past
    // its own run.
    job.setAutoDelete(true);
    job.setInsecureFallback(false);  // never a plain-text copy
    job.setKey(id);
}

}  // namespace

SecretStore::SecretStore(QString service, QObject* parent)
    : QObject(parent), service_(std::move(service)), unlock_(QDBusConnection::sessionBus()) {}

// done is moved into the unlock callback and then either handed on to job or called directly, so
// each listed outcome ends in a single answer.
void SecretStore::when_ready(Done done, std::function<void(Done)> job) {
    unlock_.ensure([done = std::move(done), job = std::move(job)](KeyringUnlock::Outcome outcome) mutable {
        switch (outcome) {
        case KeyringUnlock::Outcome::Ready: job(std::move(done)); return;
        case KeyringUnlock::Outcome::NoStore:
            done(Result{false, std::nullopt, QString::fromLatin1(MSG_SECRET_NO_STORE)});
            return;
        case KeyringUnlock::Outcome::Locked:
            done(Result{false, std::nullopt, QString::fromLatin1(MSG_SECRET_LOCKED)});
            return;
        }
    });
}

// Only these two ids pass; any other id is answered at once, before the keyring is touched.
bool SecretStore::is_secret_id(const QString& id) {
    return id == QLatin1String("api_key") || id == QLatin1String("hf_token");
}

void SecretStore::get(const QString& id, Done done) {
    if (!is_secret_id(id)) {
        done(Result{false, std::nullopt, QStringLiteral("Unknown secret id: ") + id});
        return;
    }
    // id is captured by value because this lambda may run after the caller has returned, once
    // unlocking completes.
    when_ready(std::move(done), [this, id](Done ready) {
        auto* job = new QKeychain::ReadPasswordJob(service_, this);
        prepare(*job, id);
        // The finished signal passes the job itself; the downcast holds because this handler is
        // connected only to the read job made just above.
        connect(job, &QKeychain::Job::finished, this, [done = std::move(ready)](QKeychain::Job* finished) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
            if (read->error() == QKeychain::NoError) {
                done(Result{true, read->textData(), {}});
            } else if (read->error() == QKeychain::EntryNotFound) {
                done(Result{true, std::nullopt, {}});
            } else {
                done(Result{false, std::nullopt, unavailable(*read)});
            }
        });
        job->start();
    });
}

void SecretStore::set(const QString& id, const QString& value, Done done) {
    if (!is_secret_id(id)) {
        done(Result{false, std::nullopt, QStringLiteral("Unknown secret id: ") + id});
        return;
    }
    when_ready(std::move(done), [this, id, value](Done ready) {
        QKeychain::Job* job = nullptr;
        // An empty value selects a delete job instead of storing an empty secret.
        if (value.isEmpty()) {
            job = new QKeychain::DeletePasswordJob(service_, this);
        } else {
            auto* write = new QKeychain::WritePasswordJob(service_, this);
            write->setTextData(value);
            job = write;
        }
        prepare(*job, id);
        // removing is copied into the handler so that a not-found result can be judged by which
        // kind of job ran.
        const bool removing = value.isEmpty();
        connect(job, &QKeychain::Job::finished, this, [done = std::move(ready), removing](QKeychain::Job* finished) {
            const auto error = finished->error();
            // Removing a secret that is not stored leaves the wanted state.
            if (error == QKeychain::NoError || (removing && error == QKeychain::EntryNotFound)) {
                done(Result{true, std::nullopt, {}});
            } else {
                done(Result{false, std::nullopt, unavailable(*finished)});
            }
        });
        job->start();
    });
}

}  // namespace orvane::shell
