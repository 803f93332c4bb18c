// The machine search's windows, driven with scripted probes: nothing is sent.
#include "tst_mapfixture.h"

#include "map/overview.h"
#include "model/address.h"
#include "search/lamprow.h"
#include "search/machinesearch.h"
#include "search/resultsgrid.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>

#include <condition_variable>
#include <mutex>

namespace {

// Scripted reply for one address: whether it answers a ping, its round-trip time in milliseconds,
// its reverse name and its MAC text. An empty name makes reverseName report no name.
struct Machine {
    bool answers = true;
    int ms = 2;
    QString name;
    QString mac = QStringLiteral("No MAC.");
};

// A network made of a table: nothing is sent anywhere. Pings may be held until released.
struct ScriptedNetwork {
    // Guards holding, waiting and pinged, and the table reads, because the probe closures run on
    // worker threads. add takes no lock, so the table is filled before a search starts.
    std::mutex mutex;
    std::condition_variable released;
    // While true, every ping call blocks in its condition wait until release().
    bool holding = false;
    // Number of ping calls that have entered and not yet left the wait. Tests poll it to learn how
    // many workers have started, e.g. five for a five-address range.
    int waiting = 0;
    QHash<quint32, Machine> machines;
    // Each address passed to ping, in call order, with duplicates kept. Tests count it to know how
    // many pings began.
    QList<quint32> pinged;

    void hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    // Clears the flag under the lock but notifies outside it, so woken threads can take the mutex
    // at once. The predicate wait rechecks holding, so a notify that comes before a wait is not
    // lost.
    void release()
    {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    // Read under the lock because worker threads change waiting.
    int waitingCount()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
    // Keys the table by the parsed 32-bit address. QHash::insert replaces, so adding an address
    // twice keeps only the later Machine.
    void add(const QString &address, Machine m = Machine())
    {
        machines.insert(*parseDottedAddress(address), m);
    }
    // The closures capture this, so the ScriptedNetwork must outlive every worker that may still
    // call them, as lateResultsTouchNothing arranges with its own copy.
    RangeProbes probes()
    {
        RangeProbes p;
        // The timeout and port arguments are ignored. An address missing from the table gets a
        // default-constructed PingAnswer.
        p.ping = [this](quint32 a, int, quint16) {
            std::unique_lock lock(mutex);
            pinged << a;
            ++waiting;
            // wait() gives up the mutex while blocked, so further pings can enter and raise
            // waiting. That is how waitingCount reaches the number of started workers while all of
            // them are held.
            released.wait(lock, [this] { return !holding; });
            --waiting;
            PingAnswer r;
            const auto it = machines.constFind(a);
            if (it != machines.cend()) {
                r.answered = it->answers;
                r.roundTripMs = it->ms;
            }
            return r;
        };
        // Returns nullopt both for unknown addresses and for machines with an empty name. Such
        // machines show the no-DNS text in the results.
        p.reverseName = [this](quint32 a) -> std::optional<QString> {
            std::lock_guard lock(mutex);
            const auto it = machines.constFind(a);
            if (it == machines.cend() || it->name.isEmpty())
                return std::nullopt;
            return it->name;
        };
        // Port probes always report Closed with zeros; no test here searches ports.
        p.tcp = [](quint32, quint16, const std::atomic<bool> &) { return PortProbeResult{PortState::Closed, 0, false}; };
        p.udp = [](quint32, quint16, int, const std::atomic<bool> &) { return PortProbeResult{PortState::Closed, 0, false}; };
        // QHash::value yields a default Machine for unknown addresses, so their MAC is the default
        // text.
        p.mac = [this](quint32 a) {
            std::lock_guard lock(mutex);
            return machines.value(a).mac;
        };
        return p;
    }
};

// Splits both dotted strings and writes the eight parts into boxes 0 to 3 (initial) and 4 to 7
// (final). For "a.b.c.d" and "e.f.g.h" the boxes get a,b,c,d,e,f,g,h. Each string needs exactly
// four parts, otherwise at() goes out of range.
void setRange(SearchPage *page, const QString &initial, const QString &final)
{
    const QStringList parts = initial.split(u'.') + final.split(u'.');
    for (int i = 0; i < 8; ++i)
        page->addressBox(i)->setText(parts.at(i));
}

// Parses the hint as HTML and returns what a reader sees. Escaped characters come back literal, so
// a name written as &lt;b&gt; reads as <b>.
QString plainOfHint(const QString &hint)
{
    QTextDocument doc;
    doc.setHtml(hint);
    return doc.toPlainText();
}

} // namespace

// A map with its search: panel and page shown, scripted network, fast launcher.
struct SearchFixture : MapFixture {
    // Declared before search, so it is destroyed after it; the destructor also releases it first.
    ScriptedNetwork net;
    std::unique_ptr<MachineSearch> search;
    // Queue of values the type picker returns, one per call. An empty queue yields 0, which the
    // tests treat as Cancel.
    QList<int> pickerAnswers;

    // The search is built on the MapFixture's project, map and prompts. Its probes are replaced
    // before any search runs. A zero start delay and a 1 ms launcher interval keep searches short.
    // The connected query says yes so analyze() does not refuse, and the two own addresses fill
    // the network list.
    SearchFixture()
    {
        search = std::make_unique<MachineSearch>(project, map.get(), prompts);
        search->core().setProbes(net.probes());
        search->core().setWorkerStartDelay(0);
        search->core().setLauncherInterval(1);
        search->setConnectedQuery([] { return true; });
        search->setOwnAddresses([] { return QStringList{QStringLiteral("192.0.2.7"), QStringLiteral("198.51.100.9")}; });
        search->setTypePicker([this](const QPoint &) { return pickerAnswers.isEmpty() ? 0 : pickerAnswers.takeFirst(); });
        page()->resize(1000, 700);
        // Showing the page and panel, then processing events, gives them real geometry, so
        // visibility checks and mapped clicks work.
        page()->show();
        panel()->resize(170, 700);
        panel()->show();
        QApplication::processEvents();
    }
    ~SearchFixture()
    {
        // Releases held pings before the search is torn down, so no worker is left blocked in
        // ping.
        net.release();
        search.reset();
    }
    SearchPage *page() const { return search->page(); }
    ResultsPanel *panel() const { return search->panel(); }
    // Runs a search of a range to its end.
    void runRange(const QString &initial, const QString &final)
    {
        setRange(page(), initial, final);
        // The spy is made before analyze(), so a searchEnded emitted inside analyze() is still
        // counted. The next check accepts that case or waits up to 20 s.
        QSignalSpy ended(&search->core(), &RangeSearch::searchEnded);
        QVERIFY(search->analyze());
        QVERIFY(ended.count() == 1 || ended.wait(20000));
    }
    // Maps a scene point into the card view and clicks its viewport there. The point must lie in
    // the visible part, which is why clickAdd scrolls first.
    void clickScene(const QPointF &scenePos)
    {
        QGraphicsView *v = panel()->cardView();
        const QPoint at = v->mapFromScene(scenePos);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void clickAdd(int card)
    {
        ResultCardItem *c = panel()->card(card);
        panel()->scrollToCard(card);
        // The 10,10 offset aims inside the add button rather than at its corner.
        clickScene(c->addButton()->scenePos() + QPointF(10, 10));
    }
    // The card of an address label (the workers end, and cards come, in any order).
    int cardOf(const QString &addressText) const
    {
        // Linear scan over the cards by their address text; returns -1 when no card matches.
        for (int i = 0; i < panel()->cardCount(); ++i)
            if (panel()->card(i)->card().addressText == addressText)
                return i;
        return -1;
    }
    // Counts only live slots, so deleted ones are skipped. The label is compared as written, so a
    // plain and a padded form of one address count apart here.
    int nodesWithAddress(const QString &label) const
    {
        int n = 0;
        for (int i = 0; i < project.icos.size(); ++i)
            if (project.icos.isLive(i) && project.node(i)->addressLabel == label)
                ++n;
        return n;
    }
};

class TstMachineSearch : public QObject
{
    Q_OBJECT

private slots:
    void controlsDuringAndAfterASearch();
    void stopMidSearch();
    void lateResultsTouchNothing();
    void addTwiceMakesOneNode();
    void cardTypePicker();
    void addAllOf300();
    void addSelectedRowsAndTheEmptyRow();
    void rowClickScrollsToTheCard();
    void namesAreShownLiterally();
    void searchInMyNetworkAndAdvancedSearch();
    void refusalsAreShown();
    void addressBoxKeys();
    void portList();
};

void TstMachineSearch::controlsDuringAndAfterASearch()
{
    SearchFixture f;
    // Two of the five addresses in the range are in the table. Holding makes all five pings wait,
    // freezing the search mid-run.
    f.net.add(QStringLiteral("192.0.2.2"));
    f.net.add(QStringLiteral("192.0.2.4"));
    f.net.hold();
    SearchPage *page = f.page();
    ResultsPanel *panel = f.panel();
    QSignalSpy running(f.search.get(), &MachineSearch::searchRunningChanged);
    setRange(page, QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.5"));
    QTest::mouseClick(page->analyzeButton(), Qt::LeftButton);
    // All five pings waiting shows every worker started; the controls below are checked in that
    // frozen state.
    QTRY_COMPARE(f.net.waitingCount(), 5);

    // during
    QVERIFY(!page->analyzeButton()->isEnabled());
    QVERIFY(!f.search->searchMyNetworkAction()->isEnabled());
    // Advanced search stays available while a search runs; search-my-network does not.
    QVERIFY(f.search->advancedSearchAction()->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{page->timeoutBox(), page->nameRequiredCheck(),
                                                       page->nameTextBox(), page->responseLimitCheck(),
                                                       page->portsCheck(), page->tcpCheck(), page->udpCheck(),
                                                       page->networks(), page->refreshButton(), page->addressBox(0),
                                                       page->addressBox(7), page->portList()})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(page->statusLabel()->isVisible());
    QCOMPARE(page->statusLabel()->text(), QStringLiteral("Analyzing..."));
    QVERIFY(page->stopButton()->isEnabled());
    QVERIFY(panel->stopButton()->isEnabled());
    QVERIFY(!panel->resultsAreaShown());
    QCOMPARE(panel->waitingStatus()->text(), QStringLiteral("Searching..."));
    QCOMPARE(page->foundLabel()->text(), QStringLiteral("Found: 0"));
    QCOMPARE(panel->waitingFound()->text(), QStringLiteral("Found: 0"));
    QCOMPARE(panel->countLabel()->text(), QStringLiteral("0"));
    QCOMPARE(page->progressBar()->maximum(), 5);
    // Exactly one running-changed signal so far, carrying true.
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.first().first().toBool(), true);
    // the lamps chase while it runs
    QVERIFY(f.search->lampTimer().isActive());
    // Whichever lamp is lit now must change while the timer runs.
    const int lit = page->lamps()->litLamp();
    QTRY_VERIFY(page->lamps()->litLamp() != lit);
    QVERIFY(panel->lamps()->litLamp() >= 0);

    QSignalSpy ended(&f.search->core(), &RangeSearch::searchEnded);
    f.net.release();
    // Releasing lets every held ping answer, and the search then ends.
    QVERIFY(ended.wait(5000));

    // after
    QVERIFY(page->analyzeButton()->isEnabled());
    QVERIFY(f.search->searchMyNetworkAction()->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{page->timeoutBox(), page->nameRequiredCheck(),
                                                       page->networks(), page->addressBox(0), page->addressBox(7),
                                                       page->portList()})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!page->statusLabel()->isVisible());
    QVERIFY(!page->stopButton()->isEnabled());
    QVERIFY(!panel->stopButton()->isEnabled());
    QVERIFY(panel->resultsAreaShown());
    // Only the two addresses in the table gave cards.
    QCOMPARE(panel->cardCount(), 2);
    QVERIFY(panel->card(0)->isVisible());
    QVERIFY(panel->card(1)->addButton()->isVisible());
    QVERIFY(panel->addAllButton()->isVisible());
    QCOMPARE(page->foundLabel()->text(), QStringLiteral("Found: 2"));
    QCOMPARE(panel->countLabel()->text(), QStringLiteral("2"));
    // Once the search ends, the progress bar goes back to 0, the address display shows dashes, and
    // no lamp is lit.
    QCOMPARE(page->progressBar()->value(), 0);
    QCOMPARE(page->addressDisplay()->text(), QStringLiteral("---.---.---.---"));
    QCOMPARE(page->lamps()->litLamp(), -1);
    QCOMPARE(panel->lamps()->litLamp(), -1);
    QVERIFY(!f.search->lampTimer().isActive());
    QVERIFY(!f.search->core().launcher().isActive());
    QCOMPARE(running.size(), 2);
    QCOMPARE(running.last().first().toBool(), false);
    // the workers end in any order: the row of .4 is the one that is not .2's
    const int row4 = page->grid()->gridModel()->rowTexts(0).first() == QStringLiteral("192.000.002.004") ? 0 : 1;
    // Row texts: padded address, the scripted 2 ms, the no-DNS text, an empty column, the MAC
    // column text and the port column saying ports were not chosen.
    QCOMPARE(page->grid()->gridModel()->rowTexts(row4),
             (QStringList{"192.000.002.004", "2", "No Resuelve DNS", "", "Not available.",
                          "Option not selected in the search."}));
    // searching never marks the project modified
    QVERIFY(!f.project.isModified());
}

void TstMachineSearch::stopMidSearch()
{
    SearchFixture f;
    // A thread limit of 2 lets only two workers start, so two pings wait and the rest of the range
    // is still unlaunched when Stop is clicked.
    f.project.settings.searchThreadLimit = 2;
    for (int i = 1; i <= 20; ++i)
        f.net.add(QStringLiteral("192.0.2.%1").arg(i));
    f.net.hold();
    setRange(f.page(), QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.20"));
    QVERIFY(f.search->analyze());
    QTRY_COMPARE(f.net.waitingCount(), 2);
    QTest::mouseClick(f.panel()->stopButton(), Qt::LeftButton);
    // Stop at once switches both status texts to "Stopping..." and disables both stop buttons.
    QCOMPARE(f.panel()->waitingStatus()->text(), QStringLiteral("Stopping..."));
    QCOMPARE(f.page()->statusLabel()->text(), QStringLiteral("Stopping..."));
    QVERIFY(!f.page()->stopButton()->isEnabled());
    QVERIFY(!f.panel()->stopButton()->isEnabled());
    // The search counts as running until the two held workers return.
    QVERIFY(f.search->isSearching());
    // the lamps now run backwards
    int before = f.page()->lamps()->litLamp();
    QTRY_VERIFY(f.page()->lamps()->litLamp() != before);
    before = f.page()->lamps()->litLamp();
    QTRY_VERIFY(f.page()->lamps()->litLamp() != before);
    const int after = f.page()->lamps()->litLamp();
    // Stepping back by one over nine lamps, wrapping at 0: before 3 gives 11 % 9 = 2, and before 0
    // gives 8.
    QCOMPARE(after, (before + 8) % 9);
    QTest::qWait(100);
    // After 100 ms still only two starts: the launcher started no worker after Stop.
    QCOMPARE(f.search->core().startedCount(), quint64(2));   // no new start
    QSignalSpy ended(&f.search->core(), &RangeSearch::searchEnded);
    f.net.release();
    QVERIFY(ended.wait(5000));
    // Only the two started addresses were pinged. Both answered after release and became cards.
    QCOMPARE(f.net.pinged.size(), 2);
    QCOMPARE(f.panel()->cardCount(), 2);   // the running ones finished normally
    QVERIFY(f.page()->analyzeButton()->isEnabled());
}

void TstMachineSearch::lateResultsTouchNothing()
{
    // Held by pointer so the whole window can be destroyed mid-search further on.
    auto f = std::make_unique<SearchFixture>();
    f->net.add(QStringLiteral("192.0.2.1"));
    f->net.hold();
    setRange(f->page(), QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.1"));
    QVERIFY(f->search->analyze());
    QTRY_COMPARE(f->net.waitingCount(), 1);
    // the program closes: the timers stop, and the answer that comes later changes nothing
    f->search->shutdown();
    QVERIFY(!f->search->lampTimer().isActive());
    f->net.release();
    // The worker has left ping. The 50 ms wait lets any result it posts arrive, and the counts
    // must stay at zero.
    QTRY_COMPARE(f->net.waitingCount(), 0);
    QTest::qWait(50);
    QCOMPARE(f->panel()->cardCount(), 0);
    QCOMPARE(f->page()->grid()->gridModel()->cardCount(), 0);
    QCOMPARE(f->page()->foundLabel()->text(), QStringLiteral("Found: 0"));

    // the window goes while a worker still pings: its result comes to nobody
    ScriptedNetwork &net = f->net;
    // A second network on the heap that outlives the fixture, because the worker still holds
    // closures that point to it.
    auto keep = std::make_unique<ScriptedNetwork>();   // outlives the window, as the workers' own copy would
    keep->add(QStringLiteral("192.0.2.1"));
    keep->hold();
    f->search->core().setProbes(keep->probes());
    QVERIFY(f->search->analyze());
    QTRY_COMPARE(keep->waitingCount(), 1);
    Q_UNUSED(net);
    // The window and search go away while the worker is blocked. After the release, its result has
    // no receiver, and the test passes if nothing crashes.
    f.reset();
    keep->release();
    QTRY_COMPARE(keep->waitingCount(), 0);
    QTest::qWait(50);
    // Flushes any event the late worker queued, after the search is gone.
    QCoreApplication::processEvents();
}

void TstMachineSearch::addTwiceMakesOneNode()
{
    SearchFixture f;
    f.net.add(QStringLiteral("192.0.2.10"));
    Machine silentNamed;
    silentNamed.answers = false;
    silentNamed.name = QStringLiteral("printer.lan");
    f.net.add(QStringLiteral("192.0.2.11"), silentNamed);
    f.runRange(QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.11"));
    QCOMPARE(f.panel()->cardCount(), 2);
    const int before = f.project.icos.liveCount();
    const int answering = f.cardOf(QStringLiteral("192.000.002.010"));
    // A machine that answered no ping gets the label that carries its raw address.
    const int silent = f.cardOf(QStringLiteral("No resuelve IP (192.0.2.11)"));
    QVERIFY(answering >= 0 && silent >= 0);
    f.clickAdd(answering);
    // The second add of the same answering card creates nothing; live count rises by one only.
    f.clickAdd(answering);
    QCOMPARE(f.project.icos.liveCount(), before + 1);
    QCOMPARE(f.nodesWithAddress(QStringLiteral("192.000.002.010")), 1);
    QVERIFY(f.project.isModified());
    // Adds append, so the newest node is the last slot.
    const Tico *n = f.project.node(f.project.icos.size() - 1);
    QCOMPARE(n->analysisState, int(StateAnswering));
    QCOMPARE(n->nameLabel, QStringLiteral("No Resuelve DNS"));
    QCOMPARE(n->dnsName, QStringLiteral("No Resuelve DNS"));
    // No reverse name gives the no-DNS text in both name fields. The card's default type 1 is
    // kept.
    QCOMPARE(n->nodeType, 1);

    // a machine that answered no ping is added each time, in state 0
    f.clickAdd(silent);
    f.clickAdd(silent);
    const QString unanswered = QStringLiteral("No resuelve IP (192.0.2.11)");
    QCOMPARE(f.nodesWithAddress(unanswered), 2);
    QCOMPARE(f.project.node(f.project.icos.size() - 1)->analysisState, int(StateNotAnalysed));
    QCOMPARE(f.project.node(f.project.icos.size() - 1)->nameLabel, QStringLiteral("printer.lan"));

    // a machine on the map written plain, or padded, is the same machine
    SearchFixture g;
    // A node whose label is the plain, unpadded address. Adding the padded result card must match
    // it and add nothing.
    const int id = g.project.createNode(300, 300);
    g.project.node(id)->addressLabel = QStringLiteral("192.0.2.10");
    g.net.add(QStringLiteral("192.0.2.10"));
    g.runRange(QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.10"));
    const int count = g.project.icos.liveCount();
    g.clickAdd(0);
    QCOMPARE(g.project.icos.liveCount(), count);
}

void TstMachineSearch::cardTypePicker()
{
    SearchFixture f;
    f.net.add(QStringLiteral("192.0.2.10"));
    f.runRange(QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.10"));
    ResultCardItem *card = f.panel()->card(0);
    // A fresh card has type 1.
    QCOMPARE(card->card().type, 1);
    f.pickerAnswers = {0};   // Cancel changes nothing
    // This point on the card opens the picker. Its answer 0 is Cancel, and the emptied queue
    // proves the picker was asked.
    f.clickScene(card->scenePos() + QPointF(10, 20));
    QVERIFY(f.pickerAnswers.isEmpty());
    QCOMPARE(card->card().type, 1);
    f.pickerAnswers = {7};
    // A second point on the card also opens the picker; answer 7 becomes the card's type.
    f.clickScene(card->scenePos() + QPointF(60, 20));
    QCOMPARE(card->card().type, 7);
    QVERIFY(!f.project.isModified());   // picking a type is no edit of the project
    f.clickAdd(0);
    // The node made from the card takes the picked type.
    QCOMPARE(f.project.node(f.project.icos.size() - 1)->nodeType, 7);
}

void TstMachineSearch::addAllOf300()
{
    SearchFixture f;
    // 254 in the first /24 and 46 in the next: 300 machines
    for (int i = 0; i < 254; ++i)
        f.net.add(QStringLiteral("198.51.100.%1").arg(i));
    for (int i = 0; i < 46; ++i)
        f.net.add(QStringLiteral("198.51.101.%1").arg(i));
    const int existing = f.project.createNode(500, 500);
    // One searched address already on the map, written padded; add-all must skip it.
    f.project.node(existing)->addressLabel = QStringLiteral("198.051.100.005");
    const int gap = f.project.createNode(520, 520);
    // Deleting a node leaves an empty slot inside the list.
    f.project.deleteNode(gap);   // an empty slot: a batch appends, it fills no gap
    // Clears the flag so the spy below sees only the change made by add-all.
    f.project.setModified(false);
    f.runRange(QStringLiteral("198.51.100.0"), QStringLiteral("198.51.101.45"));
    QCOMPARE(f.panel()->cardCount(), 300);
    QVERIFY(f.panel()->addAllButton()->isVisible());
    // Lets pending layout and overview work settle before the rebuild count is taken.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    Overview *overview = f.map->overview();
    const int rebuilds = overview->rebuildCount();
    QSignalSpy modified(&f.project, &Project::modifiedChanged);
    const int live = f.project.icos.liveCount();
    const int slotCount = f.project.icos.size();
    f.clickScene(f.panel()->addAllButton()->scenePos() + QPointF(30, 10));
    // 300 found minus the one already on the map gives 299 new nodes.
    QCOMPARE(f.project.icos.liveCount(), live + 299);   // the one on the map already is skipped
    QVERIFY(f.map->isVisible());
    // The batch leaves no override cursor behind.
    QVERIFY(!QApplication::overrideCursor());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The whole batch costs one overview rebuild and one modified signal, not one per node.
    QCOMPARE(overview->rebuildCount(), rebuilds + 1);
    QCOMPARE(modified.size(), 1);
    QVERIFY(f.project.isModified());
    // new machines were appended: their indexes follow the old ones, the gap stays
    QCOMPARE(f.project.icos.size(), slotCount + 299);
    QVERIFY(!f.project.node(gap));
    QSet<QString> added;
    for (int i = slotCount; i < f.project.icos.size(); ++i)
        added.insert(f.project.node(i)->addressLabel);
    // 299 different labels: no duplicates, the existing machine left out, the range's last address
    // in.
    QCOMPARE(added.size(), 299);
    QVERIFY(!added.contains(QStringLiteral("198.051.100.005")));
    QVERIFY(added.contains(QStringLiteral("198.051.101.045")));

    // all of them again: nothing new, no rebuild, no relayout
    f.clickScene(f.panel()->addAllButton()->scenePos() + QPointF(30, 10));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.project.icos.liveCount(), live + 299);
    QCOMPARE(overview->rebuildCount(), rebuilds + 1);
}

void TstMachineSearch::addSelectedRowsAndTheEmptyRow()
{
    SearchFixture f;
    ResultsGrid *grid = f.page()->grid();
    // before any search the grid holds its one empty row, which stands for no card
    QCOMPARE(grid->model()->rowCount(), 1);
    // The empty row maps to no card, so adding it creates nothing.
    grid->selectRow(0);
    const int live = f.project.icos.liveCount();
    grid->addSelectedAction()->trigger();
    QCOMPARE(f.project.icos.liveCount(), live);
    // A click on that row must also be handled without a card to scroll to.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 0)).center());

    for (int i = 1; i <= 4; ++i)
        f.net.add(QStringLiteral("192.0.2.%1").arg(i));
    f.runRange(QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.4"));
    QCOMPARE(grid->model()->rowCount(), 4);
    grid->clearSelection();
    // a grid row stands for the card of the same index
    for (const char *address : {"192.000.002.002", "192.000.002.004"})
        grid->selectionModel()->select(grid->model()->index(f.cardOf(QString::fromLatin1(address)), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->addSelectedAction()->trigger();
    // Only the two selected rows were added.
    QCOMPARE(f.project.icos.liveCount(), live + 2);
    QCOMPARE(f.nodesWithAddress(QStringLiteral("192.000.002.002")), 1);
    QCOMPARE(f.nodesWithAddress(QStringLiteral("192.000.002.004")), 1);
    QCOMPARE(f.nodesWithAddress(QStringLiteral("192.000.002.001")), 0);
}

void TstMachineSearch::rowClickScrollsToTheCard()
{
    SearchFixture f;
    for (int i = 1; i <= 40; ++i)
        f.net.add(QStringLiteral("192.0.2.%1").arg(i));
    f.runRange(QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.40"));
    ResultsGrid *grid = f.page()->grid();
    QGraphicsView *v = f.panel()->cardView();
    QCOMPARE(v->verticalScrollBar()->value(), 0);
    // Row 20 is scrolled into the grid's view first so its rectangle can be clicked.
    grid->scrollTo(grid->model()->index(20, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(20, 0)).center());
    // Clicking row 20 scrolls the card view so card 20's top, from ResultCardItem::topOf, sits 10
    // pixels below the view's top.
    QCOMPARE(v->verticalScrollBar()->value(), ResultCardItem::topOf(20) - 10);
    // the card's top stands 10 pixels below the area's top
    QCOMPARE(v->mapFromScene(f.panel()->card(20)->scenePos()).y(), 10);
}

void TstMachineSearch::namesAreShownLiterally()
{
    SearchFixture f;
    Machine m;
    // A reverse name that looks like markup.
    m.name = QStringLiteral("<b>x</b>");
    f.net.add(QStringLiteral("192.0.2.9"), m);
    f.runRange(QStringLiteral("192.0.2.9"), QStringLiteral("192.0.2.9"));
    const ResultCardItem *card = f.panel()->card(0);
    QCOMPARE(card->card().name, QStringLiteral("<b>x</b>"));
    // the hint, read as the tool tip reads it, still shows the angle brackets
    QVERIFY2(plainOfHint(card->toolTip()).contains(QStringLiteral("DNS: <b>x</b>")), qPrintable(card->toolTip()));
    // The hint has four lines: the DNS name, the padded address, the manufacturer shown as dashes,
    // and the scripted 2 ms.
    QCOMPARE(plainOfHint(card->toolTip()),
             QStringLiteral("DNS: <b>x</b>\nIP: 192.000.002.009\nManufacturer: ---\nResponse time : 2 ms."));
    // Column 2 of the grid holds the raw name text.
    QCOMPARE(f.page()->grid()->model()->index(0, 2).data().toString(), QStringLiteral("<b>x</b>"));
    f.clickAdd(0);
    QCOMPARE(f.project.node(f.project.icos.size() - 1)->nameLabel, QStringLiteral("<b>x</b>"));
}

void TstMachineSearch::searchInMyNetworkAndAdvancedSearch()
{
    SearchFixture f;
    SearchPage *page = f.page();
    // Two networks, one per own address the fixture reports.
    QCOMPARE(page->networks()->count(), 2);
    // Checked here so the network search can be seen clearing it. The address box is typed in too,
    // yet the network search ignores the boxes.
    page->nameRequiredCheck()->setChecked(true);   // switched off in network mode
    page->addressBox(0)->setText(QStringLiteral("10"));
    f.net.add(QStringLiteral("192.0.2.33"));
    f.net.add(QStringLiteral("198.51.100.44"));
    QSignalSpy ended(&f.search->core(), &RangeSearch::searchEnded);
    f.search->searchMyNetworkAction()->trigger();
    // The network search ticks every listed network.
    QCOMPARE(page->checkedNetworks(), (QStringList{"192.0.2.7", "198.51.100.9"}));
    QVERIFY(!page->nameRequiredCheck()->isChecked());
    // The total covers both networks together, and exactly that many pings are made before the
    // end.
    QCOMPARE(f.search->core().total(), quint64(510));
    QVERIFY(ended.wait(30000));
    QCOMPARE(f.net.pinged.size(), 510);
    QCOMPARE(f.panel()->cardCount(), 2);
    QVERIFY(f.cardOf(QStringLiteral("192.000.002.033")) >= 0);
    QVERIFY(f.cardOf(QStringLiteral("198.051.100.044")) >= 0);

    // the advanced search unticks every network and asks for its page
    QSignalSpy wanted(f.search.get(), &MachineSearch::pageWanted);
    // Hidden first, so the advanced search can be seen showing it again.
    f.panel()->hide();
    f.search->advancedSearchAction()->trigger();
    QCOMPARE(wanted.size(), 1);
    QVERIFY(f.panel()->isVisible());
    QVERIFY(page->checkedNetworks().isEmpty());
    QVERIFY(page->addressBox(0)->isEnabled());
    // "X" hides the panel, the results window command shows it
    QTest::mouseClick(f.panel()->hideButton(), Qt::LeftButton);
    QVERIFY(!f.panel()->isVisible());
    f.search->resultsWindowAction()->trigger();
    QVERIFY(f.panel()->isVisible());
}

void TstMachineSearch::refusalsAreShown()
{
    SearchFixture f;
    setRange(f.page(), QStringLiteral("126.0.0.0"), QStringLiteral("128.0.0.0"));
    // This range is refused with the incorrect-addresses text. Nothing is pinged and Analyze stays
    // enabled.
    QVERIFY(!f.search->analyze());
    QCOMPARE(f.prompts.messages, QStringList{RangeChecks::IncorrectAddressesText});
    QVERIFY(f.page()->analyzeButton()->isEnabled());
    QVERIFY(f.net.pinged.isEmpty());

    // Once the connected query says no, a valid range is refused with the not-connected text.
    f.search->setConnectedQuery([] { return false; });
    setRange(f.page(), QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.1"));
    QVERIFY(!f.search->analyze());
    QCOMPARE(f.prompts.messages.last(), RangeChecks::NotConnectedText);
}

void TstMachineSearch::addressBoxKeys()
{
    SearchFixture f;
    SearchPage *page = f.page();
    page->activateWindow();
    QLineEdit *fourth = page->addressBox(3);
    fourth->setFocus();
    fourth->clear();
    QTest::keyClicks(fourth, QStringLiteral("1a2"));
    // Non-digits are dropped as typed: "1a2" becomes "12".
    QCOMPARE(fourth->text(), QStringLiteral("12"));
    // "." goes on from the fourth initial box to the first final one
    QTest::keyClick(fourth, Qt::Key_Period);
    QTRY_VERIFY(page->addressBox(4)->hasFocus());
    // in the last box "." is ignored
    page->addressBox(7)->setFocus();
    QTest::keyClick(page->addressBox(7), Qt::Key_Period);
    QVERIFY(page->addressBox(7)->hasFocus());
    QVERIFY(!page->addressBox(7)->text().contains(u'.'));

    // a ticked network disables the boxes; typing in a box unticks every network
    page->networks()->item(1)->setCheckState(Qt::Checked);
    QVERIFY(!page->addressBox(0)->isEnabled());
    page->networks()->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(page->addressBox(0)->isEnabled());
    page->networks()->item(0)->setCheckState(Qt::Checked);
    // Enables the boxes by hand while a network is still ticked, so a key can be typed and seen to
    // untick it.
    page->setAddressBoxesEnabled(true);
    page->addressBox(0)->setFocus();
    QTest::keyClick(page->addressBox(0), Qt::Key_5);
    QVERIFY(page->checkedNetworks().isEmpty());
}

void TstMachineSearch::portList()
{
    SearchFixture f;
    SearchPage *page = f.page();
    // 80 is entered twice to test duplicates.
    for (const char *port : {"80", "22", "443", "80"}) {
        page->portBox()->setText(QString::fromLatin1(port));
        QTest::keyClick(page->portBox(), Qt::Key_Return);
    }
    QStringList ports;
    for (int i = 0; i < page->portList()->count(); ++i)
        ports << page->portList()->item(i)->text();
    // Duplicates are dropped and the order is numeric: as plain text, "443" would sort before
    // "80".
    QCOMPARE(ports, (QStringList{"22", "80", "443"}));
    // Entering a port already listed makes that item current.
    QCOMPARE(page->portList()->currentItem()->text(), QStringLiteral("80"));
    QVERIFY(page->portBox()->text().isEmpty());
    // 70000 lies above the highest 16-bit port number. It is refused with the port message and the
    // list keeps its three items.
    page->portBox()->setText(QStringLiteral("70000"));
    page->addPortButton()->click();
    QCOMPARE(f.prompts.messages, QStringList{SearchPage::PortRefusal});
    QCOMPARE(page->portList()->count(), 3);
    // "By process" needs the port knowledge base, which is not there: hidden
    QVERIFY(!page->byProcessBox()->isVisible());
}

QTEST_MAIN(TstMachineSearch)
#include "tst_machinesearch.moc"
