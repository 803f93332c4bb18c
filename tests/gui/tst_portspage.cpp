// The "Ports" page of a machine's properties window, driven through its real
// widgets against a scripted port scanner (no socket is ever opened): what the
// page hands the scanner, what it shows of the scanner's state and of the
// node's scan fields, its key rules, and the port information.
#include "dialogs/portspage.h"
#include "dialogs/prompts.h"
#include "map/mapcolors.h"
#include "map/mappictures.h"
#include "model/project.h"
#include "ports/portscanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <deque>
#include <memory>
#include <optional>

namespace {

// Records every message instead of showing it.
class RecordingPrompts : public Prompts
{
public:
    // Registers itself as the Prompts instance for its whole lifetime and unregisters on
    // destruction, so no prompt outlives the fixture that holds it.
    RecordingPrompts() { Prompts::setInstance(this); }
    ~RecordingPrompts() override { Prompts::setInstance(nullptr); }

    // Answers every question with Ok and keeps only the text, so tests compare exactly which
    // messages were shown and in what order.
    QMessageBox::StandardButton ask(QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        texts << text;
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }

    QStringList texts;
};

// The arguments of one start() call as received, so tests can check that the page passes the
// boxes' texts unparsed.
struct StartCall {
    PortScanNode node;
    QString from;
    QString to;
    bool tcp = false;
    bool udp = false;
    QString udpTimeout;
};

struct InfoCall {
    QString text;
    PortInfoCaller caller;
};

// A stand-in for the port checker: it answers start() from a script, keeps the
// state the test gives it, and fills the node's scan fields as the checker does.
class ScriptedScanner : public PortScanner
{
public:
    explicit ScriptedScanner(Project &project) : m_project(project) {}

    // Each call is recorded first. A queued refusal is popped and returned without touching the
    // node; otherwise the node is set up as a started scan with total = to - from + 1. For
    // example, "1" and "10" give 10, the bars' maximum.
    std::optional<QString> start(const PortScanNode &node, const QString &fromText, const QString &toText,
                                 bool tcp, bool udp, const QString &udpTimeoutText) override
    {
        starts.append({node, fromText, toText, tcp, udp, udpTimeoutText});
        if (!refusals.empty()) {
            const QString refusal = refusals.front();
            refusals.pop_front();
            return refusal;
        }
        Tico *n = m_project.node(node.index);
        const int total = toText.toInt() - fromText.toInt() + 1;
        n->openPorts.clear();
        n->portScanTotal = total;
        n->portScanFinished = 0;
        n->portScanRunning = true;
        m_states[key(node)] = PortScanState{true, false, 0, 0, total, 0};
        return std::nullopt;
    }
    // A stop is recorded even when there is no scan; the stopping flag is set only on a state that
    // is still running.
    void stop(const PortScanNode &node) override
    {
        stops.append(node);
        if (m_states.contains(key(node)) && m_states[key(node)].running)
            m_states[key(node)].stopping = true;
    }
    // An unknown node gets a default-constructed state.
    PortScanState state(const PortScanNode &node) const override { return m_states.value(key(node)); }
    // Every request is logged, and the same runs are returned whatever the port text. That is why
    // infos is mutable in this const method.
    LogRuns portInformation(const QString &portText, PortInfoCaller caller) const override
    {
        infos.append({portText, caller});
        return information;
    }

    // The checker's reports, as it would send them.
    void progress(const PortScanNode &node, int started, int finished)
    {
        PortScanState &s = m_states[key(node)];
        s.started = started;
        s.finished = finished;
        if (Tico *n = m_project.node(node.index); n && n->serial == node.serial)
            n->portScanFinished = finished;
        emit progressChanged(node);
    }
    // New entries are appended to the node's openPorts before portFound, so each batch adds to the
    // list without replacing it.
    void found(const PortScanNode &node, const QStringList &entries)
    {
        if (Tico *n = m_project.node(node.index); n && n->serial == node.serial)
            n->openPorts << entries;
        emit portFound(node, entries);
    }
    void frame(const PortScanNode &node, int frame)
    {
        if (Tico *n = m_project.node(node.index); n && n->serial == node.serial)
            n->scanFrame = frame;
        emit indicatorPhase(node, frame);
    }
    // Clears running and stopping, zeroes the node's progress, total and frame, then emits idle.
    // This is the only report that ends a scan here.
    void finish(const PortScanNode &node)
    {
        PortScanState &s = m_states[key(node)];
        s.running = false;
        s.stopping = false;
        if (Tico *n = m_project.node(node.index); n && n->serial == node.serial) {
            n->portScanRunning = false;
            n->portScanFinished = 0;
            n->portScanTotal = 0;
            n->scanFrame = 0;
        }
        emit idle(node);
    }

    // Public script: calls seen, refusals to return in order, and the runs handed back for any
    // port information.
    QList<StartCall> starts;
    QList<PortScanNode> stops;
    mutable QList<InfoCall> infos;
    std::deque<QString> refusals;
    LogRuns information;

private:
    // Index and serial together make the key, so a slot reused by a new node (same index, new
    // serial) gets separate state; slot 1 with serial 7 gives "1/7".
    static QString key(const PortScanNode &node) { return QStringLiteral("%1/%2").arg(node.index).arg(node.serial); }

    Project &m_project;
    QHash<QString, PortScanState> m_states;
};

// A project with the local machine and one more, and the second one's page shown.
struct PageFixture {
    // Declaration order matters: the project exists before the scanner and the page that refer to
    // it, and it is destroyed after them.
    Project project;
    RecordingPrompts prompts;
    std::unique_ptr<ScriptedScanner> scanner;
    std::unique_ptr<PortsPage> page;
    int machine = -1;

    // The scanner is registered before the page is built, so the page sees it from its first
    // showNode(). With false, the page is built with no scanner registered.
    explicit PageFixture(bool withScanner = true)
    {
        // The first node takes the first slot, so the page's machine is the second node, given a
        // padded address.
        project.createNode(40, 200);
        machine = project.createNode(300, 200);
        project.node(machine)->addressLabel = QStringLiteral("010.213.000.030");
        // The project is unmarked here so later isModified() checks see only what the page did.
        project.setModified(false);
        if (withScanner) {
            scanner = std::make_unique<ScriptedScanner>(project);
            PortScanner::setInstance(scanner.get());
        }
        page = std::make_unique<PortsPage>(project, machine);
        page->resize(660, 540);
        // showNode() fills the boxes from the node before the page is shown.
        page->showNode();
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qWarning("the page was not exposed");
    }
    // The page goes first, while the scanner it follows is still registered and alive; only then
    // is the instance cleared, before the scanner member is destroyed.
    ~PageFixture()
    {
        page.reset();
        PortScanner::setInstance(nullptr);
    }

    // Looks a child up by object name; when it is missing, it warns and returns nullptr.
    template<typename T> T *child(const char *name) const
    {
        T *w = page->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qWarning("no child %s", name);
        return w;
    }
    QLineEdit *from() const { return child<QLineEdit>("fromPort"); }
    QLineEdit *to() const { return child<QLineEdit>("toPort"); }
    QLineEdit *udpTimeout() const { return child<QLineEdit>("udpTimeout"); }
    QLineEdit *infoPort() const { return child<QLineEdit>("infoPort"); }
    QCheckBox *tcp() const { return child<QCheckBox>("analyzeTcp"); }
    QCheckBox *udp() const { return child<QCheckBox>("analyzeUdp"); }
    QPushButton *scan() const { return child<QPushButton>("scan"); }
    QPushButton *stop() const { return child<QPushButton>("stop"); }
    QPushButton *info() const { return child<QPushButton>("info"); }
    QListWidget *found() const { return child<QListWidget>("foundPorts"); }
    QTextEdit *information() const { return child<QTextEdit>("portInformation"); }
    QLabel *started() const { return child<QLabel>("startedCount"); }
    QLabel *finished() const { return child<QLabel>("finishedCount"); }
    QProgressBar *startedBar() const { return child<QProgressBar>("startedBar"); }
    QProgressBar *finishedBar() const { return child<QProgressBar>("finishedBar"); }
    QLabel *indicator() const { return child<QLabel>("scanIndicator"); }

    // Pairs the slot with the node's current serial, so after a node is replaced this yields the
    // new node's id, not the page's.
    PortScanNode id() const { return {machine, project.node(machine)->serial}; }

    // Clears the box with select-all and Backspace, then types key by key, so the box's key filter
    // applies to every character. An empty keys string just leaves the box empty.
    static void type(QLineEdit *box, const QString &keys)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, keys);
    }
    // A scan of 1..10 started through the page.
    void startScan()
    {
        type(from(), QStringLiteral("1"));
        type(to(), QStringLiteral("10"));
        QTest::mouseClick(scan(), Qt::LeftButton);
    }
    QStringList foundTexts() const
    {
        QStringList t;
        for (int i = 0; i < found()->count(); ++i)
            t << found()->item(i)->text();
        return t;
    }
    // Every caption the page shows: labels, group titles, buttons and check boxes.
    QStringList captions() const
    {
        QStringList t;
        for (const QLabel *l : page->findChildren<QLabel *>())
            t << l->text();
        for (const QGroupBox *g : page->findChildren<QGroupBox *>())
            t << g->title();
        for (const QAbstractButton *b : page->findChildren<QAbstractButton *>())
            t << b->text();
        return t;
    }
};

// Both pixmaps are converted to ARGB32 so a difference in pixel format alone does not fail. A null
// first pixmap never matches, so an indicator with no picture cannot pass.
bool sameImage(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32) ==
                              b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Frame 0 is the idle picture and frames 1 to 3 are the running phases, each rendered at the
// indicator's 26×26 size.
QPixmap indicatorFrame(int frame)
{
    static const char *names[] = {"scanOFF", "scan1", "scan2", "scan3"};
    return MapPictures::render(QString::fromLatin1(names[frame]), 26, 26);
}

const BgrColor LabelColor = 0x006A5B57;
const BgrColor Blue = 0x00FF0000;
const BgrColor Green = 0x00008000;

// Port 80's information as the knowledge base gives it for a found-list click.
LogRuns port80Runs()
{
    return {{QStringLiteral("Port number:  "), LabelColor, false},
            {QStringLiteral("80\r\n\r\n"), 0, true},
            {QStringLiteral("Protocol:  "), LabelColor, false},
            {QStringLiteral("TCP\r\n"), Green, true},
            {QStringLiteral("Port name: "), LabelColor, false},
            {QStringLiteral("http\r\n"), Blue, false},
            {QStringLiteral("Port description: "), LabelColor, false},
            {QStringLiteral("World Wide Web HTTP\r\n"), Blue, false},
            {QStringLiteral("\r\n"), LabelColor, false},
            {QStringLiteral("Protocol:  "), LabelColor, false},
            {QStringLiteral("UDP\r\n"), Green, true},
            {QStringLiteral("Port name: "), LabelColor, false},
            {QStringLiteral("http\r\n"), Blue, false},
            {QStringLiteral("\r\n"), LabelColor, false}};
}

} // namespace

class TestPortsPage : public QObject
{
    Q_OBJECT

private slots:
    void textsAndStartingValues();
    void withoutScannerTheButtonsAreDisabled();
    void scanHandsTheBoxesAsTyped_data();
    void scanHandsTheBoxesAsTyped();
    void progressFollowsTheScanner();
    void foundBatchesFillTheList();
    void indicatorShowsTheNodesFrame();
    void portInformationPerCaller();
    void signalsOfAnotherNodeAreIgnored();
    void closingResetsAndStopsFollowing();
    void keyRules_data();
    void keyRules();
    void pastingObeysTheKeyRules_data();
    void pastingObeysTheKeyRules();
    void midScanPicture();
};

void TestPortsPage::textsAndStartingValues()
{
    PageFixture f;
    const QStringList captions = f.captions();
    for (const char *text :
         {"Ports interval to scan", "From port num:", "To port num:", "Type of ports to analyze",
          "Analyze TCP ports", "Analyze UDP ports", "UDPTimeOut", "?", "Scan", "Stop", "Ports analysis progress",
          "Started:", "Finished:", "Ports found", "Click on any found port to view information in the chart below.",
          "Port information:", "Info", "Imput a port number and press \"info\":"})
        QVERIFY2(captions.contains(QString::fromUtf8(text)), text);

    // The starting values are 0 to 1024, TCP on, UDP off, and a 5000 time-out; Stop stays disabled
    // until a scan starts.
    QCOMPARE(f.from()->text(), QStringLiteral("0"));
    QCOMPARE(f.to()->text(), QStringLiteral("1024"));
    QCOMPARE(f.udpTimeout()->text(), QStringLiteral("5000"));
    QCOMPARE(f.infoPort()->text(), QStringLiteral("80"));
    QVERIFY(f.tcp()->isChecked());
    QVERIFY(!f.udp()->isChecked());
    QVERIFY(f.scan()->isEnabled());
    QVERIFY(!f.stop()->isEnabled());
    QCOMPARE(f.started()->text(), QStringLiteral("0"));
    QCOMPARE(f.finished()->text(), QStringLiteral("0"));
    QVERIFY(sameImage(f.indicator()->pixmap(), indicatorFrame(0)));
    QVERIFY(f.information()->isReadOnly());

    // "?" shows the long text, exactly
    QTest::mouseClick(f.child<QPushButton>("udpTimeoutHelp"), Qt::LeftButton);
    QCOMPARE(f.prompts.texts,
             QStringList{QStringLiteral(
                 "Insert a value (miliseconds) that will be the maximum time of answer delay.\nIf after this time "
                 "there is no answer,  it will be considered that the UDP port is open.\nThis is so because UDP is "
                 "not a connection-oriented protocol.\n\nIn the UDP ports analysis, the answers could be "
                 "incorrect.\nThat is why an UDP port only sends one signal of \"closed\" or \"nonavailable \"and "
                 "only if this port is programmed for this purpose.\nThe only way to obtain an answer close to the "
                 "reality is giving to it a maximum answer time \"closed\" (Unreachable), if the answer time has "
                 "elapsed and we do not obtain an answer, the port is considered not available")});

    // the interval boxes show the node's last interval, the found list its open ports
    Tico *n = f.project.node(f.machine);
    // "0443" keeps its leading zero on screen, which shows the boxes take the node's strings as
    // they are.
    n->portRangeFrom = QStringLiteral("21");
    n->portRangeTo = QStringLiteral("0443");
    n->openPorts = {QStringLiteral("TCP 22"), QStringLiteral("UDP 53")};
    f.page->showNode();
    QCOMPARE(f.from()->text(), QStringLiteral("21"));
    QCOMPARE(f.to()->text(), QStringLiteral("0443"));
    QCOMPARE(f.foundTexts(), n->openPorts);
    // showNode() only reads the node; it does not mark the project.
    QVERIFY(!f.project.isModified());
}

void TestPortsPage::withoutScannerTheButtonsAreDisabled()
{
    // Built with no scanner: scanning and port information are disabled, but the boxes stay
    // usable.
    PageFixture f(false);
    QCOMPARE(PortScanner::instance(), nullptr);
    QVERIFY(!f.scan()->isEnabled());
    QVERIFY(!f.stop()->isEnabled());
    QVERIFY(!f.info()->isEnabled());
    // the rest of the page can still be used
    QVERIFY(f.from()->isEnabled());
    QVERIFY(f.infoPort()->isEnabled());

    // a scanner registered later is taken up when the window is shown again
    {
        // A scanner registered after the page was built is only picked up by the next showNode().
        ScriptedScanner scanner(f.project);
        PortScanner::setInstance(&scanner);
        f.page->showNode();
        QVERIFY(f.scan()->isEnabled());
        QVERIFY(f.info()->isEnabled());
        QVERIFY(!f.stop()->isEnabled());
        QTest::mouseClick(f.info(), Qt::LeftButton);
        QCOMPARE(scanner.infos.size(), 1);
    }
    // a scanner that goes away unregisters itself
    QCOMPARE(PortScanner::instance(), nullptr);
    f.page->showNode();
    QVERIFY(!f.scan()->isEnabled());
    QVERIFY(!f.info()->isEnabled());
    f.found()->addItem(QStringLiteral("TCP 80"));
    // With no scanner, a click on a found entry shows nothing rather than asking for information.
    QTest::mouseClick(f.found()->viewport(), Qt::LeftButton, {}, f.found()->visualItemRect(f.found()->item(0)).center());
    QVERIFY(f.information()->toPlainText().isEmpty());
}

void TestPortsPage::scanHandsTheBoxesAsTyped_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("udpTimeout");
    QTest::addColumn<QString>("refusal");   // empty: the scanner accepts

    // These texts are queued as the scanner's refusals. The page only shows what start() returns,
    // so the checks on the interval and the time-out are the scanner's, not the page's.
    const QString interval = QStringLiteral("Error:\nCannot analyze ports.\nIncorrect ports interval.\n\n"
                                            "Please, enter a numerical value in the fields to define the ports "
                                            "interval.");
    const QString reversed = QStringLiteral("Error:\nCannot analyze ports.\nIncorrect ports interval.\n\n"
                                            "The initial port number has to be lower than the final port number.");
    const QString udpTimeout = QStringLiteral("Error:\nCannot analyze ports.\nIncorrect UDP time-out.\n\n"
                                              "Please, enter a number of milliseconds between 1 and 99999.");
    // In rows with UDP off, the time-out box takes no keys, so what reaches the scanner is its
    // default 5000, which these rows expect.
    QTest::newRow("accepted") << "1" << "1024" << true << false << "5000" << "";
    QTest::newRow("both kinds, leading zeros kept") << "0080" << "00443" << true << true << "200" << "";
    QTest::newRow("UDP only") << "53" << "53" << false << true << "750" << "";
    QTest::newRow("empty from") << "" << "1024" << true << false << "5000" << interval;
    QTest::newRow("above 65535") << "65530" << "99999" << true << false << "5000" << interval;
    QTest::newRow("reversed") << "200" << "100" << true << false << "5000" << reversed;
    // The time-out box has no key filter, so "-1 x" reaches the scanner exactly as typed.
    QTest::newRow("UDP time-out as typed, no key filter") << "1" << "2" << false << true << "-1 x" << udpTimeout;
    QTest::newRow("empty UDP time-out") << "1" << "2" << true << true << "" << udpTimeout;
}

void TestPortsPage::scanHandsTheBoxesAsTyped()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, tcp);
    QFETCH(bool, udp);
    QFETCH(QString, udpTimeout);
    QFETCH(QString, refusal);

    PageFixture f;
    if (!refusal.isEmpty())
        f.scanner->refusals.push_back(refusal);
    PageFixture::type(f.from(), from);
    PageFixture::type(f.to(), to);
    // The boxes are clicked only when their state differs, because a click toggles them.
    if (f.tcp()->isChecked() != tcp)
        QTest::mouseClick(f.tcp(), Qt::LeftButton);
    if (f.udp()->isChecked() != udp)
        QTest::mouseClick(f.udp(), Qt::LeftButton);
    PageFixture::type(f.udpTimeout(), udpTimeout);
    QTest::mouseClick(f.scan(), Qt::LeftButton);

    // Exactly one start() happens even for refused input: the page hands every Scan click to the
    // scanner.
    QCOMPARE(f.scanner->starts.size(), 1);
    const StartCall &call = f.scanner->starts.constFirst();
    QCOMPARE(call.node, f.id());
    QCOMPARE(call.from, from);
    QCOMPARE(call.to, to);
    QCOMPARE(call.tcp, tcp);
    QCOMPARE(call.udp, udp);
    QCOMPARE(call.udpTimeout, udpTimeout);

    const Tico *n = f.project.node(f.machine);
    if (refusal.isEmpty()) {
        QVERIFY(f.prompts.texts.isEmpty());
        // An accepted interval is kept on the node as typed. A refused one leaves the node's 0 and
        // 1024.
        QCOMPARE(n->portRangeFrom, from);
        QCOMPARE(n->portRangeTo, to);
        QVERIFY(!f.scan()->isEnabled());
        QVERIFY(f.stop()->isEnabled());
        QVERIFY(f.page->scanRunning());
    } else {
        QCOMPARE(f.prompts.texts, QStringList{refusal});
        QCOMPARE(n->portRangeFrom, QStringLiteral("0"));
        QCOMPARE(n->portRangeTo, QStringLiteral("1024"));
        QVERIFY(f.scan()->isEnabled());
        QVERIFY(!f.stop()->isEnabled());
        QVERIFY(!f.page->scanRunning());
    }
    // the interval is run-time state: the project is not marked either way
    QVERIFY(!f.project.isModified());
}

void TestPortsPage::progressFollowsTheScanner()
{
    PageFixture f;
    QSignalSpy idle(f.page.get(), &PortsPage::scanIdle);
    f.startScan();
    // Scanning 1 to 10 gives both bars a maximum of 10 through the scripted total.
    QCOMPARE(f.startedBar()->maximum(), 10);
    QCOMPARE(f.finishedBar()->maximum(), 10);
    QCOMPARE(f.startedBar()->value(), 0);

    // The started and finished counts appear both as labels and as bar values.
    f.scanner->progress(f.id(), 4, 2);
    QCOMPARE(f.started()->text(), QStringLiteral("4"));
    QCOMPARE(f.finished()->text(), QStringLiteral("2"));
    QCOMPARE(f.startedBar()->value(), 4);
    QCOMPARE(f.finishedBar()->value(), 2);

    // a hidden window's page still follows its scan
    f.page->hide();
    f.scanner->progress(f.id(), 10, 7);
    QCOMPARE(f.finished()->text(), QStringLiteral("7"));
    QCOMPARE(f.finishedBar()->value(), 7);
    f.page->show();

    // Stop only asks the scanner. The scan still counts as running, with Stop showing
    // "Stopping..." and both buttons disabled, until the scanner reports idle.
    QTest::mouseClick(f.stop(), Qt::LeftButton);
    QCOMPARE(f.scanner->stops, QList<PortScanNode>{f.id()});
    QCOMPARE(f.stop()->text(), QStringLiteral("Stopping..."));
    QVERIFY(!f.stop()->isEnabled());
    QVERIFY(!f.scan()->isEnabled());
    QVERIFY(f.page->scanRunning());
    QCOMPARE(idle.size(), 0);

    f.scanner->progress(f.id(), 10, 10);
    QCOMPARE(f.finished()->text(), QStringLiteral("10"));
    // idle is emitted once, and the bars drop to 0 while the labels keep 10.
    f.scanner->finish(f.id());
    QCOMPARE(idle.size(), 1);
    QVERIFY(!f.page->scanRunning());
    QVERIFY(f.scan()->isEnabled());
    QVERIFY(!f.stop()->isEnabled());
    QCOMPARE(f.stop()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.startedBar()->value(), 0);
    QCOMPARE(f.finishedBar()->value(), 0);
    // the counts keep the scan's last values until the next start
    QCOMPARE(f.started()->text(), QStringLiteral("10"));
    QCOMPARE(f.finished()->text(), QStringLiteral("10"));
    // showing the window again starts the counts at 0
    f.page->showNode();
    QCOMPARE(f.started()->text(), QStringLiteral("0"));
    QCOMPARE(f.finished()->text(), QStringLiteral("0"));
}

void TestPortsPage::foundBatchesFillTheList()
{
    PageFixture f;
    // Ports already on the node are shown by showNode() before any scan.
    f.project.node(f.machine)->openPorts = {QStringLiteral("TCP 8080")};
    f.page->showNode();
    QCOMPARE(f.foundTexts(), QStringList{QStringLiteral("TCP 8080")});

    // a started scan empties the list
    f.startScan();
    QVERIFY(f.foundTexts().isEmpty());

    // Two batches add up in arrival order: 80 and 53, then 443.
    f.scanner->found(f.id(), {QStringLiteral("TCP 80"), QStringLiteral("UDP 53")});
    f.scanner->found(f.id(), {QStringLiteral("TCP 443")});
    const QStringList expected{QStringLiteral("TCP 80"), QStringLiteral("UDP 53"), QStringLiteral("TCP 443")};
    QCOMPARE(f.foundTexts(), expected);
    f.scanner->finish(f.id());
    QCOMPARE(f.foundTexts(), expected);   // the entries stay until the next scan

    // a scan started elsewhere (the node's entries emptied) empties the list at its first report
    f.scanner->start(f.id(), QStringLiteral("1"), QStringLiteral("3"), true, false, QStringLiteral("5000"));
    f.scanner->found(f.id(), {QStringLiteral("TCP 443"), QStringLiteral("TCP 2")});
    QCOMPARE(f.foundTexts(), (QStringList{QStringLiteral("TCP 443"), QStringLiteral("TCP 2")}));

    // a second page of the same machine (a window opened again) takes the node's entries
    PortsPage again(f.project, f.machine);
    again.showNode();
    QCOMPARE(again.findChild<QListWidget *>(QStringLiteral("foundPorts"))->count(), 2);
}

void TestPortsPage::indicatorShowsTheNodesFrame()
{
    PageFixture f;
    f.startScan();
    // The indicator follows each reported frame from 1 to 3.
    for (int frame : {1, 2, 3}) {
        f.scanner->frame(f.id(), frame);
        QVERIFY2(sameImage(f.indicator()->pixmap(), indicatorFrame(frame)), qPrintable(QString::number(frame)));
    }
    f.scanner->finish(f.id());
    QVERIFY(sameImage(f.indicator()->pixmap(), indicatorFrame(0)));
}

void TestPortsPage::portInformationPerCaller()
{
    PageFixture f;
    // The page is made active so the focus checks below reflect the page's own focus changes.
    f.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    f.scanner->information = port80Runs();
    f.startScan();
    // The list keeps batch order, so item 0 is "UDP 53" and item 1 is "TCP 80".
    f.scanner->found(f.id(), {QStringLiteral("UDP 53"), QStringLiteral("TCP 80")});

    // a click on an empty part of the list asks nothing
    QListWidget *list = f.found();
    // A point just above the viewport's bottom lies below both rows, so it hits no item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    QVERIFY(f.scanner->infos.isEmpty());

    // a click on a found port: the text after "TCP ", the caller, the box focused at its start
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(f.scanner->infos.size(), 1);
    QCOMPARE(f.scanner->infos.last().text, QStringLiteral("80"));
    QCOMPARE(f.scanner->infos.last().caller, PortInfoCaller::FoundList);
    QTextEdit *box = f.information();
    QVERIFY(box->hasFocus());
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->document()->firstBlock().text(), QStringLiteral("Port number:  80"));
    QCOMPARE(box->document()->findBlockByNumber(1).text(), QString());
    QCOMPARE(box->document()->findBlockByNumber(2).text(), QStringLiteral("Protocol:  TCP"));
    // each run's colour and weight
    auto formatAt = [box](int block, int column) {
        QTextCursor c(box->document()->findBlockByNumber(block));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column + 1);
        return c.charFormat();
    };
    QCOMPARE(formatAt(0, 2).foreground().color(), mapColor(LabelColor));
    QCOMPARE(formatAt(0, 2).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(0, 14).foreground().color(), QColor(Qt::black));
    QCOMPARE(formatAt(0, 14).fontWeight(), int(QFont::Bold));
    // In "Protocol:  TCP" the label takes 11 characters, so column 12 falls inside "TCP". In block
    // 3, column 12 falls inside "http".
    QCOMPARE(formatAt(2, 12).foreground().color(), mapColor(Green));
    QCOMPARE(formatAt(3, 12).foreground().color(), mapColor(Blue));

    // another entry: the text after "UDP "
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(f.scanner->infos.last().text, QStringLiteral("53"));

    // "Info": the port box as typed, the caller; the focus stays on the button
    f.scanner->information = {{QStringLiteral("No information found about this port."), 0x000080, true}};
    PageFixture::type(f.infoPort(), QStringLiteral("080"));
    QTest::mouseClick(f.info(), Qt::LeftButton);
    QCOMPARE(f.scanner->infos.last().text, QStringLiteral("080"));
    QCOMPARE(f.scanner->infos.last().caller, PortInfoCaller::InfoButton);
    QCOMPARE(box->toPlainText(), QStringLiteral("No information found about this port."));
    QCOMPARE(formatAt(0, 3).foreground().color(), mapColor(0x000080));
    QVERIFY(!box->hasFocus());

    // the list row's "Info" through the window
    f.infoPort()->setFocus();
    f.page->showPortInformation(QStringLiteral("21"), PortInfoCaller::ListRow);
    QCOMPARE(f.scanner->infos.last().text, QStringLiteral("21"));
    QCOMPARE(f.scanner->infos.last().caller, PortInfoCaller::ListRow);
    QVERIFY(!box->hasFocus());
    // Four requests in all: two list clicks, Info, and the list row. The click on an empty area
    // made none.
    QCOMPARE(f.scanner->infos.size(), 4);
}

void TestPortsPage::signalsOfAnotherNodeAreIgnored()
{
    PageFixture f;
    QSignalSpy idle(f.page.get(), &PortsPage::scanIdle);
    f.startScan();
    f.scanner->progress(f.id(), 3, 1);
    Tico *n = f.project.node(f.machine);

    // the same slot with another serial: a node that held or will hold the slot
    const PortScanNode stale{f.machine, n->serial + 1000};
    // Slot 0 with the page's serial is another node's id, just as the page's slot with a shifted
    // serial is.
    const PortScanNode otherSlot{0, n->serial};
    // Before each signal, the node is given the values that signal would imply, and afterwards
    // they are restored. A page that ignored the signal's id and read the node anyway would show
    // them.
    for (const PortScanNode &other : {stale, otherSlot}) {
        n->openPorts << QStringLiteral("TCP 7");   // whatever the node holds, the report is not ours
        emit f.scanner->portFound(other, {QStringLiteral("TCP 7")});
        n->portScanFinished = 9;
        emit f.scanner->progressChanged(other);
        n->scanFrame = 2;
        emit f.scanner->indicatorPhase(other, 2);
        emit f.scanner->idle(other);
        n->openPorts.clear();
        n->portScanFinished = 1;
        n->scanFrame = 0;
    }
    QVERIFY(f.foundTexts().isEmpty());
    QCOMPARE(f.finished()->text(), QStringLiteral("1"));
    QCOMPARE(f.finishedBar()->value(), 1);
    QVERIFY(sameImage(f.indicator()->pixmap(), indicatorFrame(0)));
    QVERIFY(!f.scan()->isEnabled());   // another node's end did not end this scan
    QVERIFY(f.stop()->isEnabled());
    QCOMPARE(idle.size(), 0);

    // the page's node is deleted and its slot reused: the new node's reports are not the page's
    f.scanner->finish(f.id());
    QCOMPARE(idle.size(), 1);
    // Deleting and creating again reuses the slot, but the newcomer gets a different serial than
    // the one the page holds.
    QVERIFY(f.project.deleteNode(f.machine));
    const int reused = f.project.createNode(300, 300);
    QCOMPARE(reused, f.machine);
    Tico *newcomer = f.project.node(reused);
    newcomer->openPorts = {QStringLiteral("TCP 25")};
    const PortScanNode newId{reused, newcomer->serial};
    emit f.scanner->portFound(newId, {QStringLiteral("TCP 25")});
    emit f.scanner->idle(newId);
    QCOMPARE(idle.size(), 1);
    QVERIFY(!f.page->scanRunning());
    // Even with the newcomer marked as running, the page does not count it as its scan.
    newcomer->portScanRunning = true;
    QVERIFY(!f.page->scanRunning());
    // showNode() does not show the newcomer's "TCP 25", so the page still belongs to the deleted
    // node.
    f.page->showNode();
    QVERIFY(f.foundTexts().isEmpty());
}

void TestPortsPage::closingResetsAndStopsFollowing()
{
    PageFixture f;
    QSignalSpy idle(f.page.get(), &PortsPage::scanIdle);
    f.startScan();
    f.scanner->progress(f.id(), 6, 5);
    f.scanner->frame(f.id(), 3);
    // Stop is clicked first, so the check below shows closing() also undoes the "Stopping..."
    // state.
    QTest::mouseClick(f.stop(), Qt::LeftButton);

    // closing() puts the page back to its idle look and stops following the scan, while the scan
    // itself keeps its state in the scanner.
    f.page->closing();
    QCOMPARE(f.stop()->text(), QStringLiteral("Stop"));
    QVERIFY(!f.stop()->isEnabled());
    QVERIFY(f.scan()->isEnabled());
    QCOMPARE(f.started()->text(), QStringLiteral("0"));
    QCOMPARE(f.finished()->text(), QStringLiteral("0"));
    QCOMPARE(f.startedBar()->value(), 0);
    QCOMPARE(f.finishedBar()->value(), 0);
    QVERIFY(sameImage(f.indicator()->pixmap(), indicatorFrame(0)));

    // nothing of the scan reaches a closed page
    f.scanner->progress(f.id(), 8, 8);
    f.scanner->found(f.id(), {QStringLiteral("TCP 80")});
    f.scanner->frame(f.id(), 1);
    // Even the end of the scan is not passed on: the closed page emits no scanIdle.
    f.scanner->finish(f.id());
    QCOMPARE(f.finished()->text(), QStringLiteral("0"));
    QVERIFY(f.foundTexts().isEmpty());
    QVERIFY(sameImage(f.indicator()->pixmap(), indicatorFrame(0)));
    QCOMPARE(idle.size(), 0);
}

void TestPortsPage::keyRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // Typed non-digits are dropped one key at a time: "8a0-8.0 x" leaves 8080.
    QTest::newRow("from: digits only") << "fromPort" << "8a0-8.0 x" << "8080";
    // The port boxes take at most five digits.
    QTest::newRow("from: five at most") << "fromPort" << "1234567" << "12345";
    QTest::newRow("to: digits only") << "toPort" << "+65,535" << "65535";
    QTest::newRow("port information: digits only, no limit") << "infoPort" << "12x34567" << "1234567";
    // The time-out box takes any character but stops at five: "-1 x56" shows "-1 x5".
    QTest::newRow("UDP time-out: no key filter, five at most") << "udpTimeout" << "-1 x56" << "-1 x5";
}

void TestPortsPage::keyRules()
{
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    PageFixture f;
    QTest::mouseClick(f.udp(), Qt::LeftButton);   // the time-out box takes keys only with UDP on
    auto *edit = f.page->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    PageFixture::type(edit, keys);
    QCOMPARE(edit->text(), shown);
    // Backspace still removes one character, so the filter blocks only unwanted input, not
    // editing.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), shown.chopped(1));
}

void TestPortsPage::pastingObeysTheKeyRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    // Unlike typing, a paste with any non-digit is refused as a whole and leaves the box empty.
    QTest::newRow("from: a letter refuses the paste") << "fromPort" << "12a" << "";
    // A paste of only digits is cut to five characters.
    QTest::newRow("from: cut at five") << "fromPort" << "6553599" << "65535";
    QTest::newRow("to: a blank refuses the paste") << "toPort" << " 80" << "";
    // Digits outside 0-9 also refuse the paste.
    QTest::newRow("to: non-Latin digits refuse the paste") << "toPort" << QString::fromUtf8("1\u0663") << "";
    QTest::newRow("port information: a sign refuses the paste") << "infoPort" << "-80" << "";
    QTest::newRow("port information: digits") << "infoPort" << "443" << "443";
    // The time-out box takes a paste of any text but cuts it at five characters.
    QTest::newRow("UDP time-out: anything, five at most") << "udpTimeout" << "-20 ms" << "-20 m";
}

void TestPortsPage::pastingObeysTheKeyRules()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    PageFixture f;
    QTest::mouseClick(f.udp(), Qt::LeftButton);
    auto *edit = f.page->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    edit->clear();
    QApplication::clipboard()->setText(pasted);
    // Skipped where the clipboard cannot hold the text, since the paste would then test nothing.
    if (QApplication::clipboard()->text() != pasted)
        QSKIP("this platform has no clipboard");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), shown);
}

// The page mid-scan with a few found ports and one port's information: the
// indicator's frame is drawn where it stands (the README's picture of this page
// comes from tests/bench/screenshot_properties.cpp).
void TestPortsPage::midScanPicture()
{
    PageFixture f;
    f.scanner->information = port80Runs();
    PageFixture::type(f.from(), QStringLiteral("1"));
    PageFixture::type(f.to(), QStringLiteral("1024"));
    QTest::mouseClick(f.udp(), Qt::LeftButton);
    PageFixture::type(f.udpTimeout(), QStringLiteral("200"));
    QTest::mouseClick(f.scan(), Qt::LeftButton);
    // With 1 to 1024 requested, the bars stand at 612 and 463 of 1024.
    f.scanner->progress(f.id(), 612, 463);
    f.scanner->frame(f.id(), 2);
    f.scanner->found(f.id(), {QStringLiteral("TCP 22"), QStringLiteral("UDP 53")});
    f.scanner->found(f.id(), {QStringLiteral("TCP 80"), QStringLiteral("UDP 123"), QStringLiteral("TCP 443")});
    QListWidget *list = f.found();
    // Item 2 is "TCP 80", the first entry of the second batch, so port information for 80 is
    // shown.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(f.scanner->infos.last().text, QStringLiteral("80"));

    const QImage shot = f.page->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // the indicator's frame is drawn where the indicator stands
    const QPoint at = f.indicator()->mapTo(f.page.get(), QPoint(0, 0));
    const QImage frame = indicatorFrame(2).toImage().convertToFormat(QImage::Format_ARGB32);
    // Only fully opaque pixels are compared, since partly transparent ones blend with the page's
    // background. The alpha byte is masked off on both sides.
    int opaque = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qAlpha(frame.pixel(x, y)) == 255) {
                ++opaque;
                QCOMPARE(shot.pixel(at.x() + x, at.y() + y) & 0xFFFFFF, frame.pixel(x, y) & 0xFFFFFF);
            }
    // At least one pixel must have been compared, or the check above would pass on nothing.
    QVERIFY(opaque > 0);

}

QTEST_MAIN(TestPortsPage)
#include "tst_portspage.moc"
