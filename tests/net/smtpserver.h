#pragma once

// The SMTP server of the net tests: aiosmtpd (tests/net/smtpserver.py) on the
// loopback of the test network's client namespace, with a spool folder of the
// messages it accepted. No other SMTP server is ever contacted.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

namespace SmtpTest {
inline const QString Loopback = QStringLiteral("127.0.0.1");
}

// A free port on loopback (listened on once, then closed).
inline int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress(SmtpTest::Loopback), 0))
        return 0;
    return s.serverPort();
}

// The aiosmtpd server of one test: started with its options, stopped when it goes out of scope.
class SmtpServer
{
public:
    explicit SmtpServer(const QString &spool) : m_spool(spool) { QDir().mkpath(spool); }
    ~SmtpServer() { stop(); }

    bool start(int port, const QStringList &options)
    {
        m_port = port;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(CENTINEX_SMTP_SERVER), "--port", QString::number(port), "--spool", m_spool}
                            + options);
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (m_process.waitForReadyRead(200))
                m_output += m_process.readAll();
            if (m_output.contains("READY"))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                break;
        }
        m_output += m_process.readAll();
        return false;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    int port() const { return m_port; }
    QByteArray output() { return m_output + m_process.readAll(); }
    // The server's connection and login lines ("connect", "auth LOGIN alarm tls=False"), oldest first.
    QStringList events() const
    {
        QFile f(QDir(m_spool).filePath(QStringLiteral("events.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The messages the server accepted, oldest first.
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> out;
        const QStringList names = QDir(m_spool).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile f(QDir(m_spool).filePath(name));
            if (f.open(QIODevice::ReadOnly))
                out << QJsonDocument::fromJson(f.readAll()).object();
        }
        return out;
    }

private:
    QString m_spool;
    int m_port = 0;
    QProcess m_process;
    QByteArray m_output;
};
