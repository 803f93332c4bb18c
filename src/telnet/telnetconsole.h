#pragma once

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

class TelnetScreen;

// The telnet page's black console. It shows a TelnetScreen and follows it at most
// once a frame: the lines that changed are replaced and the new ones appended in one
// edit block, or, when a frame brings a whole screen's worth or more, the document
// is rebuilt from the kept lines. The caret stays at the end.
//
// While a session is connected every key goes to the key sink instead of the
// document; otherwise the console is an ordinary text box.
class TelnetConsole : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int FrameMs = 16;

    explicit TelnetConsole(TelnetScreen *screen, QWidget *parent = nullptr);

    // The key's character for the server: Enter is CR LF; Ctrl+A ... Ctrl+_ the control
    // code, taken from the key code; otherwise the key's text, or for Backspace, Tab, Escape
    // and Delete their control code when the event carries none (empty: nothing to send).
    static QString keyText(const QKeyEvent *event);

    // Set while connected: receives every key's text (never empty).
    void setKeySink(std::function<void(const QString &)> sink) { m_sink = std::move(sink); }
    void setForwarding(bool on) { m_forwarding = on; }
    bool isForwarding() const { return m_forwarding; }

    // Follow the screen at the next frame; follow it now.
    void scheduleFollow();
    void followNow();
    // How many times the document was rebuilt whole (for the tests and the benchmark).
    int rebuildCount() const { return m_rebuilds; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    TelnetScreen *m_screen;
    QTimer m_frame;
    std::function<void(const QString &)> m_sink;
    bool m_forwarding = false;
    bool m_syncing = false;
    bool m_userEdited = false;
    quint64 m_shownGeneration = ~quint64(0);
    qint64 m_docFirst = 0;   // absolute number of the first block's line
    qint64 m_docEnd = 0;     // one past the last block's line
    int m_rebuilds = 0;
};
