/*
 * Maps the program settings struct onto the INI file through SettingsFile, naming each key by a
 * "Section/Key" path. load() overwrites a field only when its key is present and readable, so the
 * struct's defaults stand for anything missing. save() loads the file first and sets each key on
 * top of it before writing, so keys it does not know survive. The password's P key is read here
 * but never written.
 */
#include "shell/programsettings.h"

#include "model/settingsfile.h"

namespace {

// "Section/Key" as the table of keys writes them.
std::optional<QString> read(const SettingsFile &ini, QStringView path)
{
    // The section is the text before the first slash and the key is everything after it:
    // "Form1/Top" gives section "Form1" and key "Top".
    const qsizetype slash = path.indexOf(u'/');
    return ini.value(path.left(slash).toString(), path.mid(slash + 1).toString());
}

void write(SettingsFile &ini, QStringView path, const QString &value)
{
    const qsizetype slash = path.indexOf(u'/');
    ini.setValue(path.left(slash).toString(), path.mid(slash + 1).toString(), value);
}

// The INI form of a boolean: "1"/"0" written; any non-zero number, or "true", read as true.
bool readBool(const SettingsFile &ini, QStringView key, bool fallback)
{
    const std::optional<QString> v = read(ini, key);
    if (!v)
        return fallback;
    const QString text = v->trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? n != 0 : fallback;
}

int readInt(const SettingsFile &ini, QStringView key, int fallback)
{
    bool ok = false;
    // A missing key becomes an empty string, which toInt rejects, so a missing key and an
    // unparsable one such as "12px" both give the fallback.
    const int n = read(ini, key).value_or(QString()).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

QString readString(const SettingsFile &ini, QStringView key, const QString &fallback)
{
    // Unlike the numbers, text is not trimmed, and a key that is present but empty yields an empty
    // string, not the fallback.
    return read(ini, key).value_or(fallback);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void ProgramSettings::load(const QString &path)
{
    SettingsFile ini;
    // A file that cannot be loaded leaves every field as it was.
    if (!ini.load(path))
        return;
    showHelpAtStart = readBool(ini, u"Form1/mostrarayuda", showHelpAtStart);
    windowState = readInt(ini, u"Form1/WindowState", windowState);
    top = readInt(ini, u"Form1/Top", top);
    left = readInt(ini, u"Form1/Left", left);
    logPanelHeight = readInt(ini, u"Panel7/Height", logPanelHeight);
    listPanelHeight = readInt(ini, u"Panel6/Height", listPanelHeight);
    logPanelOldHeight = readInt(ini, u"Old/Panel7OldH", logPanelOldHeight);
    listPanelOldHeight = readInt(ini, u"Old/Panel6OldH", listPanelOldHeight);
    paletteChecked = readBool(ini, u"PaletadecomponentesdeRed1/Checked", paletteChecked);
    realtimeLogChecked = readBool(ini, u"LOGentiemporeal1/Checked", realtimeLogChecked);
    treeChecked = readBool(ini, u"rboldeNodos1/Checked", treeChecked);
    traceRouteTarget = readString(ini, u"Edit13/Text", traceRouteTarget);
    startWithSystem = readBool(ini, u"Form1/IniciarAplicacionConWindows", startWithSystem);
    openLastProject = readBool(ini, u"Form1/AbrirUltimoProyecto", openLastProject);
    lastProject = readString(ini, u"Form1/UltimoProyectoAbierto", lastProject);
    startAnalysisOnLoad = readBool(ini, u"Form1/IniciarAnalisisAlCargar", startAnalysisOnLoad);
    mailConfigured = readBool(ini, u"Form1/CorreoConfigurado", mailConfigured);
    mailFromName = readString(ini, u"Form1/FromName", mailFromName);
    mailFromAddress = readString(ini, u"Form1/FromMail", mailFromAddress);
    mailPort = readString(ini, u"Form1/PuertoMail", mailPort);
    mailServer = readString(ini, u"Form1/Server", mailServer);
    mailUser = readString(ini, u"Form1/Usuario", mailUser);
    // P is only read: save() below writes no P, so whatever the file holds there stays, like the
    // file's other keys.
    storedPassword = readString(ini, u"Form1/P", storedPassword);
    mailAuthenticate = readBool(ini, u"Form1/autenticar", mailAuthenticate);
    makerPage = readString(ini, u"Form1/PaginaWeb", makerPage);
    mailCaFile = readString(ini, u"Form1/MailCAFile", mailCaFile);
}

bool ProgramSettings::save(const QString &path) const
{
    // The keys are set in the file as it is now: what else it holds (other keys,
    // comments, their order) stays.
    SettingsFile ini;
    // The load result is not checked, so saving goes ahead even when the file could not be read.
    ini.load(path);
    write(ini, u"Form1/WindowState", QString::number(windowState));
    write(ini, u"Form1/mostrarayuda", boolText(showHelpAtStart));
    write(ini, u"Form1/Top", QString::number(top));
    write(ini, u"Form1/Left", QString::number(left));
    write(ini, u"Panel7/Height", QString::number(logPanelHeight));
    write(ini, u"Panel6/Height", QString::number(listPanelHeight));
    write(ini, u"Old/Panel7OldH", QString::number(logPanelOldHeight));
    write(ini, u"Old/Panel6OldH", QString::number(listPanelOldHeight));
    write(ini, u"PaletadecomponentesdeRed1/Checked", boolText(paletteChecked));
    write(ini, u"LOGentiemporeal1/Checked", boolText(realtimeLogChecked));
    write(ini, u"rboldeNodos1/Checked", boolText(treeChecked));
    write(ini, u"Edit13/Text", traceRouteTarget);
    write(ini, u"Form1/UltimoProyectoAbierto", lastProject);
    write(ini, u"Form1/AbrirUltimoProyecto", boolText(openLastProject));
    write(ini, u"Form1/IniciarAnalisisAlCargar", boolText(startAnalysisOnLoad));
    write(ini, u"Form1/IniciarAplicacionConWindows", boolText(startWithSystem));
    write(ini, u"Form1/CorreoConfigurado", boolText(mailConfigured));
    write(ini, u"Form1/FromName", mailFromName);
    write(ini, u"Form1/FromMail", mailFromAddress);
    write(ini, u"Form1/PuertoMail", mailPort);
    write(ini, u"Form1/Server", mailServer);
    write(ini, u"Form1/Usuario", mailUser);
    write(ini, u"Form1/autenticar", boolText(mailAuthenticate));
    // PaginaWeb and MailCAFile are written only when they differ from their default, so a file
    // that never had them gets none. A value already in the file is left in place, not cleared,
    // when the field returns to the default.
    if (makerPage != defaultMakerPage())
        write(ini, u"Form1/PaginaWeb", makerPage);
    if (!mailCaFile.isEmpty())
        write(ini, u"Form1/MailCAFile", mailCaFile);
    return ini.save(path);
}
