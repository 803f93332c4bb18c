#pragma once

#include "engine/analysisengine.h"
#include "engine/livelog.h"
#include "engine/mailer.h"

#include <functional>

// The windows the alarm actions show. The GUI implements them; tests observe them.
class AlarmWindows
{
public:
    virtual ~AlarmWindows() = default;
    // Shows the alarm window (not modal) and appends a machine's error entry to its list.
    virtual void showAlarmWindow(const LogRuns &entry) = 0;
    // Shows the connection window, brings it to the front and appends the runs to its list.
    virtual void showConnectionWindow(const LogRuns &entry) = 0;
    // Shows the silence window (and with it the main window's silence panel).
    virtual void showSilenceWindow() = 0;
    // Closes the silence window (and hides the panel).
    virtual void hideSilenceWindow() {}
    // Scrolls the live log to its end when its AutoScroll box is ticked.
    virtual void scrollLogToEnd() = 0;
};

// Plays one sound at a time, asynchronously. Without an audio device it plays nothing.
class AlarmSoundPlayer
{
public:
    virtual ~AlarmSoundPlayer() = default;
    virtual void play(const QString &file, bool once) = 0;
    virtual void stop() = 0;
};

// Opens a file as the system's default action does: an executable file is
// started (no arguments, not waited for), any other file opened with its application.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual void open(const QString &path) = 0;
};

// The actions of a raised condition and of a change of the connection, in
// their order, each with its line in the live log. GUI thread only; nothing
// here lets pending events run.
// The texts of a lost and of a recovered connection: the watchdog's log entries
// and the connection window's lines.
QString connectionLossText();
QString connectionReturnText();

class AlarmActions : public QObject, public ConditionActions
{
    Q_OBJECT

public:
    AlarmActions(Project &project, AnalysisEngine &engine, LiveLog &log, QObject *parent = nullptr);

    void setWindows(AlarmWindows *windows) { m_windows = windows; }
    void setSound(AlarmSoundPlayer *sound) { m_sound = sound; }
    void setFileOpener(FileOpener *opener) { m_opener = opener; }
    // A mail made while the account's password is pending waits for it (up to the
    // mail threads' retry window); the account that brings the password sends it.
    void setMailAccount(const MailAccount &account);
    const MailAccount &mailAccount() const { return m_account; }
    // How a composed message leaves: by default a new MiHiloMail whose failures go to the live log.
    using MailSender = std::function<void(const SmtpSettings &, const MailMessage &)>;
    void setMailSender(MailSender sender) { m_sendMail = std::move(sender); }

    // ConditionActions: called by the engine after the error entry and its save.
    void runConditionActions(int node, int condition, const QString &timeStamp, const LogRuns &entry) override
    {
        RunConditionActions(node, condition, timeStamp, entry);
    }
    // entry: the condition's error entry, which the alarm window lists with its time stamp in bold.
    void RunConditionActions(int node, int condition, const QString &timeStamp, const LogRuns &entry);
    // connected: true for the return of the connection, false for its loss.
    void RunConnectionActions(bool connected);

    // Plays a sound (replacing the one playing) and returns its play number: one
    // more at each call, so the newest sound always has the highest number.
    quint64 PlayAlarm(const QString &file, bool once);
    // Stops whatever sound plays (the silence window's and panel's "Stop").
    void StopAlarm();
    // Stops the sound of one play and closes the silence window, only while that
    // play is still the newest: a sound raised since keeps playing, with its window.
    void StopAlarm(quint64 playNumber);
    quint64 lastPlayNumber() const { return m_playNumber; }
    AlarmWindows *windows() const { return m_windows; }
    FileOpener *fileOpener() const { return m_opener; }

    // The alarm window's "Stop analysis": action 7 without testing whether the analysis is already stopped.
    void stopAnalysisFromWindow();

    static QString mailConfigurationError()
    {
        return QStringLiteral(" ¡Mail data configuration error! Check mail configuration information.");
    }

signals:
    // A machine left the analysis through the "stop the analysis of this machine" action.
    void nodeExcludedByAlarm(int node);

private:
    // An action line or the error line of an action: purple, not bold.
    void actionLine(const QString &text);
    void stopTheAnalysis();
    void sendMail(const SmtpSettings &settings, const MailMessage &message);

    Project &m_project;
    AnalysisEngine &m_engine;
    LiveLog &m_log;
    AlarmWindows *m_windows = nullptr;
    AlarmSoundPlayer *m_sound = nullptr;
    FileOpener *m_opener = nullptr;
    MailAccount m_account;
    MailSender m_sendMail;
    struct WaitingMail {
        SmtpSettings settings;
        MailMessage message;
        QElapsedTimer since;
    };
    QList<WaitingMail> m_waitingMails;
    quint64 m_playNumber = 0;
};
