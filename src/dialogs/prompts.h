#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Every message box and file dialog of the program goes through here, so that
// the questions can be answered by a script as well as by a person.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A question or a message; returns the button the user pressed (the escape button when closed).
    virtual QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
    // An open dialog for an existing file; empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter) = 0;
    // A save dialog; empty when cancelled. The default suffix is added when the name has none.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter, const QString &defaultSuffix) = 0;

    // A plain message box with an OK button.
    void message(QWidget *parent, const QString &text, const QString &title = QString());

    static Prompts &instance();
    // Installs another implementation (not owned); nullptr restores the dialogs.
    static void setInstance(Prompts *prompts);
};

// The real dialogs.
class DialogPrompts : public Prompts
{
public:
    QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
};

// Opening a file or a web address with its default application
// (QDesktopServices by default; never through a shell).
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener &urlOpener();
bool openUrl(const QUrl &url);
