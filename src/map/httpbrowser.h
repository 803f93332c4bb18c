#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class Project;

// "HTTP browser": each selected machine's web page, in selection order. The
// address is handed over unpadded ("http://192.168.1.10"): the padded label
// (192.168.001.010) reads as octal in browsers, resolvers and QUrl, which would
// open another machine's page.
namespace HttpBrowser {

inline const QString NoSelectionText =
    QStringLiteral("Error: HTTP cannot be shown. Please, select a machine first.");
inline const QString SomeFailedText =
    QStringLiteral("Error: Some HTTP pages could not be shown. Some IP addresses are not valid or do not exist.");

// The page of an address label: "http://" + the unpadded address, or an empty
// URL when the label does not pass isValidAddress.
QUrl pageOf(const QString &addressLabel);

// Opens the pages of the selection through the opener (true when the page was
// handed to the browser). Returns the message to show afterwards, or an empty
// text when every page opened. A machine without a valid address, a slot that
// no longer holds a machine and a page the opener refused all count as failed.
QString openPages(const Project &project, const QList<int> &selection,
                  const std::function<bool(const QUrl &)> &opener);

} // namespace HttpBrowser
