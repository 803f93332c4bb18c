/*
 * Implements the map's prompts with modal Qt dialogs; each call blocks in exec until the user
 * answers.
 */
#include "map/mapprompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

void DialogMapPrompts::message(QWidget *parent, const QString &text, const QString &title)
{
    // An empty title falls back to the application name.
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QApplication::applicationName() : title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

bool DialogMapPrompts::question(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // Every answer other than OK, such as Cancel or closing the box, gives false.
    return box.exec() == QMessageBox::Ok;
}

QString DialogMapPrompts::openImageFile(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}
