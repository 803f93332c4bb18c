/*
 * Tests the trace-route panel beside the map, with every probe answered by a ScriptedNetwork. A
 * TraceFixture builds the map, attaches a TraceRoutePanel whose trace uses the scripted probes,
 * and replaces the type chooser with one that records click points and returns nextType. Each slot
 * types a target, clicks the trace button, then waits for that button to be enabled again.
 * Semaphores inside onRequest can hold one chosen request on the worker, so a slot can inspect the
 * running state, stop the run or destroy the panel mid-run. The checks cover the hop cards and
 * their tooltips, refusals, and adding hops to the project singly or in one batch.
 */
#include "map/mappictures.h"
#include "map/overview.h"
#include "search/tracewindow.h"

#include "../unit/scriptednetwork.h"
#include "tst_mapfixture.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>

namespace {

const QString R1 = QStringLiteral("10.213.20.1");
const QString R2 = QStringLiteral("10.213.21.1");
const QString R3 = QStringLiteral("10.213.22.1");
const QString Target = QStringLiteral("10.213.23.10");

// Scripts a route in which the routers answer time-exceeded in list order before the target
// answers. Only R1, R2 and the target are given names, so R3's card falls back to the placeholder
// name that routeOverTheChain checks.
void chain(ScriptedNetwork &net)
{
    net.routers = {{R1, IcmpEchoKind::TtlExceeded}, {R2, IcmpEchoKind::TtlExceeded}, {R3, IcmpEchoKind::TtlExceeded}};
    net.answering = {Target, QStringLiteral("10.213.0.11")};
    // The parsed value is dereferenced without a check, so these literals must parse as dotted
    // addresses.
    net.addresses.insert(QStringLiteral("target.test"), *parseDottedAddress(Target));
    net.names.insert(*parseDottedAddress(R1), QStringLiteral("r1.test"));
    net.names.insert(*parseDottedAddress(R2), QStringLiteral("r2.test"));
    net.names.insert(*parseDottedAddress(Target), QStringLiteral("target.test"));
}

// The text a tooltip shows.
QString shownHint(const QWidget *w)
{
    // Tooltips hold HTML, so the text is rendered through a QTextDocument and compared as plain
    // text with newline separators.
    QTextDocument doc;
    doc.setHtml(w->toolTip());
    return doc.toPlainText();
}

// The map with the panel beside it, the probes scripted.
struct TraceFixture : MapFixture {
    ScriptedNetwork net;
    std::unique_ptr<TraceRoutePanel> panel;
    // Global points the type chooser was called with, in call order.
    QList<QPoint> pickerPoints;
    // Value the chooser returns; in typeAndAdd, 0 leaves the card's type unchanged and 7 sets it.
    int nextType = 0;

    TraceFixture()
    {
        panel = std::make_unique<TraceRoutePanel>(map.get());
        // Swaps in the scripted probes before any run, so every request passes through
        // ScriptedNetwork and its onRequest hook.
        panel->trace().setProbes(net.probes());
        panel->setTypeChooser([this](const QPoint &p) {
            pickerPoints << p;
            return nextType;
        });
        // A fixed size keeps the card positions and sizes that routeOverTheChain compares the same
        // on every run.
        panel->resize(176, 700);
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get()))
            qWarning("the panel was not exposed");
    }
    // Destroys the panel in the destructor body, while the map from MapFixture still exists.
    ~TraceFixture() { panel.reset(); }

    // Starts a run the way a user does. A refused start returns without running, so callers check
    // prompts or atRest instead.
    void trace(const QString &target)
    {
        panel->targetBox()->setText(target);
        QTest::mouseClick(panel->traceButton(), Qt::LeftButton);
    }
    // The trace button is enabled again only when a run ends, so its state is the end signal.
    // Returns false if that has not happened after five seconds.
    bool waitForEnd() { return QTest::qWaitFor([this] { return panel->traceButton()->isEnabled(); }, 5000); }
    // The idle state: trace enabled, stop disabled, status hidden, and no lamp lit, which litLamp
    // reports as -1.
    bool atRest() const
    {
        return panel->traceButton()->isEnabled() && !panel->stopButton()->isEnabled()
            && !panel->statusLabel()->isVisible() && panel->lamps()->litLamp() == -1;
    }
};

} // namespace

class TestTraceWindow : public QObject
{
    Q_OBJECT

private slots:
    void routeOverTheChain()
    {
        TraceFixture f;
        chain(f.net);
        QSemaphore inFirst, release;
        // Holds the worker inside request 0. inFirst tells the test the request has begun, and
        // release lets it finish, so the running state can be checked at leisure.
        f.net.onRequest = [&](int index) {
            if (index == 0) {
                inFirst.release();
                release.acquire();
            }
        };
        QVERIFY(!f.panel->statusLabel()->isVisible());
        f.trace(QStringLiteral("target.test"));
        // The five-second bound makes a worker that never reaches the request fail the test
        // instead of hanging it.
        QVERIFY(inFirst.tryAcquire(1, 5000));
        // while it runs
        QVERIFY(f.panel->statusLabel()->isVisible());
        QCOMPARE(f.panel->statusLabel()->text(), QStringLiteral("Working, please wait..."));
        QVERIFY(!f.panel->traceButton()->isEnabled());
        QVERIFY(f.panel->stopButton()->isEnabled());
        // The lamps step forwards while a run works. Whatever lamp is lit first, the next lit one
        // is lit+1, wrapping at TraceLampCount, so the last index is followed by 0.
        QTRY_VERIFY(f.panel->lamps()->litLamp() >= 0);
        const int lit = f.panel->lamps()->litLamp();
        QTRY_COMPARE(f.panel->lamps()->litLamp(), (lit + 1) % TraceLampCount);   // forwards
        release.release();
        QVERIFY(f.waitForEnd());
        QVERIFY(f.atRest());

        // TTL 0 goes out only as the first request (the system's default, learning the
        // target); every hop has a time to live of its own from 1 on
        QCOMPARE(f.net.ttls(), (QList<int>{0, 1, 2, 3, 4}));
        const QList<HopCard *> &cards = f.panel->cards();
        QCOMPARE(cards.size(), 4);
        // R3 has no scripted name, so its card shows the placeholder.
        const QStringList names{"r1.test", "r2.test", "-Sin Nombre-", "target.test"};
        // Cards pad every octet to three digits, while the tooltips use the plain form.
        const QStringList padded{"010.213.020.001", "010.213.021.001", "010.213.022.001", "010.213.023.010"};
        const QStringList plain{R1, R2, R3, Target};
        for (int i = 0; i < 4; ++i) {
            HopCard *c = cards[i];
            QVERIFY(c->isVisible());
            // Cards are stacked 65 pixels apart from y 40, so the third card sits at (4, 170).
            QCOMPARE(c->pos(), QPoint(4, 40 + 65 * i));
            QCOMPARE(c->panel()->size(), QSize(117, 43));
            QCOMPARE(c->numberLabel()->text(), QString::number(i + 1));
            QCOMPARE(c->nameText(), names[i]);
            QCOMPARE(c->addressText(), padded[i]);
            QCOMPARE(c->timeText(), QStringLiteral("3 ms."));
            // Every card carries the same three-line tooltip, with two spaces before the time.
            const QString hint = QStringLiteral("DNS: ") + names[i] + QStringLiteral("\nIP: ") + plain[i]
                + QStringLiteral("\nResponse time  3 ms.");
            for (QWidget *w : {static_cast<QWidget *>(c->nameLabel()), static_cast<QWidget *>(c->addressLabel()),
                               static_cast<QWidget *>(c->timeLabel()), static_cast<QWidget *>(c->numberLabel()),
                               static_cast<QWidget *>(c->innerPanel()), static_cast<QWidget *>(c->icon()),
                               static_cast<QWidget *>(c->panel())})
                QCOMPARE(shownHint(w), hint);
            QCOMPARE(c->addButton()->toolTip(), QStringLiteral("Add."));
            // Only the last card, the target, is marked as the destination.
            QCOMPARE(c->isDestination(), i == 3);
        }
        // the end picture differs from the arrows
        QVERIFY(cards[3]->arrow()->pixmap().toImage() != cards[0]->arrow()->pixmap().toImage());
        QCOMPARE(cards[1]->arrow()->pixmap().toImage(), cards[0]->arrow()->pixmap().toImage());
        QVERIFY(f.panel->addAllButton()->isVisible());
        QVERIFY(!f.project.isModified());   // tracing marks nothing

        // a new run starts from an empty panel
        f.trace(QStringLiteral("target.test"));
        // Starting a run clears the previous cards at once, before the new run ends.
        QVERIFY(f.panel->cards().isEmpty());
        QVERIFY(!f.panel->addAllButton()->isVisible());
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.panel->cards().size(), 4);
    }

    void stopDuringTheFirstRequest()
    {
        TraceFixture f;
        chain(f.net);
        QSemaphore inFirst, release;
        f.net.onRequest = [&](int index) {
            if (index == 0) {
                inFirst.release();
                release.acquire();
            }
        };
        f.trace(Target);
        QVERIFY(inFirst.tryAcquire(1, 5000));
        // Stop is clicked while the worker is still blocked in request 0.
        QTest::mouseClick(f.panel->stopButton(), Qt::LeftButton);
        QCOMPARE(f.panel->statusLabel()->text(), QStringLiteral("Stopping..."));
        QTRY_VERIFY(f.panel->lamps()->litLamp() >= 0);
        const int lit = f.panel->lamps()->litLamp();
        // While stopping, the lamps step backwards. Adding TraceLampCount before the modulo makes
        // lit 0 wrap to the last lamp instead of going negative.
        QTRY_COMPARE(f.panel->lamps()->litLamp(), (lit + TraceLampCount - 1) % TraceLampCount);   // backwards
        release.release();
        QVERIFY(f.waitForEnd());
        QVERIFY(f.atRest());
        // Only the first request went out: the stop takes effect before any hop request is sent.
        QCOMPARE(f.net.ttls(), QList<int>{0});
        QVERIFY(f.panel->cards().isEmpty());
        QVERIFY(!f.panel->addAllButton()->isVisible());
    }

    void unreachableEndsTheRoute()
    {
        TraceFixture f;
        chain(f.net);
        // The second router answers unreachable, so the route ends at it with two cards, no
        // destination and no warning.
        f.net.routers[1].kind = IcmpEchoKind::Unreachable;
        f.trace(QStringLiteral("target.test"));
        QVERIFY(f.waitForEnd());
        QVERIFY(f.atRest());
        QCOMPARE(f.net.ttls(), (QList<int>{0, 1, 2}));
        QCOMPARE(f.panel->cards().size(), 2);
        QCOMPARE(f.panel->cards().last()->addressText(), QStringLiteral("010.213.021.001"));
        QVERIFY(!f.panel->cards().last()->isDestination());
        QVERIFY(!f.panel->warningLabel()->isVisible());
    }

    void paddedTargetIsPingedAsDecimal()
    {
        TraceFixture f;
        f.net.answering = {QStringLiteral("10.213.0.11")};
        // The zero-padded text is sent as its plain decimal form. Since it is already an address,
        // no name lookup is recorded.
        f.trace(QStringLiteral("010.213.000.011"));
        QVERIFY(f.waitForEnd());
        // Two requests: the first one, and hop 1, which the target answers at once.
        QCOMPARE(f.net.requests.size(), 2);
        for (const EchoRequest &r : f.net.requests)
            QCOMPARE(r.address, QStringLiteral("10.213.0.11"));
        QVERIFY(f.net.resolvedNames.isEmpty());
        // the target answers the first hop: one card, the end of the route
        QCOMPARE(f.panel->cards().size(), 1);
        QVERIFY(f.panel->cards().first()->isDestination());
        QCOMPARE(f.panel->cards().first()->addressText(), QStringLiteral("010.213.000.011"));
        QVERIFY(!f.panel->addAllButton()->isVisible());   // only for more than one card
    }

    void inaccessibleTarget()
    {
        TraceFixture f;
        chain(f.net);
        // No address is scripted for this name, so the start fails before any request.
        f.trace(QStringLiteral("nobody.test"));
        QVERIFY(f.waitForEnd());
        QVERIFY(f.atRest());
        QVERIFY(f.panel->warningLabel()->isVisible());
        QCOMPARE(f.panel->warningLabel()->text(), QStringLiteral("Inaccessible IP or DNS"));
        QVERIFY(f.panel->warningMarker()->isVisible());
        QVERIFY(f.panel->cards().isEmpty());
        QVERIFY(f.net.requests.isEmpty());
        // typing hides the warning and its marker
        QTest::keyClick(f.panel->targetBox(), Qt::Key_X);
        QVERIFY(!f.panel->warningLabel()->isVisible());
        QVERIFY(!f.panel->warningMarker()->isVisible());
    }

    void refusals()
    {
        TraceFixture f;
        chain(f.net);
        bool connected = false;
        // The check reports no connection first, so the first start is refused with a prompt.
        f.panel->trace().setConnectedCheck([&connected] { return connected; });
        f.trace(Target);
        QCOMPARE(f.prompts.messages,
                 QStringList{"Error:\nCannot be initiated.\n This machine is not connected to the Network."});
        connected = true;
        // A target of only blanks is refused as empty.
        f.trace(QStringLiteral("  "));
        QCOMPARE(f.prompts.messages.last(), QStringLiteral("Error: \nCannot be initiated.\nYou must insert an IP address or DNS."));
        QVERIFY(f.atRest());
        QVERIFY(f.net.requests.isEmpty());

        QSemaphore release;
        // Every request blocks here; release(10) hands out more permits than the five requests
        // need.
        f.net.onRequest = [&](int) { release.acquire(); };
        f.trace(Target);
        QVERIFY(!f.panel->traceButton()->isEnabled());
        // a second start while one runs (the box's Enter key does not pass the disabled button)
        QCOMPARE(f.panel->trace().start(Target), QStringLiteral("Error: \ncannot be initiated.\n Traceroute is currently working."));
        release.release(10);
        QVERIFY(f.waitForEnd());
        // Five requests, the same as one uninterrupted run: the refused second start added none.
        QCOMPARE(f.net.requestCount(), 5);
    }

    void namesAreShownAsText()
    {
        TraceFixture f;
        chain(f.net);
        // A name containing markup must show literally, both in the label and in the tooltip.
        f.net.names.insert(*parseDottedAddress(R1), QStringLiteral("<b>x</b>"));
        f.trace(Target);
        QVERIFY(f.waitForEnd());
        HopCard *c = f.panel->cards().first();
        QCOMPARE(c->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(c->nameText(), QStringLiteral("<b>x</b>"));
        QVERIFY(shownHint(c->panel()).startsWith(QStringLiteral("DNS: <b>x</b>\n")));
    }

    void typeAndAdd()
    {
        TraceFixture f;
        chain(f.net);
        // a machine with the first router's address, written without padding
        const int existing = f.add(500, 300);
        f.project.node(existing)->addressLabel = R1;
        // Clears the flag so the later checks see only what adding a hop changes.
        f.project.setModified(false);
        f.trace(Target);
        QVERIFY(f.waitForEnd());
        HopCard *card = f.panel->cards()[1];

        // a click on the card picks its type; no choice changes nothing
        f.nextType = 0;
        // The chooser receives the global point of the click; returning 0 leaves the card at its
        // default type 1.
        QTest::mouseClick(card->nameLabel(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.pickerPoints.size(), 1);
        QCOMPARE(f.pickerPoints[0], card->nameLabel()->mapToGlobal(QPoint(5, 5)));
        QCOMPARE(card->nodeType(), 1);
        f.nextType = 7;
        QTest::mouseClick(card->panel(), Qt::LeftButton, {}, QPoint(3, 30));
        QCOMPARE(card->nodeType(), 7);
        // The card's icon becomes the 24-pixel picture of the chosen type.
        QCOMPARE(card->icon()->pixmap().toImage(), MapPictures::icon(7, 24).toImage());
        QVERIFY(!f.project.isModified());

        const int before = f.project.icos.liveCount();
        QTest::mouseClick(card->addButton(), Qt::LeftButton);
        QCOMPARE(f.project.icos.liveCount(), before + 1);
        // The added hop is appended as the last node.
        const Tico *n = f.project.node(f.project.icos.size() - 1);
        QCOMPARE(n->nodeType, 7);
        // The node stores the padded address, the resolved name as both its name and DNS, and the
        // answering state.
        QCOMPARE(n->addressLabel, QStringLiteral("010.213.021.001"));
        QCOMPARE(n->nameLabel, QStringLiteral("r2.test"));
        QCOMPARE(n->dnsName, QStringLiteral("r2.test"));
        QCOMPARE(n->analysisState, int(StateAnswering));
        QVERIFY(f.project.isModified());

        // twice: nothing more; the first router is on the map already (same address, unpadded)
        QTest::mouseClick(card->addButton(), Qt::LeftButton);
        QTest::mouseClick(f.panel->cards()[0]->addButton(), Qt::LeftButton);
        QCOMPARE(f.project.icos.liveCount(), before + 1);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // All the hops of the longest route in one batch: one overview picture, one modified mark.
    void addAllInOneBatch()
    {
        TraceFixture f;
        f.net.answering = {Target};
        for (int i = 1; i <= 125; ++i)
            f.net.routers.append({QStringLiteral("10.213.%1.%2").arg(30 + i / 200).arg(i % 200 + 1), IcmpEchoKind::TtlExceeded});
        QFrame list;
        list.show();
        // Gives the panel the list frame so the test can see it hidden during the batch.
        f.panel->setListArea(&list);
        f.trace(Target);
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.panel->cards().size(), 126);
        QVERIFY(f.panel->cards().last()->isDestination());
        QCOMPARE(f.net.ttls().last(), 126);
        // one hop on the map already
        const int existing = f.add(500, 300);
        f.project.node(existing)->addressLabel = QStringLiteral("010.213.030.010");
        f.project.setModified(false);
        QCoreApplication::processEvents();

        QSignalSpy modified(&f.project, &Project::modifiedChanged);
        QSignalSpy created(&f.project, &Project::nodeCreated);
        bool hiddenDuringAdd = false;
        // Records whether the map and the list were hidden, with a wait cursor set, at the moment
        // a node was created.
        connect(&f.project, &Project::nodeCreated, this, [&] {
            hiddenDuringAdd = !f.map->isVisible() && !list.isVisible() && QApplication::overrideCursor()
                && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        const int rebuilds = f.map->overview()->rebuildCount();
        const int firstNew = f.project.icos.size();
        QTest::mouseClick(f.panel->addAllButton(), Qt::LeftButton);
        // Two rounds let work the batch posted run before the checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(created.size(), 125);
        QVERIFY(hiddenDuringAdd);
        // One overview rebuild and one modified signal for the whole batch, not one per node.
        QCOMPARE(f.map->overview()->rebuildCount(), rebuilds + 1);
        QCOMPARE(modified.size(), 1);
        QVERIFY(f.project.isModified());
        QVERIFY(f.map->isVisible());
        QVERIFY(list.isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // appended in hop order
        for (int i = 0; i < 125; ++i)
            QCOMPARE(created[i].at(0).toInt(), firstNew + i);
        // The last new node is the target, stored in its padded form.
        QCOMPARE(f.project.node(firstNew + 124)->addressLabel, QStringLiteral("010.213.023.010"));

        // again: every hop is on the map
        QTest::mouseClick(f.panel->addAllButton(), Qt::LeftButton);
        // The second add-all finds every hop on the map already and creates nothing.
        QCOMPARE(created.size(), 125);
        // Detaches the local frame before it goes out of scope.
        f.panel->setListArea(nullptr);
    }

    // The panel goes (the program closes) while a request waits for its reply: the
    // worker ends alone and its results touch nothing (run under ASan too).
    void panelClosedDuringARun()
    {
        TraceFixture f;
        chain(f.net);
        QSemaphore inSecond, release;
        // Blocks request 2, so hop 1's card exists while the worker waits.
        f.net.onRequest = [&](int index) {
            if (index == 2) {
                inSecond.release();
                release.acquire();
            }
        };
        f.trace(Target);
        QVERIFY(inSecond.tryAcquire(1, 5000));
        QTRY_COMPARE(f.panel->cards().size(), 1);
        // A QPointer is used so a deleted thread would show as null.
        QPointer<QThread> worker = f.panel->trace().worker();
        QVERIFY(worker);
        const int live = f.project.icos.liveCount();
        // Destroys the panel while the worker is still blocked inside a request.
        f.panel.reset();
        release.release();
        QVERIFY(worker->wait(5000));
        QCoreApplication::processEvents();
        // The blocked TTL 2 request completes, but no TTL 3 request follows.
        QCOMPARE(f.net.ttls(), (QList<int>{0, 1, 2}));   // it stopped after the request under way
        // The late results add no node to the project.
        QCOMPARE(f.project.icos.liveCount(), live);
    }

    void hideButton()
    {
        TraceFixture f;
        QCOMPARE(f.panel->hideButton()->text(), QStringLiteral("X"));
        QCOMPARE(f.panel->hideButton()->toolTip(), QStringLiteral("Hide"));
        QTest::mouseClick(f.panel->hideButton(), Qt::LeftButton);
        // The X button hides the panel.
        QVERIFY(!f.panel->isVisible());
    }
};

QTEST_MAIN(TestTraceWindow)
#include "tst_tracewindow.moc"
