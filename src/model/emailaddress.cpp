/*
 * Checks e-mail addresses typed into boxes, and whether a mail account is set up, with plain text
 * tests only.
 */
#include "model/emailaddress.h"

QString invalidEmailAddressText()
{
    return QStringLiteral("Error: \nInvalid email address, insert a valid email. (user@example.com).");
}

QString emailAddressRefusal(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return invalidEmailAddressText();
    for (const QChar c : address)
        if (c == u',' || c == u'\n' || c == u'\r')
            return invalidEmailAddressText();
    const qsizetype dot = address.indexOf(u'.');
    if (dot < 0 || dot == 0 || address.at(dot - 1) == u'@')
        return invalidEmailAddressText();
    return QString();
}

bool mailAccountConfigured(bool mailConfigured, const QString &server)
{
    // A server made only of blanks counts as not set.
    return mailConfigured && !server.trimmed().isEmpty();
}
