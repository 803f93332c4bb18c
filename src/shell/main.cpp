#include "net/descriptorlimit.h"
#include "shell/mainwindow.h"
#include "shell/programfolder.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <QProxyStyle>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a long message when no display is reachable; say it plainly instead.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Hints appear after 700 ms.
class HintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 700;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("Centinex needs a graphical display: start it from a desktop session, or run it under "
                   "a virtual one with \"xvfb-run -a centinex\".\n",
                   stderr);
        return 2;
    }
    // Every descriptor the system allows: the pings in flight are bounded by it
    // (nothing in the program uses select(), so descriptors above 1023 are fine).
    DescriptorLimit::raiseToHard();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Centinex"));
    QApplication::setOrganizationName(QStringLiteral("Centinex"));
    QApplication::setStyle(new HintStyle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/shell/centinex.svg")));

    const QStringList arguments = QCoreApplication::arguments();
    // --quit-after-startup: start, then close as the user would (scripts and smoke tests).
    const bool quitAfterStartUp = arguments.contains(QStringLiteral("--quit-after-startup"));
    // --screenshot FILE: start, save what the screen shows of the window, then close (documentation).
    const qsizetype shotAt = arguments.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = shotAt > 0 && shotAt + 1 < arguments.size() ? arguments.at(shotAt + 1) : QString();
    // --screenshot-delay MS: how long after start-up the picture is taken (1500 ms by default).
    const qsizetype delayAt = arguments.indexOf(QStringLiteral("--screenshot-delay"));
    const int shotDelay = delayAt > 0 && delayAt + 1 < arguments.size() ? qBound(0, arguments.at(delayAt + 1).toInt(), 600000)
                                                                        : 1500;

    MainWindow window(ProgramFolder::resolve(arguments));
    if (!window.startUp())
        return 1;
    if (quitAfterStartUp)
        QObject::connect(&window, &MainWindow::startUpFinished, &window, [&window] {
            QTimer::singleShot(0, &window, &QWidget::close);
        });
    if (!screenshot.isEmpty())
        QObject::connect(&window, &MainWindow::startUpFinished, &window, [&window, screenshot, shotDelay] {
            QTimer::singleShot(shotDelay, &window, [&window, screenshot] {
                const QPixmap shot = window.screen()->grabWindow(window.winId());
                if (!shot.save(screenshot))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
                // a running analysis ends without its questions: the picture is all this run is for
                if (window.engine().analysisLedOn())
                    window.engine().stopFromAlarm();
                window.close();
            });
        });
    window.showAsStored();
    return app.exec();
}
