#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

// TInicio: the borderless window with the program picture. During start-up it shows
// "Initializing application..." and a progress gauge; as the About window it shows
// the version, the maker's page and a small "x" instead.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWindow(QWidget *parent = nullptr);

    void showStartUp();
    void setProgress(int value, int maximum);
    // The start-up text under the picture ("Initializing application..." at first).
    void setStartUpText(const QString &text);
    void showAbout(const QString &makerPage);

    QString startUpText() const;
    bool isAboutMode() const { return m_aboutMode; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *pageLabel() const { return m_page; }
    QProgressBar *gauge() const { return m_gauge; }

    static QString versionText() { return QStringLiteral("1.4.5"); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void closeIfAbout();

    QLabel *m_text;
    QProgressBar *m_gauge;
    QLabel *m_version;
    QLabel *m_page;
    QToolButton *m_close;
    bool m_aboutMode = false;
};
