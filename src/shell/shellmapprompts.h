#pragma once

#include "map/mapprompts.h"

// The map's messages and questions through the program's prompt service, so
// that a script answers them in the tests as it answers the shell's own.
class ShellMapPrompts : public MapPrompts
{
public:
    void message(QWidget *parent, const QString &text, const QString &title = QString()) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QString openImageFile(QWidget *parent, const QString &title, const QString &filter) override;
};
