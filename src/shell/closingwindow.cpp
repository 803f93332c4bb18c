/*
 * Builds the "Close connections" dialog: a bold title, two notes and a "Forcing closure" button.
 * The button opens a warning through the shared Prompts object with No as its default. Only a Yes
 * emits closureForced, and acting on it is left to whoever is connected.
 */
#include "shell/closingwindow.h"

#include "dialogs/prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ClosingWindow::ClosingWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("CerrandoConexiones"));
    setWindowTitle(QStringLiteral("Close connections"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Closing connections..."), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Please, wait..."), this));
    layout->addWidget(new QLabel(QStringLiteral("If the application does not close automatically, push the button."), this));
    m_force = new QPushButton(QStringLiteral("Forcing closure"), this);
    layout->addWidget(m_force, 0, Qt::AlignRight);
    connect(m_force, &QPushButton::clicked, this, &ClosingWindow::Button1Click);
}

void ClosingWindow::Button1Click()
{
    const auto answer = Prompts::instance().ask(
        this, QMessageBox::Warning, QStringLiteral("Forzar cierre"),
        QStringLiteral("Warning: forcing closure.\nSome remaining tasks may take longer than expected.\n"
                       "If you do not want to wait you can force the closure.\n\n"
                       "Do you really want to force the closure now?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Any other answer, including dismissing the prompt, does nothing, and this dialog stays up.
    if (answer == QMessageBox::Yes)
        emit closureForced();
}
