#include "shell/run.hpp"

#include <QApplication>
#include <QMetaObject>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "core/dispatcher.hpp"
#include "core/json.hpp"
#include "core/messages.hpp"
#include "core/output_reader.hpp"
#include "core/server_events.hpp"
#include "core/server_process.hpp"
#include "platform/end_request.hpp"
#include "platform/process.hpp"
#include "shell/app_context.hpp"
#include "shell/bridge.hpp"
#include "shell/context_thread.hpp"
#include "shell/dialogs.hpp"
#include "shell/downloads.hpp"
#include "shell/event_batcher.hpp"
#include "shell/host_operations.hpp"
#include "shell/main_window.hpp"
#include "shell/opener.hpp"
#include "shell/page_scripts.hpp"
#include "shell/scheme_handler.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_file.hpp"
#include "shell/start_guard.hpp"
#include "shell/tray.hpp"
#include "shell/utf8_text.hpp"
#include "shell/web_page.hpp"

namespace orvane::shell {

namespace {

// The command tasks still under way at the end are given this long before the program
// ends regardless.
constexpr int kTaskDrainMs = 10000;

[[noreturn]] void fail_start(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(EXIT_CODE_CONTEXT_PANIC);
}

void apply_identity(const Identity& identity) {
    QCoreApplication::setApplicationName(identity.product_name);
    QCoreApplication::setApplicationVersion(identity.version);
    QCoreApplication::setOrganizationName(identity.organisation);
    QCoreApplication::setOrganizationDomain(identity.identifier);
    QGuiApplication::setApplicationDisplayName(identity.product_name);
    QGuiApplication::setDesktopFileName(identity.identifier);
}

// The window draws its page on the processor, and so does the web engine. The program
// sits beside a model server that wants all of the graphics card's memory and time, and
// the page (a form, a console) costs little to draw in software; on a machine without a
// graphics card, drawing through a software OpenGL instead kept several cores busy while
// the console followed a flood of output. Who names a scene graph backend of their own in
// the environment gets it.
void choose_rendering() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace

int run() {
    // The application builder: the page's scheme must be known before the application.
    register_page_scheme();
    choose_rendering();
    static int argc = 1;
    static char program_name[] = "orvane";
    static char* argv[] = {program_name, nullptr};
    auto start_guard = std::make_unique<StartGuard>(QString::fromLatin1(MSG_SETUP_FAILED) +
                                                    QString::fromLatin1(MSG_NO_WINDOW_SYSTEM));
    QApplication app(argc, argv);
    start_guard.reset();

    // Shared state first, then the facilities, the tray step and the dispatcher.
    EventBatcher events;
    core::ServerProcessState state;

    Dialogs dialogs;
    Opener opener;
    SecretStore secrets(QStringLiteral("com.tessaly.orvane"));
    HostOperations operations(events.listeners(), dialogs, opener, secrets);

    auto setup_step = [](const AppContext& context, QString& error) {
        const QImage& image = context.tray_icon.isNull() ? context.window_icon : context.tray_icon;
        return Tray::setup_tray(context.identity.product_name, image, error);
    };

    const core::Dispatcher dispatcher(events, state);
    HostBridge bridge(dispatcher, operations);
    QObject::connect(&events, &EventBatcher::batchReady, &bridge, &HostBridge::events);
    // Whatever a command sent before answering (a stop's "stopped") reaches the page first.
    bridge.set_before_answer([&events] { events.flush_all(); });
    bridge.set_on_events_handled([&events] { events.handled(); });

    // The application context, built on a thread of its own.
    ContextThreadResult built = build_context_on_thread(PageAssets::embedded());
    if (built.status == ContextThreadResult::Status::ThreadFailed) {
        fail_start(QString::fromLatin1(MSG_CONTEXT_THREAD_FAILED));
    }
    if (built.status == ContextThreadResult::Status::Panicked) {
        std::fputs(MSG_CONTEXT_PANICKED, stderr);
        std::fflush(stderr);
        std::exit(EXIT_CODE_CONTEXT_PANIC);
    }
    const AppContext context = std::move(*built.context);
    apply_identity(context.identity);

    // The page's settings, kept by the host as well (beside the web profile's data).
    SettingsFile settings(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                          QStringLiteral("/settings.json"));
    settings.set_on_write_changed([&app, &dialogs](const QString& error) {
        if (error.isEmpty()) return;
        QMetaObject::invokeMethod(
            &app,
            [&dialogs, error] {
                dialogs.message(QString::fromLatin1(MSG_SETTINGS_WRITE_FAILED) + error, QString(),
                                QStringLiteral("error"));
            },
            Qt::QueuedConnection);
    });
    operations.set_settings(&settings);

    // The window, then the tray step.
    std::unique_ptr<QWebEngineProfile> profile = create_page_profile(context);
    QString error;
    std::unique_ptr<QWebEngineView> window = create_main_window(context, *profile, opener, bridge, settings, error);
    if (!window) fail_start(QString::fromLatin1(MSG_SETUP_FAILED) + error);
    dialogs.set_parent_window(window.get());
    auto* page = qobject_cast<WebPage*>(window->page());

    // The console's log file and nothing else arrives as a download.
    Downloads downloads(*profile, dialogs);
    downloads.set_page(page);

    // The page's own close request (File > Exit) ends the program as the tray's Quit does.
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, &app,
                     [] { Tray::on_tray_menu_event(QStringLiteral("quit")); });

    // A page loaded again (its process ended, or it was taken off the program's origin)
    // starts with an empty console: its first line says why, once the page listens.
    std::optional<QString> restart_notice;
    QObject::connect(page, &WebPage::restarted, &app, [&restart_notice, page, &settings](const QString& reason) {
        restart_notice = QStringLiteral("[SYSTEM] The page was restarted: ") + reason + QLatin1Char('.');
        // The page comes back with the settings as they are now.
        put_settings_script(*page, settings);
    });
    operations.set_on_listen([&restart_notice, &events](const std::string& event) {
        if (event != core::EVENT_LOG || !restart_notice) return;
        // Shaped as every output line is; it tells of no error.
        const core::LogPayload line{core::LogStreamType::Stdout, core::log_line_text(to_utf8(*restart_notice))};
        events.emit(core::EVENT_LOG, core::to_json(line));
        restart_notice.reset();
    });

    std::unique_ptr<Tray> tray = setup_step(context, error);
    if (!tray) {
        fail_start(QString::fromLatin1(MSG_SETUP_FAILED) + QString::fromLatin1(MSG_SETUP_HOOK_ERROR) + error);
    }

    // A request from the system to end (a logout, a `kill`) ends the program as Quit does,
    // so the server is stopped below rather than left running without its console.
    platform::on_end_request([&app] {
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });

    int exit_code = 0;
    try {
        exit_code = app.exec();
    } catch (const std::exception& failure) {
        fail_start(QString::fromLatin1(MSG_RUN_FAILED) + QString::fromUtf8(failure.what()));
    }

    // The end: no server outlives the program. Calls under way finish first, so that a
    // start still in flight cannot leave a server behind.
    // Nobody reads events any more: a sender waiting for room in their queue goes on.
    events.close();
    // The server is stopped as Stop does; help runs and other children still under way
    // are ended with all they started, which also ends the calls waiting for them.
    state.shutdown(events);
    platform::end_every_tree();
    const bool drained = bridge.wait_for_tasks(kTaskDrainMs);
    state.shutdown(events);
    platform::end_every_tree();
    tray.reset();
    window.reset();
    profile.reset();
    if (!drained) {
        // A command still holds a worker (a long disk walk): end without waiting for it.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exit_code);
    }
    return exit_code;
}

}  // namespace orvane::shell
