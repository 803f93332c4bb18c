#pragma once

#include "alarms/alarmwindows.h"
#include "alarms/players.h"
#include "alarms/silence.h"
#include "engine/alarmactions.h"

#include <functional>

// The GUI side of the alarm actions: the alarm, connection and silence windows,
// the silence panel, the sound player and the file opener, wired to the actions
// and the engine. Made once at start-up; its windows live for the program run.
class AlarmGui : public QObject, public AlarmWindows
{
    Q_OBJECT

public:
    AlarmGui(AlarmActions &actions, AnalysisEngine &engine, QWidget *mainWindow = nullptr);
    ~AlarmGui() override;

    TVentanaDeErrores *alarmWindow() const { return m_alarmWindow; }
    TVentanaDeErroresGenerales *connectionWindow() const { return m_connectionWindow; }
    TSilenciar *silenceWindow() const { return m_silenceWindow; }
    // The main window's silence panel: hidden until the silence window shows; the main window lays it out.
    SilencePanel *silencePanel() const { return m_silencePanel; }
    QtAlarmSound &sound() { return m_sound; }
    DesktopFileOpener &fileOpener() { return m_opener; }

    // The live log pane's ScrollToEnd (it looks at its AutoScroll box itself).
    void setScrollToEnd(std::function<void()> scroll) { m_scrollToEnd = std::move(scroll); }

    // AlarmWindows
    void showAlarmWindow(const LogRuns &entry) override;
    void showConnectionWindow(const LogRuns &entry) override;
    void showSilenceWindow() override;
    void hideSilenceWindow() override;
    void scrollLogToEnd() override;

private:
    AlarmActions &m_actions;
    TVentanaDeErrores *m_alarmWindow;
    TVentanaDeErroresGenerales *m_connectionWindow;
    TSilenciar *m_silenceWindow;
    SilencePanel *m_silencePanel;
    QtAlarmSound m_sound;
    DesktopFileOpener m_opener;
    std::function<void()> m_scrollToEnd;
};
