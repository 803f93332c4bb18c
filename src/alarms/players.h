#pragma once

#include "engine/alarmactions.h"

#include <QAudioDevice>
#include <QSoundEffect>
#include <QUrl>

#include <functional>

// The alarm sound: one QSoundEffect, so a new alarm replaces the one playing.
// Without an audio output nothing is played and nothing fails.
class QtAlarmSound : public AlarmSoundPlayer
{
public:
    QtAlarmSound();
    void play(const QString &file, bool once) override;
    void stop() override;

    // What was asked last (also without an audio output): the file and whether it loops.
    QString currentFile() const { return m_file; }
    bool looping() const { return m_looping; }
    bool active() const { return m_active; }
    bool hasAudioOutput() const;
    const QSoundEffect &effect() const { return m_effect; }

private:
    QSoundEffect m_effect;
    QString m_file;
    bool m_looping = false;
    bool m_active = false;
};

// The system's default action for a file: an executable file is started on its
// own (no shell, no arguments, not waited for); any other file is opened with
// its application through the desktop services.
class DesktopFileOpener : public FileOpener
{
public:
    void open(const QString &path) override;
    static bool isProgram(const QString &path);

    // The two ways out; tests put observers here.
    std::function<bool(const QString &)> startProgram;
    std::function<bool(const QUrl &)> openUrl;
};
