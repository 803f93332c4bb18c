#pragma once

#include <QString>
#include <QStringList>

// Starting the program when the user logs on: a desktop entry in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default),
// present exactly while the start with the system is wanted.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart/centinex.desktop (an XDG_CONFIG_HOME that is not absolute is ignored).
QString filePath();

// One argument of an Exec line, quoted as desktop entries require: inside double
// quotes, with '"', '`', '$' and '\' escaped by a backslash, then escaped again as
// a desktop entry string value ("\\" for '\', "\n", "\t", "\r" for those
// characters), and '%' doubled, since a single '%' starts a field code.
QString quoteExecArgument(const QString &argument);
// The Exec value: the program, then "--home" and the folder when one is given.
QString execLine(const QString &program, const QString &homeFolder);
// The whole desktop entry file.
QByteArray desktopEntry(const QString &program, const QString &homeFolder);

// Whether the program's folder was chosen at start ("--home DIR" or CENTINEX_HOME):
// the autostarted program must then be given the same folder.
bool folderWasChosen(const QStringList &arguments);

// Writes (atomically) or removes the entry. False with the reason when that failed.
bool apply(bool enable, const QString &program, const QString &homeFolder, QString *reason);
// Whether the entry exists.
bool isEnabled();

} // namespace Autostart
