/*
 * Runs one telnet connection over a Qt TCP socket with libtelnet handling the protocol.
 * connectToHost checks the typed host, resolves names through QHostInfo or connects to a literal
 * address, and a single-shot timer bounds the whole Connecting phase. Once Connected, bytes are
 * read in chunks and passed to telnet_recv, whose callbacks (handleEvent) decode data into text
 * for received, write the library's replies to the socket and track the server's echo option.
 * m_attempt numbers each attempt, and queued callbacks check it so that none from an older attempt
 * acts on a newer one. m_inRecv and m_ending keep the library from being re-entered or freed
 * inside its own call.
 */
#include "net/telnetsession.h"

#include "model/address.h"

#include <QHostInfo>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cstdarg>
#include <cstddef>
#include <libtelnet.h>

namespace {

// The options this client takes part in: it reports its terminal type, and lets
// the server echo and drop go-aheads. Every other option is refused.
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

// Received bytes wait in the socket, not in memory: the kernel slows the server down.
constexpr qint64 SocketBuffer = 1024 * 1024;

// An empty string passes too, but checkHost refuses an empty host before calling this.
bool digitsAndDots(const QString &text)
{
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    return true;
}

} // namespace

TelnetSession::TelnetSession(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TelnetSession::onTimeout);
}

TelnetSession::~TelnetSession()
{
    teardown();
}

TelnetSession::HostCheck TelnetSession::checkHost(const QString &typed)
{
    HostCheck check;
    const QString host = typed.trimmed();
    if (host.isEmpty()) {
        check.refusal = QStringLiteral("No host given.");
        return check;
    }
    // Text made only of digits and dots is never looked up as a name: it is an address or it is
    // refused.
    if (digitsAndDots(host)) {
        // decimal parts only: "010" is ten, and "10.1" is no address at all
        const std::optional<quint32> address = parseDottedAddress(host);
        if (!address)
            check.refusal = QStringLiteral("Not a valid IPv4 address: ") + host + QLatin1Char('.');
        else
            check.address = QHostAddress(*address);
        return check;
    }
    // the C library reads "0x0a000001" or "0x0a.1" as addresses: no name, and no address of ours
    const QByteArray latin = host.toLatin1();
    in_addr numeric{};
    // inet_aton returns nonzero when the C library accepts the text as an IPv4 address in any of
    // its forms, so such text is refused here rather than sent to the resolver.
    if (host.size() == latin.size() && inet_aton(latin.constData(), &numeric) != 0) {
        check.refusal = QStringLiteral("Not a valid IPv4 address: ") + host + QLatin1Char('.');
        return check;
    }
    check.isName = true;
    return check;
}

void TelnetSession::connectToHost(const QString &host, quint16 port)
{
    // A second call while connecting or connected is ignored; disconnectFromHost or abort must
    // bring the state back to Idle first.
    if (m_state != State::Idle)
        return;
    teardown();
    // The new number makes any callback still queued from a previous attempt do nothing.
    ++m_attempt;
    m_host = host.trimmed();
    m_port = port;
    m_peerClosed = false;
    m_ending = false;
    m_serverEchoes = false;
    m_writeFailed = false;
    m_decoder.reset();

    const HostCheck check = checkHost(m_host);
    // A refused host emits failed while the state is still Idle; no timer or socket has been
    // started yet.
    if (!check.refusal.isEmpty()) {
        emit statusLine(check.refusal);
        emit failed();
        return;
    }
    m_state = State::Connecting;
    // One timer covers both the name lookup and the TCP connect, since onTimeout acts for as long
    // as the state is Connecting.
    m_timer.start(m_timeoutMs);
    if (check.isName) {
        emit statusLine(QStringLiteral("Resolving hostname ") + m_host + QLatin1Char('.'));
        m_lookupId = QHostInfo::lookupHost(m_host, this, &TelnetSession::lookedUp);
    } else {
        startSocket(check.address);
    }
}

void TelnetSession::lookedUp(const QHostInfo &info)
{
    // A result from a lookup that was started earlier and not aborted in time is ignored.
    if (info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    if (m_state != State::Connecting)
        return;
    if (info.error() != QHostInfo::NoError) {
        failAttempt(info.errorString());
        return;
    }
    // Only IPv4 addresses are used; a name with only IPv6 addresses fails with its own message.
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            startSocket(address);
            return;
        }
    }
    failAttempt(QStringLiteral("Host ") + m_host + QStringLiteral(" has no IPv4 address."));
}

void TelnetSession::startSocket(const QHostAddress &address)
{
    m_socket = new QTcpSocket(this);
    // Limits how much Qt reads ahead, so unread data stays in the kernel's buffer.
    m_socket->setReadBufferSize(SocketBuffer);
    connect(m_socket, &QTcpSocket::connected, this, &TelnetSession::onConnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TelnetSession::onSocketError);
    connect(m_socket, &QTcpSocket::readyRead, this, &TelnetSession::readSome);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // the server's last words are read before the end is handled
        m_peerClosed = true;
        // When a read is already queued, that read sees m_peerClosed and finishes the connection
        // once the buffer is empty.
        if (!m_readQueued)
            readSome();
    });
    emit statusLine(QStringLiteral("Connecting to ") + address.toString() + QLatin1Char(':')
                    + QString::number(m_port) + QLatin1Char('.'));
    m_socket->connectToHost(address, m_port);
}

void TelnetSession::onConnected()
{
    m_timer.stop();
    // this is passed as user data so the static eventHandler can route each event back to
    // handleEvent.
    m_telnet = telnet_init(Options, &TelnetSession::eventHandler, 0, this);
    m_state = State::Connected;
    emit statusLine(QStringLiteral("Connected."));
    emit connected();
}

void TelnetSession::onSocketError()
{
    // RemoteHostClosedError is left to the disconnected handler, which also reads what is left
    // before ending.
    if (m_state == State::Connecting) {
        failAttempt(m_socket->errorString());
    } else if (m_state == State::Connected && m_socket->error() != QAbstractSocket::RemoteHostClosedError) {
        // an error after the connection: what is still buffered is read first
        m_peerClosed = true;
        m_endReason = m_socket->errorString();
        if (!m_readQueued)
            readSome();
    }
}

void TelnetSession::onTimeout()
{
    if (m_state == State::Connecting)
        failAttempt(QStringLiteral("Connection timed out."));
}

void TelnetSession::failAttempt(const QString &reason)
{
    teardown();
    m_state = State::Idle;
    emit statusLine(reason);
    emit failed();
}

void TelnetSession::queueRead()
{
    if (m_readQueued)
        return;
    m_readQueued = true;
    // The attempt is captured so a read queued before a teardown and a new connect never runs
    // against the new socket.
    const quint64 attempt = m_attempt;
    QMetaObject::invokeMethod(this, [this, attempt] {
        if (attempt == m_attempt)
            readSome();
    }, Qt::QueuedConnection);
}

void TelnetSession::readSome()
{
    // A socket signal can arrive while telnet_recv is running (for example during a write from a
    // callback), so the read is deferred to the event loop instead.
    if (m_inRecv) {
        // a socket signal raised while the library runs: never parse inside its own call
        queueRead();
        return;
    }
    m_readQueued = false;
    if (!m_socket || m_state != State::Connected)
        return;
    if (!m_ending) {
        // At most ReadChunk bytes per pass; the rest is read in later queued passes, so one busy
        // server does not hold the event loop.
        const QByteArray chunk = m_socket->read(ReadChunk);
        if (!chunk.isEmpty()) {
            m_inRecv = true;
            telnet_recv(m_telnet, chunk.constData(), size_t(chunk.size()));
            m_inRecv = false;
        }
    }
    // A protocol error raised during telnet_recv has already queued finishConnection; nothing more
    // is read or finished here.
    if (m_ending)
        return;
    if (m_socket && m_socket->bytesAvailable() > 0) {
        queueRead();
    } else if (m_peerClosed) {
        // Reached only once the socket buffer is empty, so every byte the server sent is shown
        // before the end.
        finishConnection(m_endReason.isEmpty() ? QStringLiteral("Connection closed by the server.") : m_endReason);
    }
}

void TelnetSession::finishConnection(const QString &reason)
{
    if (m_state != State::Connected)
        return;
    // a character cut by the end of the stream is shown as what it is: a bad byte
    const QString rest = m_decoder.flush();
    // Text decoded after a protocol error is withheld, just as handleEvent withholds data once
    // m_ending is set.
    if (!rest.isEmpty() && !m_ending)
        emit received(rest);
    teardown();
    m_state = State::Idle;
    if (!reason.isEmpty())
        emit statusLine(reason);
    emit disconnected();
}

void TelnetSession::disconnectFromHost()
{
    if (m_state == State::Connecting) {
        // The new attempt number discards a pending lookup result or queued callback; this path
        // emits disconnected, not failed.
        ++m_attempt;
        teardown();
        m_state = State::Idle;
        emit statusLine(QStringLiteral("Connection attempt cancelled."));
        emit disconnected();
    } else if (m_state == State::Connected) {
        if (m_socket)
            m_socket->flush();
        finishConnection(QStringLiteral("Disconnected."));
    }
}

void TelnetSession::abort()
{
    // Unlike the other endings, no statusLine, failed or disconnected is emitted.
    ++m_attempt;
    teardown();
    m_state = State::Idle;
}

void TelnetSession::teardown()
{
    m_timer.stop();
    if (m_lookupId != -1) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    if (m_socket) {
        // Signals are cut first, so the abort below cannot call onSocketError or the disconnected
        // handler on a half-torn-down session.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        // deleteLater, because teardown can run inside one of this socket's own signals.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_telnet) {
        telnet_free(m_telnet);
        m_telnet = nullptr;
    }
    // A read still queued for this attempt then finds no socket in readSome and returns.
    m_readQueued = false;
    m_endReason.clear();
}

bool TelnetSession::send(const QString &text)
{
    return sendBytes(text.toUtf8());
}

bool TelnetSession::sendBytes(const QByteArray &bytes)
{
    if (m_state != State::Connected || !m_telnet || !m_socket || m_ending
        || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // telnet_send calls back into handleEvent with TELNET_EV_SEND before it returns, and that
    // callback sets this flag when a socket write fails.
    m_writeFailed = false;
    // the protocol layer doubles IAC bytes; the text is never a format string
    telnet_send(m_telnet, bytes.constData(), size_t(bytes.size()));
    return !m_writeFailed;
}

void TelnetSession::eventHandler(telnet_t *, telnet_event_t *event, void *userData)
{
    static_cast<TelnetSession *>(userData)->handleEvent(event);
}

void TelnetSession::handleEvent(telnet_event_t *event)
{
    switch (event->type) {
    case TELNET_EV_DATA:
        if (!m_ending && event->data.size > 0) {
            const QString text = m_decoder.decode(QByteArrayView(event->data.buffer, qsizetype(event->data.size)));
            if (!text.isEmpty())
                emit received(text);
        }
        break;
    case TELNET_EV_SEND:
        if (m_socket && m_socket->write(event->data.buffer, qint64(event->data.size)) < 0)
            m_writeFailed = true;
        break;
    case TELNET_EV_WILL:
        // Only the server's echo state is tracked; the other offered options are accepted or
        // refused by the Options table passed to telnet_init.
        if (event->neg.telopt == TELNET_TELOPT_ECHO)
            m_serverEchoes = true;
        break;
    case TELNET_EV_WONT:
        if (event->neg.telopt == TELNET_TELOPT_ECHO)
            m_serverEchoes = false;
        break;
    case TELNET_EV_TTYPE:
        // Answers the server's request for the terminal type; m_telnet is checked because the
        // handler can run while it is being freed.
        if (event->ttype.cmd == TELNET_TTYPE_SEND && m_telnet)
            telnet_ttype_is(m_telnet, TerminalType);
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR: {
        // Both carry error code 0 in this library version: either ends the session.
        // The state is freed later, outside the library's own call.
        if (m_ending)
            break;
        // Set at once so further errors from the same telnet_recv call are ignored and readSome
        // stops reading.
        m_ending = true;
        const QString reason = QStringLiteral("Telnet protocol error: ")
            + QString::fromUtf8(event->error.msg ? event->error.msg : "") + QLatin1Char('.');
        // The queued finish carries the attempt number, so it does nothing if the user has
        // reconnected or aborted in the meantime.
        const quint64 attempt = m_attempt;
        QMetaObject::invokeMethod(this, [this, attempt, reason] {
            if (attempt == m_attempt)
                finishConnection(reason);
        }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}
