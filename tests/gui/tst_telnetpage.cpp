// The telnet page without a network: the port box, the host list, the console's
// lines and keys, and the page inside the main window.
#include "net/telnetsession.h"
#include "telnet/telnetconsole.h"
#include "telnet/telnetpage.h"
#include "tst_shell_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>

namespace {

// Returns each text block of the edit's document in order; a document always has at least one
// block, so an empty one gives a single empty string.
QStringList blocks(const QPlainTextEdit *edit)
{
    QStringList out;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Joined with '\n' to match the console's plain text.
QString failureText()
{
    return TelnetPage::failureLines().join(QLatin1Char('\n'));
}

} // namespace

// Tests of the telnet page and its console that need no network: bad input is refused before any
// attempt, and screen text is fed in directly.
class TestTelnetPage : public QObject
{
    Q_OBJECT

private slots:
    void startsAsBuilt();
    void portBoxTakesDigitsOnly_data();
    void portBoxTakesDigitsOnly();
    void badPortMakesNoAttempt_data();
    void badPortMakesNoAttempt();
    void refusedHostsGiveTheFailureLines_data();
    void refusedHostsGiveTheFailureLines();
    void hostListedOnceAndSaved();
    void hostListNotWritableGoesOn();
    void consoleShowsServerLines_data();
    void consoleShowsServerLines();
    void consoleFollowsEveryFrame_data();
    void consoleFollowsEveryFrame();
    void keyTexts_data();
    void keyTexts();
    void keysGoToTheSinkWhileConnected();
    void failedSendSaysNotConnected();
    void pageInTheMainWindow();
    void deleteInTheConsoleAsksNothing();
};

void TestTelnetPage::startsAsBuilt()
{
    TelnetPage page;
    // The port box starts at 23, and the connect timeout is 30000 ms.
    QCOMPARE(page.portBox()->text(), QStringLiteral("23"));
    QCOMPARE(page.hostBox()->currentText(), QString());
    QVERIFY(page.connectButton()->isEnabled());
    QVERIFY(!page.disconnectButton()->isEnabled());
    QCOMPARE(page.connectButton()->text(), QStringLiteral("Conectar"));
    QCOMPARE(page.disconnectButton()->text(), QStringLiteral("Desconectar"));
    QCOMPARE(page.clearButton()->text(), QStringLiteral("Limpiar texto"));
    QCOMPARE(page.echoBox()->text(), QStringLiteral("Mostrar ec"));
    QVERIFY(page.echoBox()->isChecked());
    QCOMPARE(page.statusBar()->text(), QStringLiteral("  Estado: Desconectado."));
    // Two empty blocks: the console starts with one line break.
    QCOMPARE(blocks(page.console()), (QStringList{"", ""}));
    QCOMPARE(page.session()->connectTimeout(), 30000);
}

void TestTelnetPage::portBoxTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits") << "2323" << "2323";
    // Only digits get in: "2a-3 +x" becomes "23".
    QTest::newRow("letters and signs dropped") << "2a-3 +x" << "23";
    QTest::newRow("nothing but letters") << "abc" << "";
}

void TestTelnetPage::portBoxTakesDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TelnetPage page;
    page.portBox()->clear();
    QTest::keyClicks(page.portBox(), typed);
    QCOMPARE(page.portBox()->text(), shown);
    QTest::keyClick(page.portBox(), Qt::Key_Backspace);
    // Backspace removes one character, "23" becomes "2"; qMax keeps an empty box empty.
    QCOMPARE(page.portBox()->text(), shown.left(qMax(0, shown.size() - 1)));
}

void TestTelnetPage::badPortMakesNoAttempt_data()
{
    QTest::addColumn<QString>("port");
    // Empty, zero, one past the largest port, and a number too large for an int.
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("too big") << "65536";
    QTest::newRow("far too big") << "99999999999";
}

void TestTelnetPage::badPortMakesNoAttempt()
{
    QFETCH(QString, port);
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    TelnetPage page;
    // The host file does not exist yet, so the check at the end can show that nothing was saved.
    page.loadHosts(dir.filePath(TelnetHostList::fileName()));
    // Text is placed first so the test can show the refused click left the console alone.
    page.screen().receive(u"kept text");
    page.console()->followNow();
    page.hostBox()->setEditText(QStringLiteral("h1.example"));
    page.portBox()->setText(port);
    page.connectClicked();
    // Every bad port, empty or out of range alike, gives the same message.
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Error:\nOnly numerical characters are allowed.")});
    QCOMPARE(page.session()->state(), TelnetSession::State::Idle);
    QVERIFY(page.connectButton()->isEnabled());
    // nothing else happened: the console kept its text, the host was not listed
    QCOMPARE(page.screen().displayText(), QStringLiteral("\nkept text"));
    QVERIFY(page.hostList().hosts().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(TelnetHostList::fileName())));
}

void TestTelnetPage::refusedHostsGiveTheFailureLines_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");
    // Blanks alone give only the failure lines, without a "Not a valid" line.
    QTest::newRow("empty") << "   " << failureText();
    // Each row breaks the dotted four-part decimal form a different way: too few parts, a part
    // above 255, too many parts, hexadecimal, or one plain number.
    QTest::newRow("two parts") << "10.1" << "Not a valid IPv4 address: 10.1.\n" + failureText();
    QTest::newRow("part over 255") << "10.213.0.256" << "Not a valid IPv4 address: 10.213.0.256.\n" + failureText();
    QTest::newRow("five parts") << "1.2.3.4.5" << "Not a valid IPv4 address: 1.2.3.4.5.\n" + failureText();
    QTest::newRow("hexadecimal") << "0x7f.1" << "Not a valid IPv4 address: 0x7f.1.\n" + failureText();
    QTest::newRow("one number") << "2130706433" << "Not a valid IPv4 address: 2130706433.\n" + failureText();
}

// Hosts that are no address are refused at once, without a lookup or a connection.
void TestTelnetPage::refusedHostsGiveTheFailureLines()
{
    QFETCH(QString, host);
    QFETCH(QString, expected);
    ScriptedPrompts prompts;
    TelnetPage page;
    // Watches for a connection that must never come.
    QSignalSpy connecting(page.session(), &TelnetSession::connected);
    page.hostBox()->setEditText(host);
    page.connectClicked();
    QCOMPARE(page.session()->state(), TelnetSession::State::Idle);
    QVERIFY(page.connectButton()->isEnabled());
    QVERIFY(!page.disconnectButton()->isEnabled());
    QCOMPARE(page.statusBar()->text(), QStringLiteral("  Estado: Desconectado."));
    page.console()->followNow();
    // The console's plain text ends with one more newline after the expected lines.
    QCOMPARE(page.console()->toPlainText(), expected + QStringLiteral("\n"));
    QVERIFY(prompts.asked.isEmpty());
    QCOMPARE(connecting.size(), 0);
}

void TestTelnetPage::hostListedOnceAndSaved()
{
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath(TelnetHostList::fileName());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("zulu.test\nAlpha.test\n");
    }
    TelnetPage page;
    page.loadHosts(path);
    QCOMPARE(page.hostBox()->count(), 2);
    // Entries from the file, stored unsorted with LF line ends, come up sorted.
    QCOMPARE(page.hostBox()->itemText(0), QStringLiteral("Alpha.test"));
    // hosts refused before any lookup are still listed (as typed, trimmed, once whatever the case)
    for (const QString &typed : {QStringLiteral("  10.1  "), QStringLiteral("10.1"), QStringLiteral("0x7f.1"),
                                 QStringLiteral("0X7F.1")}) {
        page.hostBox()->setEditText(typed);
        page.connectClicked();
        QCOMPARE(page.session()->state(), TelnetSession::State::Idle);
        QCOMPARE(page.hostBox()->currentText(), typed.trimmed());
    }
    QStringList items;
    for (int i = 0; i < page.hostBox()->count(); ++i)
        items << page.hostBox()->itemText(i);
    QCOMPARE(items, (QStringList{"0x7f.1", "10.1", "Alpha.test", "zulu.test"}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The list is written back sorted, with CR LF after each line.
    QCOMPARE(f.readAll(), QByteArray("0x7f.1\r\n10.1\r\nAlpha.test\r\nzulu.test\r\n"));
    // Return in the host box adds nothing by itself
    page.hostBox()->setEditText(QStringLiteral("typed.only"));
    QTest::keyClick(page.hostBox(), Qt::Key_Return);
    QCOMPARE(page.hostBox()->count(), 4);
}

void TestTelnetPage::hostListNotWritableGoesOn()
{
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    // a folder stands where the file would go
    const QString path = dir.filePath(TelnetHostList::fileName());
    // A folder at the file's path makes saving fail.
    QVERIFY(QDir().mkpath(path));
    TelnetPage page;
    page.loadHosts(path);
    page.hostBox()->setEditText(QStringLiteral("10.1"));
    page.connectClicked();
    // The host is listed in the box even though the save failed.
    QCOMPARE(page.hostBox()->count(), 1);
    page.console()->followNow();
    const QStringList lines = blocks(page.console());
    QVERIFY2(lines.first().startsWith(QStringLiteral("The host list could not be saved (hosts.ldh): ")),
             qPrintable(lines.first()));
    // the attempt went on: the host's own refusal and the failure lines follow
    QCOMPARE(lines.at(1), QStringLiteral("Not a valid IPv4 address: 10.1."));
    // The failure lines follow right after the refusal line.
    QCOMPARE(lines.mid(2, 6), TelnetPage::failureLines());
}

void TestTelnetPage::consoleShowsServerLines_data()
{
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("CR LF lines") << QStringList{"Debian GNU/Linux 12\r\n", "\r\nlogin: ok\r\n", "$ "}
                                 << QStringList{"Debian GNU/Linux 12", "", "login: ok", "$ "};
    // The explicit lengths keep the NUL characters; "one CR NUL LF two CR NUL LF three", split
    // over three reads, breaks once per CR NUL LF.
    QTest::newRow("CR NUL") << QStringList{QString::fromLatin1("one\r\0", 5), QStringLiteral("\ntwo\r"), QString::fromLatin1("\0\nthree", 7)}
                            << QStringList{"one", "two", "three"};
    // CR CR LF is a single break; the final one leaves an empty last line.
    QTest::newRow("CR CR LF") << QStringList{"centinex test login\r\r\n", "abc\r\r\nabc\r\r\n"}
                              << QStringList{"centinex test login", "abc", "abc", ""};
    // Here an LF ending one read and an LF starting the next give one break.
    QTest::newRow("LF LF split") << QStringList{"a\n", "\nb"} << QStringList{"a", "b"};
    // The two backspaces reach back into the earlier frame: "abc" becomes "a", then "ax".
    QTest::newRow("erase over a frame") << QStringList{"abc", "\b\bx"} << QStringList{"ax"};
}

void TestTelnetPage::consoleShowsServerLines()
{
    QFETCH(QStringList, reads);
    QFETCH(QStringList, shown);
    TelnetPage page;
    // Cleared first, so the console's initial empty lines do not show up in the comparison.
    page.clearClicked();
    for (const QString &read : reads) {
        page.screen().receive(read);
        page.console()->followNow();
    }
    QCOMPARE(blocks(page.console()), shown);
    QVERIFY(!page.console()->toPlainText().contains(QLatin1Char('\r')));
    // the caret waits at the end
    QCOMPARE(page.console()->textCursor().position(), page.console()->document()->characterCount() - 1);
}

void TestTelnetPage::consoleFollowsEveryFrame_data()
{
    QTest::addColumn<QList<int>>("frames");   // lines per frame
    QTest::newRow("small frames") << QList<int>{1, 3, 0, 7};
    QTest::newRow("one frame over the cap") << QList<int>{TelnetScreen::MaxLines + 10};
    // The cap is crossed over several frames, not in one.
    QTest::newRow("filling past the cap") << QList<int>{15000, 4000, 2000, 5};
    QTest::newRow("exactly the cap, then more") << QList<int>{TelnetScreen::MaxLines, 1, 19999};
}

// After every frame the console shows exactly what the screen keeps.
void TestTelnetPage::consoleFollowsEveryFrame()
{
    QFETCH(QList<int>, frames);
    TelnetPage page;
    page.clearClicked();
    // Lines are numbered across frames, so a dropped or repeated line changes the text.
    int n = 0;
    for (int lines : frames) {
        QString text;
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("line %1\r\n").arg(n++);
        // Each frame ends with an unterminated line.
        text += QStringLiteral("tail %1").arg(n);
        page.screen().receive(text);
        page.console()->followNow();
        // Checked after every frame, including those where the cap has dropped old lines.
        QCOMPARE(page.console()->document()->blockCount(), page.screen().lineCount());
        QCOMPARE(page.console()->toPlainText(), page.screen().displayText());
        // the partial last line is replaced at the next frame, not repeated
        page.screen().receive(u"\b");
    }
}

void TestTelnetPage::keyTexts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << "a";
    // Enter's "\r" goes out as CR LF.
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << "\r\n";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << "\r\n";
    // Ctrl+letter sends the letter's control code whether the event text is the letter or already
    // the code: 'c' gives 0x03, 'a' gives 0x01, 'z' gives 0x1a.
    QTest::newRow("Ctrl+C with the letter (offscreen)") << int(Qt::Key_C) << int(Qt::ControlModifier) << "c" << "\x03";
    QTest::newRow("Ctrl+C with the code (X11)") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << "\x03";
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "a" << "\x01";
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "z" << "\x1a";
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier) << "[" << "\x1b";
    QTest::newRow("Ctrl+_") << int(Qt::Key_Underscore) << int(Qt::ControlModifier | Qt::ShiftModifier) << "_" << "\x1f";
    // Keys with no text still send: Delete gives 0x7f and Backspace gives 0x08.
    QTest::newRow("Delete without text") << int(Qt::Key_Delete) << 0 << "" << "\x7f";
    QTest::newRow("Backspace without text") << int(Qt::Key_Backspace) << 0 << "" << "\b";
    // A key with no character sends nothing.
    QTest::newRow("no character") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << "";
    // Non-ASCII text goes out unchanged.
    QTest::newRow("UTF-8 letter") << int(Qt::Key_ydiaeresis) << 0 << QString::fromUtf8("\xc3\xbf") << QString::fromUtf8("\xc3\xbf");
}

void TestTelnetPage::keyTexts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, sent);
    // keyText takes the event alone, so no widget is needed.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(TelnetConsole::keyText(&event), sent);
}

void TestTelnetPage::keysGoToTheSinkWhileConnected()
{
    TelnetScreen screen;
    TelnetConsole console(&screen);
    QStringList sunk;
    console.setKeySink([&sunk](const QString &t) { sunk << t; });
    // not connected: ordinary typing
    QTest::keyClicks(&console, QStringLiteral("ab"));
    QVERIFY(sunk.isEmpty());
    QVERIFY(console.toPlainText().contains(QStringLiteral("ab")));
    console.setForwarding(true);
    const QString before = console.toPlainText();
    QTest::keyClicks(&console, QStringLiteral("xy"));
    QTest::keyClick(&console, Qt::Key_Return);
    QTest::keyClick(&console, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&console, Qt::Key_Shift);
    QTest::keyClick(&console, Qt::Key_Delete);
    // Each key's text goes to the sink in order; Shift sends nothing and so adds no entry.
    QCOMPARE(sunk, (QStringList{"x", "y", "\r\n", "\x03", QString(QChar(0x7f))}));
    // While forwarding, keys do not change the console's text.
    QCOMPARE(console.toPlainText(), before);
}

void TestTelnetPage::failedSendSaysNotConnected()
{
    ScriptedPrompts prompts;
    TelnetPage page;
    // forwarding without a connection: the send fails
    page.console()->setForwarding(true);
    // With echo off, the key that failed to send is not shown.
    page.echoBox()->setChecked(false);
    QTest::keyClick(page.console(), Qt::Key_Q);
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Currently Not connected.")});
    page.console()->followNow();
    QVERIFY(!page.console()->toPlainText().contains(QLatin1Char('q')));
    // with the echo the key is shown all the same
    page.echoBox()->setChecked(true);
    // With echo on, the key is shown even though its send failed; that makes the second message.
    QTest::keyClick(page.console(), Qt::Key_W);
    page.console()->followNow();
    QCOMPARE(prompts.asked.size(), 2);
    QCOMPARE(blocks(page.console()).last(), QStringLiteral("w"));
}

void TestTelnetPage::pageInTheMainWindow()
{
    QTemporaryDir home;
    QFile f(home.filePath(TelnetHostList::fileName()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A CR LF file with an empty last line gives two entries, sorted with H1 first.
    f.write("h2.test\r\nH1.test\r\n\r\n");
    f.close();
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(home.path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    auto window = startWindow(home.path());
    QVERIFY(window->telnetPage());
    QTabWidget *pages = window->pages();
    // Telnet is the third tab, and it holds the window's own page.
    QCOMPARE(pages->tabText(2), QStringLiteral("Telnet"));
    QVERIFY(pages->isTabVisible(2));
    QCOMPARE(pages->widget(2)->findChild<TelnetPage *>(), window->telnetPage());
    // the hosts file was read at start-up
    QComboBox *hosts = window->telnetPage()->hostBox();
    QCOMPARE(hosts->count(), 2);
    QCOMPARE(hosts->itemText(0), QStringLiteral("H1.test"));
    // Nothing is picked at start.
    QCOMPARE(hosts->currentText(), QString());
    // Cleared so close asks no save question.
    window->project().setModified(false);
    window->close();
    QCOMPARE(prompts.unexpected, 0);
}

// The map's Delete key leaves the console's keys alone, connected or not.
void TestTelnetPage::deleteInTheConsoleAsksNothing()
{
    ShellSession s;
    Project &p = s.window->project();
    // Two selected nodes would be deleted if the Delete key reached the map; the checks below show
    // they stay.
    const int a = p.createNode(300, 300);
    const int b = p.createNode(400, 300);
    p.selectNode(a);
    p.selectNode(b);
    // The telnet page is made current and the console takes the focus, so the key goes to the
    // console.
    s.window->pages()->setCurrentIndex(2);
    TelnetConsole *console = s.window->telnetPage()->console();
    s.window->activateWindow();
    console->setFocus();
    for (bool forwarding : {false, true}) {
        console->setForwarding(forwarding);
        QTest::keyClick(console, Qt::Key_Delete);
        QVERIFY(s.prompts->asked.size() <= int(forwarding));   // at most the failed send's message
        for (const AskedQuestion &q : s.prompts->asked)
            QCOMPARE(q.text, TelnetPage::notConnectedText());
        QVERIFY(p.node(a));
        QVERIFY(p.node(b));
    }
    console->setForwarding(false);
    QCOMPARE(s.close(), 1);   // the one failed send
}

QTEST_MAIN(TestTelnetPage)
#include "tst_telnetpage.moc"
