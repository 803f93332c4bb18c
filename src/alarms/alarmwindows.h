#pragma once

#include "engine/rtf.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

// Puts a window in the middle of the screen it is on (or of the primary screen).
void centreOnScreen(QWidget *window);
// A window's bold heading, a quarter larger than the text.
QLabel *heading(const QString &text, QWidget *parent);

// "Window alarm": the errors of machines whose condition shows this window.
// Stays on top, centred, resizable; shown without blocking.
class TVentanaDeErrores : public QDialog
{
    Q_OBJECT

public:
    explicit TVentanaDeErrores(QWidget *parent = nullptr);

    void appendEntry(const LogRuns &runs);
    QTextEdit *list() const { return m_list; }
    QString plainText() const;

    // The "Clear list" question; true for OK. A message box by default.
    std::function<bool()> confirmClear;

    QPushButton *clearButton() const { return m_clear; }
    QPushButton *pauseButton() const { return m_pause; }
    QPushButton *stopButton() const { return m_stop; }

    static QString clearQuestion();

signals:
    void pauseRequested();
    void stopRequested();

private slots:
    void BotonLimpiarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTextEdit *m_list;
    QPushButton *m_clear;
    QPushButton *m_pause;
    QPushButton *m_stop;
};

// The connection warnings. No close box: "Cerrar y limpiar" is the only way to
// close it, and it empties the list.
class TVentanaDeErroresGenerales : public QDialog
{
    Q_OBJECT

public:
    explicit TVentanaDeErroresGenerales(QWidget *parent = nullptr);

    void appendEntry(const LogRuns &runs);
    QTextEdit *list() const { return m_list; }
    QString plainText() const;
    QPushButton *closeButton() const { return m_close; }

public slots:
    // Escape and the window manager's close do nothing here.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void BotonCerrarClick();

private:
    QTextEdit *m_list;
    QPushButton *m_close;
    bool m_closing = false;
};
