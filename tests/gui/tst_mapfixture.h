/*
 * Supplies the shared setup for the map GUI tests. MapFixture owns a Project, a ScriptedPrompts
 * and the shown MapWidget built on both. Its helpers place machines and send synthetic mouse
 * events to the view's viewport. ScriptedPrompts stands in for the map's dialogs: it records every
 * text it is shown and returns scripted answers. Members are destroyed in reverse order, so map
 * goes before the project and prompts it uses.
 */
#pragma once

#include "map/mapprompts.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "model/project.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

#include <functional>

// Answers the map's questions from a script and keeps every text it was shown.
class ScriptedPrompts : public MapPrompts
{
public:
    // Only the text is kept. The title is dropped.
    void message(QWidget *, const QString &text, const QString & = QString()) override { messages << text; }
    bool question(QWidget *, const QString &title, const QString &text) override
    {
        // The title and the text are joined with ": ", so tests can match a question such as
        // "Delete connections: ...".
        questions << title + QStringLiteral(": ") + text;
        // The hook runs before the answer is given, while the question is still being asked.
        if (whileAsking)
            whileAsking();
        // Answers are used front first. Once the list is empty, every question is answered yes.
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QString openImageFile(QWidget *, const QString &title, const QString &) override
    {
        fileTitles << title;
        // Every image request returns the same nextFile, which is empty unless a test sets it.
        return nextFile;
    }
    QStringList messages, questions, fileTitles;
    QList<bool> answers;
    QString nextFile;
    std::function<void()> whileAsking;   // what a real box would do meanwhile (take the focus, ...)
};

// A shown map of 2000 x 1500 in a 1200 x 800 window, with the local machine as node 0.
struct MapFixture {
    Project project;
    ScriptedPrompts prompts;
    std::unique_ptr<MapWidget> map;

    MapFixture(QSize window = QSize(1200, 800))
    {
        // Created before the map, as the first node, so the local machine is node 0.
        project.createNode(40, 200);   // the local machine
        // Cleared, so each test starts with an unmodified project.
        project.setModified(false);
        map = std::make_unique<MapWidget>(project, &prompts);
        map->resize(window);
        map->show();
        if (!QTest::qWaitForWindowExposed(map.get()))
            qWarning("the map window was not exposed");
        // Lets pending events run before the test begins.
        QApplication::processEvents();
    }
    MapView *view() const { return map->view(); }
    QWidget *viewport() const { return map->view()->viewport(); }
    // A machine of a type at a map position.
    int add(int x, int y, int size = 4, int type = 1)
    {
        // The node is created at (0, 0) and then moved, so the type is set before the move, with
        // moveNode and setIconSize in that order.
        const int id = project.createNode(0, 0);
        project.node(id)->nodeType = type;
        project.moveNode(id, x, y);
        project.setIconSize(id, size);
        return id;
    }
    // Converts map coordinates to viewport coordinates through the view's current scroll position.
    QPoint viewPoint(int mapX, int mapY) const { return view()->mapFromScene(QPointF(mapX, mapY)); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, at, viewport()->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(viewport(), &e);
    }
    void press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, at, b, b, mods);
    }
    void move(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Every move reports the left button as held, so moves after a press read as a drag.
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, mods);
    }
    void release(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        // The release reports no buttons still held.
        send(QEvent::MouseButtonRelease, at, b, Qt::NoButton, mods);
    }
    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A press and release at the same point, with no move in between.
        press(at, mods);
        release(at, mods);
    }
};
