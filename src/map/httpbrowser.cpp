/*
 * Turns machines' address labels into web pages and opens each through an opener the caller
 * supplies, returning one message for all failures.
 */
#include "map/httpbrowser.h"

#include "model/address.h"
#include "model/project.h"
#include "model/tico.h"

namespace HttpBrowser {

QUrl pageOf(const QString &addressLabel)
{
    if (!isValidAddress(addressLabel))
        return {};
    return QUrl(QStringLiteral("http://") + unpadAddress(addressLabel.trimmed()));
}

QString openPages(const Project &project, const QList<int> &selection,
                  const std::function<bool(const QUrl &)> &opener)
{
    if (selection.isEmpty())
        return NoSelectionText;
    bool failed = false;
    for (int id : selection) {
        const Tico *node = project.icos.isLive(id) ? project.icos.at(id) : nullptr;
        const QUrl page = node ? pageOf(node->addressLabel) : QUrl();
        // A failure does not stop the loop: the remaining machines are still tried, and only one
        // message comes back.
        if (page.isEmpty() || !opener || !opener(page))
            failed = true;
    }
    return failed ? SomeFailedText : QString();
}

} // namespace HttpBrowser
