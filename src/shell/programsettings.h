#pragma once

#include <QString>

// The program-level settings kept in "Centinex.ini" in the program's folder.
// Every key is read at start-up and written when the main window closes.
// Booleans are stored as "1"/"0"; any non-zero number reads as true. Values are
// the raw text after '=' (SettingsFile), so a file written by hand reads as it looks.
struct ProgramSettings {
    // [Form1]
    bool showHelpAtStart = true;          // mostrarayuda
    int windowState = 2;                  // WindowState: 0 normal, 1 minimized, 2 maximized
    int top = 0;                          // Top
    int left = 0;                         // Left
    bool startWithSystem = false;         // IniciarAplicacionConWindows
    bool openLastProject = true;          // AbrirUltimoProyecto
    QString lastProject;                  // UltimoProyectoAbierto
    bool startAnalysisOnLoad = false;     // IniciarAnalisisAlCargar
    bool mailConfigured = true;           // CorreoConfigurado
    QString mailFromName;                 // FromName
    QString mailFromAddress;              // FromMail
    QString mailPort;                     // PuertoMail
    QString mailServer;                   // Server
    QString mailUser;                     // Usuario
    // P: the password in its old scrambled form, as the file holds it (read at start,
    // empty when absent). It is not written by save(): the password store alone
    // writes or removes it (the password itself lives in the system keyring).
    QString storedPassword;
    bool mailAuthenticate = false;        // autenticar
    QString mailCaFile;                   // MailCAFile: certificates the mail server may show besides the system's

    int logPanelHeight = 130;             // [Panel7] Height
    int listPanelHeight = 170;            // [Panel6] Height
    int logPanelOldHeight = 200;          // [Old] Panel7OldH
    int listPanelOldHeight = 200;         // [Old] Panel6OldH

    bool paletteChecked = true;           // [PaletadecomponentesdeRed1] Checked
    bool realtimeLogChecked = true;       // [LOGentiemporeal1] Checked
    bool treeChecked = true;              // [rboldeNodos1] Checked
    QString traceRouteTarget;             // [Edit13] Text

    // The maker's web page ("Visit Orvalia...", the About window). [Form1] PaginaWeb;
    // not one of the original keys, so it is written only when it differs from the default.
    QString makerPage = defaultMakerPage();
    static QString defaultMakerPage() { return QStringLiteral("https://www.orvalia.com/"); }

    // Reads the file; a missing file or key leaves the default.
    void load(const QString &path);
    // Writes every key into the file as it is (its other lines stay), in one step,
    // and makes it readable by its owner only (it holds the mail account).
    bool save(const QString &path) const;

    static QString fileName() { return QStringLiteral("Centinex.ini"); }
};
