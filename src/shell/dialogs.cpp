/*
 * Opens Qt file dialogs and message boxes without blocking, parented to the window when one is
 * set, and each deletes itself on close. A file dialog reports through its Done callback,
 * connected to finished(), either one path with native separators or nullopt. The message box
 * reports nothing back.
 */
#include "shell/dialogs.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>

namespace orvane::shell {

namespace {

void run_file_dialog(QFileDialog* dialog, const Dialogs::Done& done) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished() comes once, for accept and reject alike.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // Rejection, no selection, several paths or an empty path all answer nullopt.
        if (result == QDialog::Accepted && chosen.size() == 1 && !chosen.front().isEmpty()) {
            done(QDir::toNativeSeparators(chosen.front()));
        } else {
            done(std::nullopt);
        }
    });
    dialog->open();
}

void apply_filters(QFileDialog* dialog, const QStringList& filters) {
    if (filters.isEmpty()) return;  // every file
    dialog->setNameFilters(filters);
    // The first filter is preselected.
    dialog->selectNameFilter(filters.front());
}

}  // namespace

Dialogs::Dialogs(QObject* parent) : QObject(parent) {}

void Dialogs::open_file(const QStringList& filters, Done done) {
    // window_ is a QPointer, so when no window is set or it has been destroyed the dialog opens
    // without a parent. It starts in the home folder.
    auto* dialog = new QFileDialog(window_, open_file_title(), QDir::homePath());
    dialog->setObjectName(QStringLiteral("openFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    apply_filters(dialog, filters);
    run_file_dialog(dialog, done);
}

void Dialogs::open_folder(Done done) {
    auto* dialog = new QFileDialog(window_, open_folder_title(), QDir::homePath());
    dialog->setObjectName(QStringLiteral("openFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    run_file_dialog(dialog, done);
}

void Dialogs::save(const QString& default_path, const QStringList& filters, Done done) {
    // A bare file name is suggested in the user's home folder.
    QString start = QDir::homePath();
    if (!default_path.isEmpty()) {
        const QFileInfo info(default_path);
        // "log.txt" becomes "<home>/log.txt"; an absolute path is kept as given.
        start = info.isAbsolute() ? default_path : QDir(QDir::homePath()).filePath(default_path);
    }
    auto* dialog = new QFileDialog(window_, save_file_title(), start);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    apply_filters(dialog, filters);
    // Only the name part, e.g. "log.txt", goes into the name field; the folder comes from start.
    if (!default_path.isEmpty()) dialog->selectFile(QFileInfo(start).fileName());
    run_file_dialog(dialog, done);
}

void Dialogs::message(const QString& text, const QString& title, const QString& kind) {
    QMessageBox::Icon icon = QMessageBox::Information;
    // Any other kind, including an empty one, shows the information icon.
    if (kind == QLatin1String("warning")) icon = QMessageBox::Warning;
    if (kind == QLatin1String("error")) icon = QMessageBox::Critical;
    const QString shown_title = title.isEmpty() ? QCoreApplication::applicationName() : title;
    auto* box = new QMessageBox(icon, shown_title, text, QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("message"));
    // Markup in the text is shown as written rather than interpreted.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The page goes on at once; nothing reports when the box closes.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

}  // namespace orvane::shell
