#pragma once

#include <QDialog>

class QPushButton;

// "Close connections": shown while the project is emptied and workers finish.
class ClosingWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ClosingWindow(QWidget *parent = nullptr);

    QPushButton *forceButton() const { return m_force; }

signals:
    // The user confirmed "Forcing closure".
    void closureForced();

private slots:
    void Button1Click();

private:
    QPushButton *m_force;
};
