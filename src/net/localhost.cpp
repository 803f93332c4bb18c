#include "net/localhost.h"

#include <QFile>
#include <QNetworkInterface>
#include <QSysInfo>

QString defaultRouteInterface()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return QString();
    routes.readLine();   // column titles
    while (!routes.atEnd()) {
        const QList<QByteArray> cols = routes.readLine().simplified().split(' ');
        // Iface Destination Gateway Flags ...: destination 0 with a mask of 0 is the default route
        if (cols.size() >= 8 && cols[1] == "00000000" && cols[7] == "00000000")
            return QString::fromLatin1(cols[0]);
    }
    return QString();
}

namespace {

// An interface that carries this computer's traffic: up, with a carrier (an
// unplugged cable leaves an interface up), not loopback.
bool carriesTraffic(const QNetworkInterface &iface)
{
    const auto flags = iface.flags();
    return (flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning)
        && !(flags & QNetworkInterface::IsLoopBack);
}

QHostAddress firstIPv4(const QNetworkInterface &iface)
{
    for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
        const QHostAddress a = entry.ip();
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    }
    return QHostAddress();
}

} // namespace

QHostAddress firstLocalIPv4()
{
    const QString preferred = defaultRouteInterface();
    QHostAddress first;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!carriesTraffic(iface))
            continue;
        const QHostAddress a = firstIPv4(iface);
        if (a.isNull())
            continue;
        if (iface.name() == preferred)
            return a;
        if (first.isNull())
            first = a;
    }
    return first;
}

QList<QHostAddress> localIPv4Addresses()
{
    const QString preferred = defaultRouteInterface();
    QList<QHostAddress> first;
    QList<QHostAddress> rest;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!carriesTraffic(iface))
            continue;
        QList<QHostAddress> &to = iface.name() == preferred ? first : rest;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                to.append(a);
        }
    }
    return first + rest;
}

bool localNetworkConnected()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        if (carriesTraffic(iface) && !firstIPv4(iface).isNull())
            return true;
    return false;
}

LocalIdentity currentLocalIdentity()
{
    LocalIdentity id;
    id.hostName = QSysInfo::machineHostName();
    const QHostAddress a = firstLocalIPv4();
    if (!a.isNull())
        id.address = a.toString();
    return id;
}
