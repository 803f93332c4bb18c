#pragma once

// What the shell's GUI tests share: prompts answered by a script, a stand-in for
// this computer (a loopback identity, so that nothing ever leaves the machine),
// an observed URL opener and a main window started in a fresh program folder.

#include "engine/analysisengine.h"
#include "search/machinesearch.h"
#include "shell/mainwindow.h"
#include "shell/picturebutton.h"
#include "dialogs/prompts.h"
#include "shell/systemhooks.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

struct AskedQuestion {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

struct AskedFile {
    QString title;
    QString folder;
    QString filter;
};

// Answers the questions and the file dialogs in the order a test queued them.
// A question nobody expected is recorded and answered with its escape button.
class ScriptedPrompts : public Prompts
{
public:
    ScriptedPrompts() { Prompts::setInstance(this); }
    ~ScriptedPrompts() override { Prompts::setInstance(nullptr); }

    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> files;   // an empty entry cancels the dialog
    QList<AskedQuestion> asked;
    QList<AskedFile> fileDialogs;
    int unexpected = 0;

    QMessageBox::StandardButton ask(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        asked.append({title, text, buttons, defaultButton});
        if (answers.empty()) {
            ++unexpected;
            for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
                if (buttons.testFlag(b))
                    return b;
            return QMessageBox::Ok;
        }
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    QString openFileName(QWidget *, const QString &title, const QString &folder, const QString &filter) override
    {
        return nextFile(title, folder, filter);
    }
    QString saveFileName(QWidget *, const QString &title, const QString &folder, const QString &filter,
                         const QString &) override
    {
        return nextFile(title, folder, filter);
    }

    QStringList texts() const
    {
        QStringList t;
        for (const AskedQuestion &q : asked)
            t << q.text;
        return t;
    }

private:
    QString nextFile(const QString &title, const QString &folder, const QString &filter)
    {
        fileDialogs.append({title, folder, filter});
        if (files.empty()) {
            ++unexpected;
            return {};
        }
        const QString f = files.front();
        files.pop_front();
        return f;
    }
};

// This computer as the tests show it: an address of the documentation range
// (192.0.2.0/24, never routed). Every window the tests start pings through
// noPing() and searches through noRangeProbes(), so that a started analysis or
// search sends nothing at all.
struct FakeComputer {
    LocalIdentity identity{QStringLiteral("centinex-test"), QStringLiteral("192.0.2.10")};
    QString mac = QStringLiteral("00:1A:2B:3C:4D:5E");
    QList<QUrl> opened;
    SystemHooks saved;
    UrlOpener savedOpener;

    FakeComputer()
    {
        saved = systemHooks();
        savedOpener = urlOpener();
        systemHooks().localIdentity = [this] { return identity; };
        systemHooks().localMac = [this] { return mac; };
        // connected exactly when the stand-in computer has an address, as the real rule says
        systemHooks().connected = [this] { return !identity.address.isEmpty(); };
        systemHooks().ownAddresses = [this] { return identity.address.isEmpty() ? QStringList() : QStringList{identity.address}; };
        urlOpener() = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
    }
    ~FakeComputer()
    {
        systemHooks() = saved;
        urlOpener() = savedOpener;
    }
};

// Writes a program folder's settings file before a start.
inline void writeIni(const QString &home, const QList<QPair<QString, QString>> &values)
{
    QFile f(home + QStringLiteral("/Centinex.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
    QMap<QString, QStringList> sections;
    for (const auto &kv : values) {
        const int slash = kv.first.indexOf(QLatin1Char('/'));
        sections[kv.first.left(slash)] << kv.first.mid(slash + 1) + QLatin1Char('=') + kv.second;
    }
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        f.write(('[' + it.key() + "]\n" + it.value().join(QLatin1Char('\n')) + "\n\n").toUtf8());
}

// The settings file as a map "Section/Key" -> raw text.
inline QMap<QString, QString> readIni(const QString &home)
{
    QMap<QString, QString> values;
    QFile f(home + QStringLiteral("/Centinex.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    QString section;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        else if (line.contains(QLatin1Char('=')))
            values.insert(section + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0),
                          line.section(QLatin1Char('='), 1));
    }
    return values;
}

// A ping that never touches the network.
inline IcmpEchoResult noPing(const PingJob &)
{
    return IcmpEchoResult{};
}

// A machine search that never touches the network: every address is silent and nameless.
inline RangeProbes noRangeProbes()
{
    RangeProbes p;
    p.ping = [](quint32, int, quint16) { return PingAnswer{}; };
    p.reverseName = [](quint32) { return std::optional<QString>(); };
    p.tcp = [](quint32, quint16, const std::atomic<bool> &) { return PortProbeResult{}; };
    p.udp = [](quint32, quint16, int, const std::atomic<bool> &) { return PortProbeResult{}; };
    p.mac = [](quint32) { return QStringLiteral("No MAC."); };
    return p;
}

// Port checks that never touch the network: every port closed.
inline PortProbeSet noPortProbes()
{
    PortProbeSet p;
    p.tcp = [](quint32, quint16, const std::atomic<bool> &) { return PortProbeResult{PortState::Closed, 0, false}; };
    p.udp = [](quint32, quint16, int, const std::atomic<bool> &) { return PortProbeResult{PortState::Closed, 0, false}; };
    return p;
}

// Starts a main window on a program folder as main() does and waits for the end of start-up.
inline std::unique_ptr<MainWindow> startWindow(const QString &home, bool *ok = nullptr)
{
    auto w = std::make_unique<MainWindow>(home);
    w->engine().setPingFunction(&noPing);
    w->search()->core().setProbes(noRangeProbes());
    w->portChecker()->setProbes(noPortProbes());
    const bool started = w->startUp();
    if (ok)
        *ok = started;
    if (!started)
        return w;
    QSignalSpy finished(w.get(), &MainWindow::startUpFinished);
    w->showAsStored();
    if (!w->isStartUpFinished())
        finished.wait(5000);
    return w;
}

// A started main window in a fresh program folder, its questions answered by a
// script and this computer's connection a stand-in.
struct ShellSession {
    std::unique_ptr<QTemporaryDir> tmp = std::make_unique<QTemporaryDir>();
    std::unique_ptr<ScriptedPrompts> prompts = std::make_unique<ScriptedPrompts>();
    std::unique_ptr<FakeComputer> computer = std::make_unique<FakeComputer>();
    std::unique_ptr<MainWindow> window;

    ShellSession()
    {
        writeIni(tmp->path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
        window = startWindow(tmp->path());
    }
    // Closes the window without the save question; the number of questions the
    // script did not expect.
    int close()
    {
        if (window) {
            window->project().setModified(false);
            window->close();
        }
        window.reset();
        return prompts->unexpected;
    }
};
