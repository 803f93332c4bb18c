/*
 * Sends every message box and file dialog through one replaceable Prompts object. instance()
 * returns the implementation installed by setInstance, or else a function-static DialogPrompts
 * that shows real Qt dialogs. message() is built on the virtual ask(), so an installed
 * implementation also receives plain messages. Web addresses and files are opened through a
 * replaceable function object, which calls QDesktopServices until it is replaced.
 */
#include "dialogs/prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// Not owned; while it is null, instance() falls back to the real dialogs.
Prompts *g_installed = nullptr;
}

void Prompts::message(QWidget *parent, const QString &text, const QString &title)
{
    // An empty title is replaced by the application name, so the box never has a blank caption.
    ask(parent, QMessageBox::NoIcon, title.isEmpty() ? QApplication::applicationName() : title, text,
        QMessageBox::Ok, QMessageBox::Ok);
}

Prompts &Prompts::instance()
{
    static DialogPrompts dialogs;
    // The static DialogPrompts is created on the first call, whether or not another implementation
    // is installed.
    return g_installed ? *g_installed : dialogs;
}

void Prompts::setInstance(Prompts *prompts)
{
    g_installed = prompts;
}

QMessageBox::StandardButton DialogPrompts::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // exec() returns the pressed button as an int, which is cast back to the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString DialogPrompts::openFileName(QWidget *parent, const QString &title, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString DialogPrompts::saveFileName(QWidget *parent, const QString &title, const QString &folder,
                                    const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with nothing selected, gives an empty string, matching
    // openFileName's result on cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

UrlOpener &urlOpener()
{
    // A function-static callable, so callers can assign another opener through the returned
    // reference.
    static UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool openUrl(const QUrl &url)
{
    // Always goes through the current opener, so a replacement takes effect for later calls.
    return urlOpener()(url);
}
