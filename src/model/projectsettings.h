#pragma once

#include "model/colortext.h"

#include <QString>

// The project-wide settings. The project file keeps them in its header.
struct ProjectSettings {
    QString projectFile;
    bool projectModified = false;

    QString backgroundImageFile;
    int backgroundWidth = 2000;
    int backgroundHeight = 1500;
    QString backgroundImageMode;

    BgrColor linkColor = 0xC0C0C0;   // silver
    int linkWidth = 3;

    int analysisInterval = 5000;     // ms between two complete analyses
    int analysisMode = 1;            // 1 intelligent, 2 intelligent with minimum interval, 3 user defined
    int portCheckThreadLimit = 150;
    int searchThreadLimit = 255;

    // What happens when this computer loses its network connection ...
    bool lostShowWindow = true;
    bool lostPlaySound = false;
    QString lostSoundFile;
    bool lostSoundOnce = true;
    // ... and when it comes back.
    bool restoredShowWindow = true;
    bool restoredPlaySound = false;
    QString restoredSoundFile;
    bool restoredSoundOnce = true;
    bool restoredSendMail = false;
    QString restoredMailList;        // a comma list of addresses

    // Closing a project resets the schedule and the thread limits; the link look
    // and the ten connection-control fields stay for the next project.
    void resetOnClose();
    // A new project: no file, no picture, a 2000 x 1500 map.
    void resetForNewProject();
};

// "- Centinex -  " followed by the project file.
QString projectWindowTitle(const QString &projectFile);
