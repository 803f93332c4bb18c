/*
 * Carries out the actions that a raised condition or a change of connection turns on, and writes a
 * purple line to the live log before each one. RunConditionActions reads the machine's
 * per-condition switches and works through window, log save, sound, mail, file execution,
 * exclusion and analysis stop, in that order; RunConnectionActions does the same from the
 * project's lost and restored settings. Sounds go through PlayAlarm, whose rising play number lets
 * a later StopAlarm ignore a stale request. Mails pass through sendMail, which holds them while
 * the account's password is pending until setMailAccount brings it.
 */
#include "engine/alarmactions.h"

#include "model/project.h"

#include <QFileInfo>

namespace {

// The sound and the file to execute must be regular files (or links to one): a
// folder cannot be played, and opening it would start a file manager.
bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QString connectionLossText()
{
    return QStringLiteral(
        "Warning: this machine is not connected to the network at this moment. Some of the functions of this program "
        "will not be available until it is connected. It is awaiting for an automatic reconnection.\r\n");
}

QString connectionReturnText()
{
    return QStringLiteral(
        "The NETWORK connection has been recovered. The program will continue with the analysis.\r\n");
}

AlarmActions::AlarmActions(Project &project, AnalysisEngine &engine, LiveLog &log, QObject *parent)
    : QObject(parent), m_project(project), m_engine(engine), m_log(log)
{
}

void AlarmActions::actionLine(const QString &text)
{
    m_log.AppendEntry({{text, LogColor::Purple, false}});
}

void AlarmActions::setMailAccount(const MailAccount &account)
{
    m_account = account;
    if (account.passwordPending || m_waitingMails.isEmpty())
        return;
    // The list is taken and emptied first, so a mail that sendMail queues again during the loop
    // lands in a fresh list, not in the one being walked.
    const QList<WaitingMail> waiting = std::exchange(m_waitingMails, {});
    for (WaitingMail w : waiting) {
        // Each mail's timer started when it was queued; one older than the retry window is logged
        // as a connection failure and dropped instead of sent.
        if (w.since.elapsed() > MiHiloMail::DefaultRetryWindowMs) {
            // as long as a mail thread would have tried: given up as it gives up
            actionLine(QStringLiteral("Mail : Error when connecting to the SMTP server: ") + w.settings.server);
            continue;
        }
        // The queued settings were built before the password was known, so the new account's
        // password is put in before sending.
        w.settings.password = account.password;
        sendMail(w.settings, w.message);
    }
}

void AlarmActions::sendMail(const SmtpSettings &settings, const MailMessage &message)
{
    if (m_account.passwordPending) {
        // The timer starts at queuing, and setMailAccount later measures it against the retry
        // window.
        m_waitingMails.append({settings, message, {}});
        m_waitingMails.last().since.start();
        return;
    }
    if (m_sendMail)
        m_sendMail(settings, message);
    else
        startMailThread(settings, message, &m_log);
}

quint64 AlarmActions::PlayAlarm(const QString &file, bool once)
{
    // The number rises even without a sound player, so each call gets a new number; the first call
    // returns 1.
    ++m_playNumber;
    if (m_sound) {
        m_sound->stop();
        m_sound->play(file, once);
    }
    return m_playNumber;
}

void AlarmActions::StopAlarm(quint64 playNumber)
{
    // Zero never matches a play, because PlayAlarm returns at least 1. Example: PlayAlarm returned
    // 3, then a new alarm got 4; StopAlarm(3) returns here and the sound of play 4 keeps going.
    if (playNumber == 0 || playNumber != m_playNumber)
        return;
    StopAlarm();
    if (m_windows)
        m_windows->hideSilenceWindow();
}

void AlarmActions::StopAlarm()
{
    if (m_sound)
        m_sound->stop();
}

void AlarmActions::RunConditionActions(int node, int k, const QString &timeStamp, const LogRuns &entry)
{
    Tico *n = m_project.node(node);
    // An unknown node, or a condition outside 0..ConditionCount-1, runs nothing and writes
    // nothing.
    if (!n || k < 0 || k >= ConditionCount)
        return;
    auto on = [&](int column) { return n->alarmOn(k, column); };
    bool ran = false;

    if (on(AlarmWindow)) {
        ran = true;
        actionLine(QStringLiteral(" [Action: show an informative window]\n"));
        if (m_windows) {
            // The window gets a copy whose first run, the time stamp, is bold; the log's own entry
            // keeps its styling.
            LogRuns shown = entry;
            if (!shown.isEmpty())
                shown[0].bold = true;
            m_windows->showAlarmWindow(shown);
        }
    }

    // The day's log is saved between the window and the later actions, whether or not any action
    // is on.
    m_log.SaveDailyLog();
    if (m_windows)
        m_windows->scrollLogToEnd();

    if (on(AlarmSound)) {
        ran = true;
        actionLine(QStringLiteral(" [Action: Play a sound]\n"));
        const QString file = n->soundFile[size_t(k)];
        if (fileExists(file)) {
            PlayAlarm(file, n->soundOnce[size_t(k)] == 1);
            if (m_windows)
                m_windows->showSilenceWindow();
        } else {
            actionLine(QStringLiteral(" ERROR: THE SOUND FILE DOES NOT EXIST: ") + file + u'.');
        }
    }

    if (on(AlarmMail)) {
        ran = true;
        actionLine(QStringLiteral(" [Action: send emails]"));
        SmtpSettings settings;
        // setupSmtp fills the settings from the account; when it refuses, the red configuration
        // error is logged and no mail is made.
        if (setupSmtp(m_account, &settings))
            sendMail(settings, alarmMail(m_project, node, k, timeStamp, m_account));
        else
            m_log.AppendEntry({{mailConfigurationError(), LogColor::Red, false}});
    }

    if (on(AlarmExecute)) {
        ran = true;
        actionLine(QStringLiteral(" [Action: Execute a file]"));
        const QString file = n->execFile[size_t(k)];
        if (fileExists(file)) {
            if (m_opener)
                m_opener->open(file);
        } else {
            actionLine(QStringLiteral(" ERROR: THE FILE DOES NOT EXIST: ") + file + u'.');
        }
    }

    if (on(AlarmExcludeNode)) {
        ran = true;
        actionLine(QStringLiteral(" [Action: stop the analysis of this machine]"));
        // The machine leaves the analysis; the project's node signal goes out first, then this
        // object's own signal.
        n->exclude();
        emit m_project.nodeChanged(node);
        emit nodeExcludedByAlarm(node);
    }

    if (on(AlarmStopAnalysis)) {
        ran = true;
        actionLine(QStringLiteral(" [Action: Stop the network analysis completely]"));
        m_engine.stopFromAlarm();
    }

    // A closing blank line follows only when at least one action wrote its line.
    if (ran)
        m_log.AppendEntry({{QStringLiteral("\n"), LogColor::Purple, false}});
    if (m_windows)
        m_windows->scrollLogToEnd();
}

void AlarmActions::stopAnalysisFromWindow()
{
    if (!m_engine.isAnalysisStopped()) {
        m_engine.stopFromAlarm();
        return;
    }
    // already stopped: the statistics of the last pass's machines are reset again
    const QList<int> pass = m_engine.nodePingList();
    for (int index : pass)
        m_engine.resetNodeStatistics(index);
}

void AlarmActions::RunConnectionActions(bool connected)
{
    const ProjectSettings &s = m_project.settings;
    const bool showWindow = connected ? s.restoredShowWindow : s.lostShowWindow;
    const bool playSound = connected ? s.restoredPlaySound : s.lostPlaySound;
    const QString soundFile = connected ? s.restoredSoundFile : s.lostSoundFile;
    const bool once = connected ? s.restoredSoundOnce : s.lostSoundOnce;

    if (showWindow) {
        actionLine(QStringLiteral(" [Action: show an informative window]\n"));
        if (m_windows)
            m_windows->showConnectionWindow({{recordTimeStamp(m_log.now()), LogColor::Navy, true},
                                             {connected ? connectionReturnText() : connectionLossText(),
                                              connected ? LogColor::Green : LogColor::Red, true}});
    }
    if (playSound) {
        actionLine(QStringLiteral(" [Action: Play a sound]\n"));
        if (fileExists(soundFile)) {
            PlayAlarm(soundFile, once);
            if (m_windows)
                m_windows->showSilenceWindow();
        } else {
            actionLine(QStringLiteral(" ERROR: THE SOUND FILE DOES NOT EXIST: ") + soundFile + u'.');
        }
    }
    if (connected && s.restoredSendMail) {
        actionLine(QStringLiteral(" [Action: send emails]"));
        const bool blank = m_account.server.trimmed().isEmpty() || m_account.port.trimmed().isEmpty();
        SmtpSettings settings;
        // A blank port is tried as SMTP's own port; a port that is not a number cannot be tried at all.
        MailAccount account = m_account;
        if (account.port.trimmed().isEmpty())
            account.port = QStringLiteral("25");
        const bool usable = setupSmtp(account, &settings);
        // Example: a filled server with a blank port sets blank, yet the copy with port 25 can
        // pass setupSmtp; the error line is logged and the mail is still sent.
        if (blank || !usable)
            m_log.AppendEntry({{mailConfigurationError(), LogColor::Red, false}});
        m_log.AppendEntry({{QStringLiteral("\n"), LogColor::Purple, false}});
        if (usable)
            sendMail(settings, connectionMail(m_project, recordTimeStamp(m_log.now()), m_account));
    }
}
