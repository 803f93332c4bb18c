/*
 * Builds, writes and removes the per-user desktop entry that starts the program at log-on, and
 * tells whether it is there. filePath picks the location, quoteExecArgument and execLine build the
 * Exec value, and desktopEntry puts that value into the file text. apply then writes that text or
 * deletes the file, handing any failure's reason back through an optional pointer. No state is
 * kept between calls beyond the file itself.
 */
#include "shell/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace Autostart {

QString filePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset, so the entry falls back to ~/.config under
    // the home folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart/centinex.desktop");
}

QString quoteExecArgument(const QString &argument)
{
    // the quoting of the Exec key's own rules
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // then the escapes of a string value, and '%' doubled
    QString out;
    // The second pass must follow the first. For a"b% the first pass gives "a\"b%" and this pass
    // gives "a\\"b%%". The other order would let the first pass escape the backslashes this pass
    // adds.
    for (QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '%': out += QStringLiteral("%%"); break;
        default: out += c;
        }
    }
    return out;
}

QString execLine(const QString &program, const QString &homeFolder)
{
    QString line = quoteExecArgument(program);
    if (!homeFolder.isEmpty())
        line += QStringLiteral(" --home ") + quoteExecArgument(homeFolder);
    return line;
}

QByteArray desktopEntry(const QString &program, const QString &homeFolder)
{
    QByteArray out = "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Centinex\n"
                     "Comment=Network monitor\n";
    out += "Exec=" + execLine(program, homeFolder).toUtf8() + '\n';
    out += "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
    return out;
}

bool folderWasChosen(const QStringList &arguments)
{
    // Index 0 is the program itself. A bare "--home" as the last argument carries no folder and
    // does not count.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if ((a == QLatin1String("--home") && i + 1 < arguments.size()) || a.startsWith(QLatin1String("--home=")))
            return true;
    }
    return !qEnvironmentVariableIsEmpty("CENTINEX_HOME");
}

bool apply(bool enable, const QString &program, const QString &homeFolder, QString *reason)
{
    const QString path = filePath();
    if (!enable) {
        const QFileInfo info(path);
        // A dangling symbolic link reports no existence yet is still an entry, so it is removed
        // too.
        if (!info.exists() && !info.isSymLink())
            return true;
        QFile file(path);
        if (file.remove())
            return true;
        if (reason)
            *reason = file.errorString();
        return false;
    }
    // the folder first, with the system's own reason when it cannot be made
    std::error_code ec;
    const std::filesystem::path dir = QFileInfo(path).absolutePath().toStdString();
    // An existing folder is no error here, and a real failure leaves the system's message in ec.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (reason)
            *reason = QString::fromLocal8Bit(ec.message());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    file.write(desktopEntry(program, homeFolder));
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool isEnabled()
{
    // A folder at that path does not count as enabled, while a link to a file does, since
    // QFileInfo follows links.
    return QFileInfo(filePath()).isFile();
}

} // namespace Autostart
