/*
 * Builds the telnet page's widgets and connects them to a TelnetSession, a TelnetScreen and the
 * TelnetConsole that shows that screen. Server text, status lines, failure lines and local echo
 * all go into the screen first, and the console is then asked to follow it: at the next frame for
 * session traffic, at once after a button. setConnectedLook keeps the buttons, the console's key
 * forwarding and the status bar in step with the session's signals.
 */
#include "telnet/telnetpage.h"

#include "dialogs/prompts.h"
#include "net/telnetsession.h"
#include "telnet/telnetconsole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The status text follows the connected flag of setConnectedLook, so while a connection is still
// being attempted the bar shows the disconnected text.
const QString ConnectedText = QStringLiteral("  Estado: Conectado.");
const QString DisconnectedText = QStringLiteral("  Estado: Desconectado.");

} // namespace

QStringList TelnetPage::failureLines()
{
    // A rule of 83 dashes frames the message as its first and last line.
    const QString rule(83, QLatin1Char('-'));
    return {rule,
            QStringLiteral("ERROR: Imposible conectar."),
            QStringLiteral(" - Compruebe el nombre del host al que desea conectarse."),
            QStringLiteral(" - Compruebe el puerto."),
            QStringLiteral(" - Compruebe la conexión física a la red."),
            rule};
}

TelnetPage::TelnetPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TelnetPage"));
    // The session is a child of the page, and its signals are connected below, before any attempt
    // can start.
    m_session = new TelnetSession(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Host:"), this));
    m_host = new QComboBox(this);
    m_host->setObjectName(QStringLiteral("ComboBoxHost"));
    m_host->setEditable(true);
    // the list keeps its own sorted order; Return never adds the text by itself
    m_host->setInsertPolicy(QComboBox::NoInsert);
    m_host->setMinimumWidth(220);
    // The host box starts empty; loadHosts fills the list later and keeps whatever was typed.
    m_host->setEditText(QString());
    row->addWidget(m_host, 1);
    row->addWidget(new QLabel(QStringLiteral("Puerto:"), this));
    m_port = new QLineEdit(QStringLiteral("23"), this);
    m_port->setObjectName(QStringLiteral("EditPuerto"));
    // The validator lets through only digits, and also empty text; empty, zero and too-large
    // values are refused in connectClicked.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    m_port->setMaximumWidth(70);
    row->addWidget(m_port);
    m_connect = new QPushButton(QStringLiteral("Conectar"), this);
    m_connect->setObjectName(QStringLiteral("ButtonConectar"));
    m_disconnect = new QPushButton(QStringLiteral("Desconectar"), this);
    m_disconnect->setObjectName(QStringLiteral("ButtonDesconectar"));
    m_clear = new QPushButton(QStringLiteral("Limpiar texto"), this);
    m_clear->setObjectName(QStringLiteral("ButtonLimpiar"));
    m_echo = new QCheckBox(QStringLiteral("Mostrar ec"), this);
    m_echo->setObjectName(QStringLiteral("CheckBoxEco"));
    m_echo->setChecked(true);
    row->addWidget(m_connect);
    row->addWidget(m_disconnect);
    row->addWidget(m_clear);
    row->addWidget(m_echo);
    layout->addLayout(row);

    m_console = new TelnetConsole(&m_screen, this);
    layout->addWidget(m_console, 1);
    m_status = new QLabel(DisconnectedText, this);
    m_status->setObjectName(QStringLiteral("StatusBarTelnet"));
    m_status->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_status);
    // Start state: Conectar enabled, Desconectar disabled, keys not forwarded.
    setConnectedLook(false, false);

    connect(m_connect, &QPushButton::clicked, this, &TelnetPage::connectClicked);
    connect(m_disconnect, &QPushButton::clicked, this, &TelnetPage::disconnectClicked);
    connect(m_clear, &QPushButton::clicked, this, &TelnetPage::clearClicked);
    m_console->setKeySink([this](const QString &text) { sendKey(text); });

    connect(m_session, &TelnetSession::statusLine, this, &TelnetPage::statusLine);
    // The screen takes the text at once, but the console follows it only at the next frame, so a
    // burst of received chunks costs one follow.
    connect(m_session, &TelnetSession::received, this, [this](const QString &text) {
        m_screen.receive(text);
        m_console->scheduleFollow();
    });
    // Key forwarding starts only here, on the session's connected signal, not when the attempt
    // begins.
    connect(m_session, &TelnetSession::connected, this, [this] { setConnectedLook(true, true); });
    connect(m_session, &TelnetSession::disconnected, this, [this] { setConnectedLook(false, false); });
    connect(m_session, &TelnetSession::failed, this, [this] {
        setConnectedLook(false, false);
        addFailureLines();
    });
}

TelnetPage::~TelnetPage()
{
    // The connection is dropped before QObject deletes the page's children, the session among
    // them.
    m_session->abort();
}

void TelnetPage::loadHosts(const QString &path)
{
    m_hostsPath = path;
    m_hosts.load(path);
    // clear() would wipe the edit text, so the typed host is kept and put back after the list is
    // refilled.
    const QString typed = m_host->currentText();
    m_host->clear();
    m_host->addItems(m_hosts.hosts());
    m_host->setEditText(typed);
}

void TelnetPage::setConnectedLook(bool busy, bool connected)
{
    // Exactly one of Conectar and Desconectar is enabled at any time; forwarding depends on the
    // second flag alone.
    m_connect->setEnabled(!busy);
    m_disconnect->setEnabled(busy);
    m_console->setForwarding(connected);
    m_status->setText(connected ? ConnectedText : DisconnectedText);
}

void TelnetPage::statusLine(const QString &text)
{
    m_screen.addLine(text);
    m_console->scheduleFollow();
}

void TelnetPage::addFailureLines()
{
    for (const QString &line : failureLines())
        m_screen.addLine(line);
    m_console->scheduleFollow();
}

void TelnetPage::connectClicked()
{
    // A click while connecting or connected does nothing.
    if (m_session->state() != TelnetSession::State::Idle)
        return;
    bool ok = false;
    // "" gives ok false, "0" fails the lower bound and "70000" the upper one; each shows the
    // refusal and makes no attempt. "23" passes.
    const uint port = m_port->text().toUInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        // no attempt follows on a port that is not one
        Prompts::instance().message(this, portRefusal());
        return;
    }
    const QString host = m_host->currentText().trimmed();
    // The screen is cleared first, so a save error added below stays visible on the fresh screen.
    m_screen.clear();
    // A result of 0 or more is the position the list took the new host in at; the box gets the
    // same row so both keep the same order. Any other result leaves the box unchanged.
    const int index = m_hosts.add(host);
    if (index >= 0) {
        m_host->insertItem(index, host);
        QString error;
        // The list is written only when a path was loaded; a failed write is reported on the
        // screen, not in a dialog.
        if (!m_hostsPath.isEmpty() && !m_hosts.save(m_hostsPath, &error))
            m_screen.addLine(QStringLiteral("The host list could not be saved (") + TelnetHostList::fileName()
                             + QStringLiteral("): ") + error);
    }
    // Puts the trimmed name back in the edit field after the insert.
    m_host->setEditText(host);
    // An empty host makes no attempt: the failure lines appear at once and the page stays idle.
    if (host.isEmpty()) {
        addFailureLines();
    } else {
        // Busy but not connected: the buttons switch, while keys still are not forwarded.
        setConnectedLook(true, false);
        m_session->connectToHost(host, quint16(port));
    }
    // The console follows now rather than at the next frame, so the cleared screen shows
    // immediately.
    m_console->followNow();
    m_console->setFocus();
}

void TelnetPage::disconnectClicked()
{
    m_session->disconnectFromHost();
}

void TelnetPage::clearClicked()
{
    m_screen.clear();
    m_console->followNow();
}

void TelnetPage::closeConnection()
{
    // When idle there is nothing to drop. Otherwise the look is reset here directly, not left to a
    // session signal.
    if (m_session->state() == TelnetSession::State::Idle)
        return;
    m_session->abort();
    setConnectedLook(false, false);
}

void TelnetPage::sendKey(const QString &text)
{
    // The message shows when send returns false; the echo below happens either way.
    if (!m_session->send(text))
        Prompts::instance().message(this, notConnectedText());
    if (m_echo->isChecked())
        echo(text);
}

void TelnetPage::echo(const QString &text)
{
    // Local echo goes through the same receive path as server text.
    m_screen.receive(text);
    m_console->scheduleFollow();
}
