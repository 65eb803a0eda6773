#include "shell/start_guard.hpp"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "shell/run.hpp"

namespace orvane::shell {

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;  // the context's pointers need not outlive the call: a copy
    QString text;
};

// One guard at a time: Qt's message handler is a plain function.
std::mutex held_mutex;
QString failure_prefix;
QtMessageHandler previous_handler = nullptr;
std::vector<Held> held;

// Qt's first warning of the time says what was missing ("could not connect to display
// :5"); its fatal message ("no Qt platform plugin could be initialized...") only that it
// gave up.
void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(held_mutex);
    if (type != QtFatalMsg) {
        held.push_back({type, QByteArray(context.category), text});
        return;
    }
    QString why = text;
    for (const Held& message : held) {
        if (message.type == QtWarningMsg || message.type == QtCriticalMsg) {
            why = message.text;
            break;
        }
    }
    const QByteArray line = (failure_prefix + why.simplified() + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    // Nothing of the program runs yet that an exit would need to finish.
    std::_Exit(EXIT_CODE_CONTEXT_PANIC);
}

}  // namespace

StartGuard::StartGuard(QString prefix) {
    std::lock_guard lock(held_mutex);
    failure_prefix = std::move(prefix);
    held.clear();
    previous_handler = qInstallMessageHandler(hold);
}

StartGuard::~StartGuard() {
    std::vector<Held> messages;
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard lock(held_mutex);
        previous = previous_handler;
        messages = std::exchange(held, {});
    }
    qInstallMessageHandler(previous);
    for (const Held& message : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace orvane::shell
