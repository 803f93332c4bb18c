/*
 * Passes the map's messages, questions and image-file choices to the shared Prompts instance, so
 * that tests scripting Prompts answer them too.
 */
#include "shell/shellmapprompts.h"

#include "dialogs/prompts.h"

#include <QDir>

void ShellMapPrompts::message(QWidget *parent, const QString &text, const QString &title)
{
    Prompts::instance().message(parent, text, title);
}

bool ShellMapPrompts::question(QWidget *parent, const QString &title, const QString &text)
{
    // An Information box with Ok and Cancel, Ok as the default; only Ok counts as yes.
    return Prompts::instance().ask(parent, QMessageBox::Information, title, text,
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

QString ShellMapPrompts::openImageFile(QWidget *parent, const QString &title, const QString &filter)
{
    return Prompts::instance().openFileName(parent, title, QDir::homePath(), filter);
}
