#pragma once

#include <QString>

class QWidget;

// The messages, questions and the picture chooser of the map. The main window
// adapts its own prompt service to it; the tests answer it from a script.
class MapPrompts
{
public:
    virtual ~MapPrompts() = default;
    // A plain message box with an OK button.
    virtual void message(QWidget *parent, const QString &text, const QString &title = QString()) = 0;
    // An OK/Cancel question with the information icon; true for OK.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // An open dialog for an existing picture file; empty when cancelled.
    virtual QString openImageFile(QWidget *parent, const QString &title, const QString &filter) = 0;
};

// The real dialogs (QMessageBox, QFileDialog).
class DialogMapPrompts : public MapPrompts
{
public:
    void message(QWidget *parent, const QString &text, const QString &title = QString()) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QString openImageFile(QWidget *parent, const QString &title, const QString &filter) override;
};
