/*
 * Builds the alarm, connection and silence windows and the silence panel under the main window,
 * then plugs them, with the sound player and file opener this object owns, into the alarm actions
 * through setWindows, setSound and setFileOpener. The engine side then reaches the GUI only
 * through those three pointers. The destructor clears all three first, so the actions never hold
 * pointers into a destroyed object. The windows are deleted here only when no main window owns
 * them.
 */
#include "alarms/alarmgui.h"

AlarmGui::AlarmGui(AlarmActions &actions, AnalysisEngine &engine, QWidget *mainWindow)
    : QObject(mainWindow), m_actions(actions), m_alarmWindow(new TVentanaDeErrores(mainWindow)),
      m_connectionWindow(new TVentanaDeErroresGenerales(mainWindow)), m_silenceWindow(new TSilenciar(mainWindow)),
      m_silencePanel(new SilencePanel(mainWindow))
{
    connect(m_alarmWindow, &TVentanaDeErrores::pauseRequested, &engine, &AnalysisEngine::pause);
    connect(m_alarmWindow, &TVentanaDeErrores::stopRequested, &actions, &AlarmActions::stopAnalysisFromWindow);
    // Both stop buttons of the silence window lead back to the actions' StopAlarm; the lambda
    // captures this, so it must not run after this object is gone.
    m_silenceWindow->stopAlarm = [this] { m_actions.StopAlarm(); };
    m_silenceWindow->setPanel(m_silencePanel);
    actions.setWindows(this);
    actions.setSound(&m_sound);
    actions.setFileOpener(&m_opener);
}

AlarmGui::~AlarmGui()
{
    m_actions.setWindows(nullptr);
    m_actions.setSound(nullptr);
    m_actions.setFileOpener(nullptr);
    // without a main window to own them, the windows go with this object
    if (!parent()) {
        delete m_alarmWindow;
        delete m_connectionWindow;
        delete m_silenceWindow;
        delete m_silencePanel;
    }
}

void AlarmGui::showAlarmWindow(const LogRuns &entry)
{
    m_alarmWindow->show();
    m_alarmWindow->appendEntry(entry);
}

void AlarmGui::showConnectionWindow(const LogRuns &entry)
{
    m_connectionWindow->show();
    m_connectionWindow->raise();
    m_connectionWindow->appendEntry(entry);
}

void AlarmGui::showSilenceWindow()
{
    m_silenceWindow->show();
}

void AlarmGui::hideSilenceWindow()
{
    m_silenceWindow->hide();
}

void AlarmGui::scrollLogToEnd()
{
    // The scroll callback is optional; with none set, this does nothing.
    if (m_scrollToEnd)
        m_scrollToEnd();
}
