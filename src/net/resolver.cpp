#include "net/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace Resolver {

std::optional<QString> nameOf(quint32 address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD: no name is no name, never the address written back as text.
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return std::nullopt;
    QString name = QString::fromUtf8(host);
    // A name may come from any DNS server: keep it on one line of printable text.
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name)
        if (!c.isNull() && c.category() != QChar::Other_Control && c != QChar::LineSeparator
            && c != QChar::ParagraphSeparator)
            clean.append(c);
    clean = clean.trimmed();
    if (clean.isEmpty())
        return std::nullopt;
    return clean;
}

std::optional<quint32> addressOf(const QString &name)
{
    const QByteArray host = name.trimmed().toUtf8();
    if (host.isEmpty() || host.contains('\0'))
        return std::nullopt;
    // Numeric forms are the caller's to read (as decimal), never the C library's.
    in_addr numeric{};
    if (inet_aton(host.constData(), &numeric) != 0)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &result) != 0 || !result)
        return std::nullopt;
    std::optional<quint32> found;
    for (addrinfo *ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            sockaddr_in sa;
            std::memcpy(&sa, ai->ai_addr, sizeof sa);
            found = ntohl(sa.sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(result);
    return found;
}

} // namespace Resolver
