#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include "net/utf8stream.h"

class QHostInfo;
class QTcpSocket;
struct telnet_t;
union telnet_event_t;

// One telnet connection on the user-interface thread: a QTcpSocket with libtelnet
// for the protocol. Nothing here blocks: the name lookup, the connection and the
// reads are all events of the thread's event loop.
//
// The terminal type asked for is "VT100"; the server's ECHO and SUPPRESS-GO-AHEAD
// are accepted, every other option is refused. Text goes out as UTF-8 through the
// protocol layer (which doubles IAC bytes); received text is decoded as UTF-8 by a
// decoder that keeps a character cut between two reads whole (bad bytes: U+FFFD).
// A protocol warning or error of the library ends the session with a status line.
class TelnetSession : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Connecting, Connected };
    static constexpr int DefaultConnectTimeoutMs = 30000;
    // Reads per event-loop turn; the rest follows through a queued call.
    static constexpr qint64 ReadChunk = 256 * 1024;
    static constexpr const char *TerminalType = "VT100";

    explicit TelnetSession(QObject *parent = nullptr);
    ~TelnetSession() override;

    // The connection attempt's limit, the name lookup included.
    void setConnectTimeout(int ms) { m_timeoutMs = ms; }
    int connectTimeout() const { return m_timeoutMs; }

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    // True while the server says it echoes what it receives.
    bool serverEchoes() const { return m_serverEchoes; }

    // A host of digits and dots only is an address: four decimal parts 0..255
    // (leading zeros are decimal, not octal); anything else of digits and dots is
    // refused without a lookup. Other texts are names, looked up asynchronously;
    // a name that the C library would read as a number is refused too.
    // Emits statusLine and then connected() or failed(); never blocks.
    void connectToHost(const QString &host, quint16 port);
    // Connecting: gives up (a status line, no failure). Connected: closes the connection.
    void disconnectFromHost();
    // Drops everything at once, without signals (the program's end).
    void abort();

    // Sends text as UTF-8; false when there is no connection.
    bool send(const QString &text);
    bool sendBytes(const QByteArray &bytes);

    // The address a host text names without a lookup, or why it cannot be used
    // (empty reason: a name, to be looked up).
    struct HostCheck {
        bool isName = false;
        QHostAddress address;
        QString refusal;
    };
    static HostCheck checkHost(const QString &host);

signals:
    void statusLine(const QString &text);
    void connected();
    // The attempt failed (after its status line); the page adds its failure lines.
    void failed();
    // The connection ended (after connected()).
    void disconnected();
    void received(const QString &text);

private:
    static void eventHandler(telnet_t *telnet, telnet_event_t *event, void *userData);
    void handleEvent(telnet_event_t *event);
    void lookedUp(const QHostInfo &info);
    void startSocket(const QHostAddress &address);
    void onConnected();
    void onSocketError();
    void onTimeout();
    void readSome();
    void queueRead();
    void finishConnection(const QString &reason);
    void failAttempt(const QString &reason);
    void teardown();

    QTcpSocket *m_socket = nullptr;
    telnet_t *m_telnet = nullptr;
    QTimer m_timer;
    Utf8Stream m_decoder;
    State m_state = State::Idle;
    int m_timeoutMs = DefaultConnectTimeoutMs;
    int m_lookupId = -1;
    quint16 m_port = 0;
    QString m_host;
    bool m_readQueued = false;
    bool m_inRecv = false;         // inside telnet_recv: its callbacks run
    bool m_peerClosed = false;
    bool m_ending = false;         // a protocol error ended the session: no more text
    bool m_serverEchoes = false;
    bool m_writeFailed = false;
    QString m_endReason;
    quint64 m_attempt = 0;
};
