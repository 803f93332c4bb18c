/*
 * Plays alarm sounds through one QSoundEffect, and opens files either by starting an executable
 * directly or by handing other files to the desktop services. Optional hooks can take the place of
 * either path.
 */
#include "alarms/players.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>

QtAlarmSound::QtAlarmSound() = default;

bool QtAlarmSound::hasAudioOutput() const
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void QtAlarmSound::play(const QString &file, bool once)
{
    // The previous sound is stopped first, and the request is recorded even when there is no audio
    // output, so currentFile, looping and active still report it.
    m_effect.stop();
    m_file = file;
    m_looping = !once;
    m_active = true;
    if (!hasAudioOutput())
        return;
    m_effect.setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_effect.setLoopCount(once ? 1 : QSoundEffect::Infinite);
    m_effect.play();
}

void QtAlarmSound::stop()
{
    m_active = false;
    m_effect.stop();
}

bool DesktopFileOpener::isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void DesktopFileOpener::open(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Executable files are started detached with no arguments; anything else, folders included,
    // goes to the desktop's associated application.
    if (isProgram(absolute)) {
        if (startProgram)
            startProgram(absolute);
        else
            QProcess::startDetached(absolute, {});
        return;
    }
    const QUrl url = QUrl::fromLocalFile(absolute);
    if (openUrl)
        openUrl(url);
    else
        QDesktopServices::openUrl(url);
}
