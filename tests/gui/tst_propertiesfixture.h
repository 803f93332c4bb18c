#pragma once

// What the properties window's tests share: a small project (the local machine,
// a router with a PC and a printer below it, an address-less laptop), an engine
// that never sends anything, prompts answered by a script, and the windows opened
// on it, all closed and deleted before the project goes.

#include "tst_shell_support.h"

#include "dialogs/connectionpage.h"
#include "dialogs/errorspage.h"
#include "dialogs/logpage.h"
#include "dialogs/machinepage.h"
#include "dialogs/modifypage.h"
#include "dialogs/otherdatapage.h"
#include "dialogs/portspage.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/textboxes.h"
#include "dialogs/treepage.h"
#include "model/projectfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

// The box of a page that a reader of the page gives back: found by what the reader
// says, so the test does not depend on how the page builds it.
inline QLineEdit *boxRead(QWidget *page, const std::function<QString()> &read)
{
    const QString probe = QStringLiteral("~");   // short: the box may hold only a few characters
    for (QLineEdit *e : page->findChildren<QLineEdit *>()) {
        const QString old = e->text();
        e->setText(probe);
        const bool hit = read() == probe;
        e->setText(old);
        if (hit)
            return e;
    }
    return nullptr;
}

struct PropertiesFixture {
    enum { Local = 0, Router = 1, Pc = 2, Printer = 3, Laptop = 4 };

    ScriptedPrompts prompts;
    Project project;
    std::unique_ptr<AnalysisEngine> engine;
    std::function<IcmpEchoResult(const PingJob &)> ping = [](const PingJob &) { return IcmpEchoResult{}; };
    int pings = 0;

    PropertiesFixture()
    {
        project.createNode(40, 200);
        project.beginLoading();
        for (int i = 1; i <= 4; ++i)
            project.createNode(100 * i, 60);
        project.endLoading();
        struct Spec {
            int type;
            const char *address, *dns, *name;
            int state;
        };
        const Spec specs[] = {
            {0, "192.168.001.001", "gateway", "", 1},
            {7, "010.000.000.001", "router.lan", "Edge router", 1},
            {1, "010.000.000.005", "pc5.lan", "", 2},
            {6, "010.000.000.009", "printer.lan", "Printer 2F", 3},
            {2, "---.---.---.---", "", "Laptop", 0},
        };
        for (int i = 0; i <= 4; ++i) {
            Tico *n = project.node(i);
            n->nodeType = specs[i].type;
            n->addressLabel = QString::fromLatin1(specs[i].address);
            n->dnsName = QString::fromLatin1(specs[i].dns);
            n->machineName = QString::fromLatin1(specs[i].name);
            n->nameLabel = n->machineName.isEmpty() ? n->dnsName : n->machineName;
            n->analysisState = specs[i].state;
        }
        project.attachChild(Local, Router);
        project.attachChild(Router, Pc);
        project.attachChild(Router, Printer);
        project.setModified(false);
        engine = std::make_unique<AnalysisEngine>(project);
        engine->setPingStartDelay(0);
        engine->setPingFunction([this](const PingJob &job) { return ping(job); });
    }

    ~PropertiesFixture()
    {
        for (int i = 0; i < project.icos.size(); ++i)
            if (Tico *n = project.node(i))
                delete TPropiedades::windowOf(*n);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TPropiedades *open(int node, int page = 0, bool forcePage = false)
    {
        return TPropiedades::openFor(project, *engine, node, page, forcePage, nullptr);
    }

    Tico &node(int id) { return *project.node(id); }

    // The saved form of the project: what Apply may change and a refused Apply may not.
    QByteArray saved()
    {
        QByteArray bytes;
        ProjectWriter writer;
        if (!writer.serialize(project, &bytes))
            qWarning() << writer.errorString();
        return bytes;
    }

    static QLineEdit *timeoutBox(TPropiedades *w)
    {
        return boxRead(w->connectionPage(), [w] { return w->connectionPage()->timeoutText(); });
    }
    static QLineEdit *pingPortBox(TPropiedades *w)
    {
        return boxRead(w->connectionPage(), [w] { return w->connectionPage()->pingPortText(); });
    }
    static QLineEdit *recordsBox(TPropiedades *w)
    {
        return boxRead(w->logPage(), [w] { return w->logPage()->maxRecordsText(); });
    }
};

// Deletes what deleteLater left, so that a closed window is gone when the test looks.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
