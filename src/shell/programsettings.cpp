#include "shell/programsettings.h"

#include <QFile>
#include <QSettings>

namespace {

// The INI form of a boolean: "1"/"0" written; any non-zero number, or "true", read as true.
bool readBool(const QSettings &ini, const QString &key, bool fallback)
{
    const QVariant v = ini.value(key);
    if (!v.isValid())
        return fallback;
    const QString text = v.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? n != 0 : fallback;
}

int readInt(const QSettings &ini, const QString &key, int fallback)
{
    bool ok = false;
    const int n = ini.value(key).toString().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

QString readString(const QSettings &ini, const QString &key, const QString &fallback = QString())
{
    const QVariant v = ini.value(key);
    return v.isValid() ? v.toString() : fallback;
}

QString boolText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void ProgramSettings::load(const QString &path)
{
    if (!QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    showHelpAtStart = readBool(ini, "Form1/mostrarayuda", showHelpAtStart);
    windowState = readInt(ini, "Form1/WindowState", windowState);
    top = readInt(ini, "Form1/Top", top);
    left = readInt(ini, "Form1/Left", left);
    logPanelHeight = readInt(ini, "Panel7/Height", logPanelHeight);
    listPanelHeight = readInt(ini, "Panel6/Height", listPanelHeight);
    logPanelOldHeight = readInt(ini, "Old/Panel7OldH", logPanelOldHeight);
    listPanelOldHeight = readInt(ini, "Old/Panel6OldH", listPanelOldHeight);
    paletteChecked = readBool(ini, "PaletadecomponentesdeRed1/Checked", paletteChecked);
    realtimeLogChecked = readBool(ini, "LOGentiemporeal1/Checked", realtimeLogChecked);
    treeChecked = readBool(ini, "rboldeNodos1/Checked", treeChecked);
    traceRouteTarget = readString(ini, "Edit13/Text", traceRouteTarget);
    startWithSystem = readBool(ini, "Form1/IniciarAplicacionConWindows", startWithSystem);
    openLastProject = readBool(ini, "Form1/AbrirUltimoProyecto", openLastProject);
    lastProject = readString(ini, "Form1/UltimoProyectoAbierto", lastProject);
    startAnalysisOnLoad = readBool(ini, "Form1/IniciarAnalisisAlCargar", startAnalysisOnLoad);
    mailConfigured = readBool(ini, "Form1/CorreoConfigurado", mailConfigured);
    mailFromName = readString(ini, "Form1/FromName", mailFromName);
    mailFromAddress = readString(ini, "Form1/FromMail", mailFromAddress);
    mailPort = readString(ini, "Form1/PuertoMail", mailPort);
    mailServer = readString(ini, "Form1/Server", mailServer);
    mailUser = readString(ini, "Form1/Usuario", mailUser);
    mailPassword = readString(ini, "Form1/P", mailPassword);
    mailAuthenticate = readBool(ini, "Form1/autenticar", mailAuthenticate);
    makerPage = readString(ini, "Form1/PaginaWeb", makerPage);
    mailCaFile = readString(ini, "Form1/MailCAFile", mailCaFile);
}

bool ProgramSettings::save(const QString &path) const
{
    {
        // Create the file owner-only before QSettings writes the mail account into it.
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue("Form1/WindowState", QString::number(windowState));
    ini.setValue("Form1/mostrarayuda", boolText(showHelpAtStart));
    ini.setValue("Form1/Top", QString::number(top));
    ini.setValue("Form1/Left", QString::number(left));
    ini.setValue("Panel7/Height", QString::number(logPanelHeight));
    ini.setValue("Panel6/Height", QString::number(listPanelHeight));
    ini.setValue("Old/Panel7OldH", QString::number(logPanelOldHeight));
    ini.setValue("Old/Panel6OldH", QString::number(listPanelOldHeight));
    ini.setValue("PaletadecomponentesdeRed1/Checked", boolText(paletteChecked));
    ini.setValue("LOGentiemporeal1/Checked", boolText(realtimeLogChecked));
    ini.setValue("rboldeNodos1/Checked", boolText(treeChecked));
    ini.setValue("Edit13/Text", traceRouteTarget);
    ini.setValue("Form1/UltimoProyectoAbierto", lastProject);
    ini.setValue("Form1/AbrirUltimoProyecto", boolText(openLastProject));
    ini.setValue("Form1/IniciarAnalisisAlCargar", boolText(startAnalysisOnLoad));
    ini.setValue("Form1/IniciarAplicacionConWindows", boolText(startWithSystem));
    ini.setValue("Form1/CorreoConfigurado", boolText(mailConfigured));
    ini.setValue("Form1/FromName", mailFromName);
    ini.setValue("Form1/FromMail", mailFromAddress);
    ini.setValue("Form1/PuertoMail", mailPort);
    ini.setValue("Form1/Server", mailServer);
    ini.setValue("Form1/Usuario", mailUser);
    ini.setValue("Form1/P", mailPassword);
    ini.setValue("Form1/autenticar", boolText(mailAuthenticate));
    if (makerPage != defaultMakerPage())
        ini.setValue("Form1/PaginaWeb", makerPage);
    if (!mailCaFile.isEmpty())
        ini.setValue("Form1/MailCAFile", mailCaFile);
    ini.sync();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return ini.status() == QSettings::NoError;
}
