/*
 * Sets up one offscreen list for a test, with everything it is wired to. The constructor builds a
 * project holding the local machine as node 0, a map widget that uses the scripted prompts, an
 * engine whose ping function never sends anything, and the list connected to the map's editor, the
 * map's machine menu and the engine. Tests then add machines with add(), run the queued relayout
 * with settle(), and feed results by hand through answer() and timeOut(), which hand the engine an
 * outcome directly. The mouse helpers send events to the list's viewport at the centre of an
 * element's rectangle, and grab() renders the viewport for pixel checks.
 */
#pragma once

// What the list's tests share: a project with its map (the editor, the machine
// menu and the prompts the list uses), an engine fed outcomes by hand (nothing is
// ever sent) and the list, shown offscreen.

#include "engine/analysisengine.h"
#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mapprompts.h"
#include "map/mapwidget.h"
#include "model/project.h"
#include "views/listheader.h"
#include "views/listmodel.h"
#include "views/listview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <deque>
#include <memory>

// Answers the questions from a script (OK when it runs out) and keeps what was asked.
class ListPrompts : public MapPrompts
{
public:
    // Messages are only recorded and never block.
    void message(QWidget *, const QString &text, const QString & = QString()) override { messages << text; }
    // Every question is recorded, title and text apart. Answers are taken from the front of the
    // script in order, and an empty script means OK. For example, with answers {false, true} the
    // first question is cancelled, the second accepted, and any after them accepted too.
    bool question(QWidget *, const QString &title, const QString &text) override
    {
        titles << title;
        questions << text;
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QString openImageFile(QWidget *, const QString &, const QString &) override { return {}; }
    QStringList messages, titles, questions;
    std::deque<bool> answers;
};

// The engine is given this function, so no echo request ever goes out. All results come from
// outcome().
inline IcmpEchoResult noListPing(const PingJob &)
{
    return IcmpEchoResult{};
}

struct ListFixture {
    Project project;
    ListPrompts prompts;
    std::unique_ptr<MapWidget> map;
    std::unique_ptr<AnalysisEngine> engine;
    std::unique_ptr<ListView> list;

    ListFixture()
    {
        project.createNode(40, 200);   // the local machine
        project.node(0)->nameLabel = QStringLiteral("LOCALHOST");
        // Creating the local machine marks the project modified. Clearing it here lets each test
        // check that its actions leave the project unmodified.
        project.setModified(false);
        map = std::make_unique<MapWidget>(project, &prompts);
        engine = std::make_unique<AnalysisEngine>(project);
        engine->setPingFunction(&noListPing);
        list = std::make_unique<ListView>(project);
        list->setEditor(map->editor());
        list->setNodeMenu(map->commands()->nodeMenu());
        list->setEngine(engine.get());
        list->resize(1500, 500);
        list->show();
        // A window that is not exposed only gives a warning. The test goes on, and its own checks
        // fail if the list was not drawn.
        if (!QTest::qWaitForWindowExposed(list.get()))
            qWarning("the list was not exposed");
    }

    ListModel *model() const { return list->listModel(); }
    QWidget *viewport() const { return list->viewport(); }

    // A machine made as the palette makes one; a valid address puts it in state 1.
    int add(const QString &name, const QString &address = QString(), int type = 1)
    {
        // The machine is made through the editor, at (30, 30), as the palette would make it.
        const int id = map->editor()->createTypedNode(type, 30, 30);
        Tico *n = project.node(id);
        n->nameLabel = name;
        n->machineName = name;
        if (!address.isEmpty()) {
            n->addressLabel = address;
            n->analysisState = StateAnswering;
        }
        // The list's model picks up the new label and state only through this signal.
        emit project.nodeChanged(id);
        return id;
    }
    // Runs the relayout the structural changes queued (one event-loop turn).
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    void outcome(int id, IcmpEchoKind kind, int ms)
    {
        const Tico *n = project.node(id);
        // The job is filled with the node's current serial and address and the engine's current
        // run generation, the values a job sent for this node in the running pass would carry.
        PingOutcome o;
        o.job.node = id;
        o.job.serial = n->serial;
        o.job.runGeneration = engine->runGeneration();
        o.job.address = n->addressLabel;
        o.job.timeout = n->timeout;
        o.job.sequence = quint16(id + 1);
        o.result.kind = kind;
        o.result.roundTripMs = ms;
        // Only a reply gets a source address, a byte count and a TTL. A timeout keeps the result's
        // defaults apart from its kind and time.
        if (kind == IcmpEchoKind::EchoReply) {
            o.result.fromAddress = unpadAddress(n->addressLabel);
            o.result.bytesReceived = 40;
            o.result.ttl = 64;
        }
        engine->processOutcome(o);
    }
    void answer(int id, int ms) { outcome(id, IcmpEchoKind::EchoReply, ms); }
    void timeOut(int id) { outcome(id, IcmpEchoKind::TimedOut, 0); }

    // The texts of a column, in display order.
    QStringList column(int column) const
    {
        QStringList out;
        for (int row = 0; row < model()->rowCount(); ++row)
            out << model()->data(model()->index(row, column)).toString();
        return out;
    }
    QList<int> order() const { return model()->displayOrder(); }

    QPoint centre(int id, ListLayout::Element e) const { return list->elementRect(id, e).center(); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A release reports no button still held, while a press or double click reports its own
        // button held, as a real mouse event does.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, viewport()->mapToGlobal(at), button, held, mods);
        // Events go to the viewport, which is where the list receives its mouse input.
        QApplication::sendEvent(viewport(), &e);
    }
    void press(int id, ListLayout::Element e, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        mouse(QEvent::MouseButtonPress, centre(id, e), b, m);
    }
    void release(int id, ListLayout::Element e, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        mouse(QEvent::MouseButtonRelease, centre(id, e), b, m);
    }
    void click(int id, ListLayout::Element e, Qt::KeyboardModifiers m = {})
    {
        const QPoint at = centre(id, e);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, m);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, m);
    }

    // What the list shows now.
    QImage grab() const { return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage grabElement(int id, ListLayout::Element e) const { return grab().copy(list->elementRect(id, e)); }
};
