/*
 * Puts the project settings back to start values when a project is closed or a new one begins, and
 * builds the window title from the project file path.
 */
#include "model/projectsettings.h"

void ProjectSettings::resetOnClose()
{
    analysisInterval = 5000;
    analysisMode = 1;
    portCheckThreadLimit = 150;
    searchThreadLimit = 255;
    projectModified = false;
}

void ProjectSettings::resetForNewProject()
{
    projectFile.clear();
    backgroundImageFile.clear();
    backgroundImageMode.clear();
    backgroundWidth = 2000;
    backgroundHeight = 1500;
}

QString projectWindowTitle(const QString &projectFile)
{
    return QStringLiteral("- Centinex -  ") + projectFile;
}
