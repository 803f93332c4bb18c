// Commands of the main window with rules of their own: "HTTP browser" (its three
// places, the pages it opens, its messages) and the page rule (the list area
// and the View items follow the page, whoever chose it).
#include "tst_shell_support.h"

#include "map/httpbrowser.h"
#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mapwidget.h"
#include "search/machinesearch.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

class TestShellCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void httpBrowser_data();
    void httpBrowser();
    void httpBrowserPlaces();
    void pageRule_data();
    void pageRule();

private:
    std::unique_ptr<ShellSession> m_session;
};

void TestShellCommands::init()
{
    m_session = std::make_unique<ShellSession>();
    QVERIFY(m_session->window);
}

void TestShellCommands::cleanup()
{
    const int unexpected = m_session->close();
    m_session.reset();
    QCOMPARE(unexpected, 0);
}

void TestShellCommands::httpBrowser_data()
{
    QTest::addColumn<QStringList>("addresses");   // the selected machines' address labels, in selection order
    QTest::addColumn<QList<bool>>("openerAnswers"); // what the opener reports, page by page
    QTest::addColumn<QStringList>("opened");        // the pages handed to the opener, in order
    QTest::addColumn<QString>("message");           // shown after the loop; empty: none

    const QString failed = HttpBrowser::SomeFailedText;
    QTest::newRow("nothing selected") << QStringList{} << QList<bool>{} << QStringList{} << HttpBrowser::NoSelectionText;
    QTest::newRow("one valid, unpadded") << QStringList{"192.168.001.010"} << QList<bool>{true}
                                         << QStringList{"http://192.168.1.10"} << QString();
    QTest::newRow("valid then invalid") << QStringList{"192.168.001.010", "---.---.---.---"} << QList<bool>{true}
                                        << QStringList{"http://192.168.1.10"} << failed;
    QTest::newRow("invalid then valid: the valid page still opens")
        << QStringList{"300.001.001.001", "192.168.001.010"} << QList<bool>{true} << QStringList{"http://192.168.1.10"}
        << failed;
    QTest::newRow("leading zeros are decimal") << QStringList{"010.000.000.009"} << QList<bool>{true}
                                               << QStringList{"http://10.0.0.9"} << QString();
    QTest::newRow("every page in selection order")
        << QStringList{"192.000.002.077", "010.020.030.040"} << QList<bool>{true, true}
        << QStringList{"http://192.0.2.77", "http://10.20.30.40"} << QString();
    QTest::newRow("the opener fails: the message")
        << QStringList{"192.168.001.010"} << QList<bool>{false} << QStringList{"http://192.168.1.10"} << failed;
    QTest::newRow("one of two openings fails")
        << QStringList{"192.168.001.010", "192.168.001.011"} << QList<bool>{false, true}
        << QStringList{"http://192.168.1.10", "http://192.168.1.11"} << failed;
}

// The operation through the tool button "HTTP browser": exactly the unpadded pages, in
// selection order, then the message when any machine's page could not be opened.
void TestShellCommands::httpBrowser()
{
    QFETCH(QStringList, addresses);
    QFETCH(QList<bool>, openerAnswers);
    QFETCH(QStringList, opened);
    QFETCH(QString, message);

    MainWindow &w = *m_session->window;
    Project &p = w.project();
    MapEditor *ed = w.map()->editor();
    ed->deselectAll();
    for (int i = 0; i < addresses.size(); ++i) {
        const int id = p.createNode(200 + 60 * i, 200);
        p.node(id)->addressLabel = addresses.at(i);
        ed->selectNode(id);
    }
    QStringList seen;
    urlOpener() = [&seen, &openerAnswers](const QUrl &url) {
        seen << url.toString();
        return seen.size() <= openerAnswers.size() ? openerAnswers.at(seen.size() - 1) : true;
    };
    QAction *http = w.findChild<QAction *>(QStringLiteral("ToolButtonHTTP"));
    QVERIFY(http);
    http->trigger();
    QCOMPARE(seen, opened);
    if (message.isEmpty()) {
        QVERIFY(m_session->prompts->asked.isEmpty());
    } else {
        QCOMPARE(m_session->prompts->asked.size(), 1);
        QCOMPARE(m_session->prompts->asked.last().text, message);
        m_session->prompts->unexpected = 0;   // a message is answered like an unexpected question
    }
    p.setModified(false);
}

// The Machine menu item, the tool button and the machine menu's entry run one operation.
void TestShellCommands::httpBrowserPlaces()
{
    MainWindow &w = *m_session->window;
    Project &p = w.project();
    const int id = p.createNode(200, 200);
    p.node(id)->addressLabel = QStringLiteral("192.000.002.044");
    w.map()->editor()->deselectAll();
    w.map()->editor()->selectNode(id);

    QAction *menuItem = nullptr;
    for (QAction *top : w.menuBar()->actions())
        if (top->menu() && top->text() == QLatin1String("Machine"))
            for (QAction *a : top->menu()->actions())
                if (a->text() == QLatin1String("HTTP browser"))
                    menuItem = a;
    QVERIFY(menuItem);
    QToolButton *button = nullptr;
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->toolTip() == QLatin1String("HTTP browser") && b->isVisible())
            button = b;
    QVERIFY(button);
    QAction *machineMenu = w.map()->commands()->action(MapCommands::HttpBrowser);
    QVERIFY(machineMenu->isVisible() && machineMenu->isEnabled());
    QCOMPARE(machineMenu->text(), QStringLiteral("HTTP browser..."));

    const std::function<void()> places[] = {[menuItem] { menuItem->trigger(); }, [button] { button->click(); },
                                            [machineMenu] { machineMenu->trigger(); }};
    for (const auto &run : places) {
        m_session->computer->opened.clear();
        run();
        QCOMPARE(m_session->computer->opened, (QList<QUrl>{QUrl(QStringLiteral("http://192.0.2.44"))}));
    }
    // and the same message with nothing selected
    w.map()->editor()->deselectAll();
    for (const auto &run : places)
        run();
    QCOMPARE(m_session->prompts->texts(), QStringList(3, HttpBrowser::NoSelectionText));
    m_session->prompts->unexpected = 0;
    p.setModified(false);
}

void TestShellCommands::pageRule_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("page");
    QTest::newRow("the user picks the search page") << "user" << 1;
    QTest::newRow("the user picks the telnet page") << "user" << 2;
    QTest::newRow("the advanced search command") << "advanced search" << 1;
}

// Away from "Design enviroment" the list area goes and "Realtime LOG" and "Tree network
// representation" are disabled, also when a command chose the page; back on the design
// page they return.
void TestShellCommands::pageRule()
{
    QFETCH(QString, how);
    QFETCH(int, page);
    MainWindow &w = *m_session->window;
    QAction *log = w.action(QStringLiteral("LOGentiemporeal1"));
    QAction *tree = w.action(QStringLiteral("rboldeNodos1"));
    QVERIFY(log->isEnabled() && tree->isEnabled());
    QVERIFY(w.listArea()->isVisible());
    if (how == QLatin1String("user"))
        w.pages()->setCurrentIndex(page);
    else
        w.search()->advancedSearchAction()->trigger();
    QCOMPARE(w.pages()->currentIndex(), page);
    QVERIFY(!log->isEnabled());
    QVERIFY(!tree->isEnabled());
    QVERIFY(w.listArea()->isHidden());
    w.pages()->setCurrentIndex(0);
    QVERIFY(log->isEnabled() && tree->isEnabled());
    QVERIFY(w.listArea()->isVisible());
}

QTEST_MAIN(TestShellCommands)
#include "tst_shellcommands.moc"
