#pragma once

#include "net/telnethostlist.h"
#include "net/telnetscreen.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TelnetConsole;
class TelnetSession;

// The main window's telnet page: a host box with the remembered hosts, a port box,
// "Conectar", "Desconectar", "Limpiar texto", the local echo check box, the console
// and a status bar.
class TelnetPage : public QWidget
{
    Q_OBJECT

public:
    explicit TelnetPage(QWidget *parent = nullptr);
    ~TelnetPage() override;

    // The remembered hosts: read from this file (start-up), written to it when a host is added.
    void loadHosts(const QString &path);
    const TelnetHostList &hostList() const { return m_hosts; }

    // "Conectar", "Desconectar", "Limpiar texto".
    void connectClicked();
    void disconnectClicked();
    void clearClicked();
    // The program's end: the connection is dropped at once, nothing is waited for.
    void closeConnection();

    TelnetSession *session() const { return m_session; }
    TelnetScreen &screen() { return m_screen; }
    TelnetConsole *console() const { return m_console; }
    QComboBox *hostBox() const { return m_host; }
    QLineEdit *portBox() const { return m_port; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QPushButton *clearButton() const { return m_clear; }
    QCheckBox *echoBox() const { return m_echo; }
    QLabel *statusBar() const { return m_status; }

    static QString portRefusal() { return QStringLiteral("Error:\nOnly numerical characters are allowed."); }
    static QString notConnectedText() { return QStringLiteral("Currently Not connected."); }
    static QStringList failureLines();

private:
    void setConnectedLook(bool connectedOrConnecting, bool connected);
    void addFailureLines();
    void statusLine(const QString &text);
    void sendKey(const QString &text);
    void echo(const QString &text);

    TelnetScreen m_screen;
    TelnetHostList m_hosts;
    QString m_hostsPath;
    TelnetSession *m_session = nullptr;
    QComboBox *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QPushButton *m_clear = nullptr;
    QCheckBox *m_echo = nullptr;
    TelnetConsole *m_console = nullptr;
    QLabel *m_status = nullptr;
};
