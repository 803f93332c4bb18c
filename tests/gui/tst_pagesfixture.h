#pragma once

// The fixture of the properties pages' tests: a project holding the local machine
// and one more, the pages built on that machine, the engine the window would wire
// them to, and the questions and opened files answered by a script.
#include "dialogs/connectionpage.h"
#include "dialogs/logpage.h"
#include "dialogs/prompts.h"
#include "engine/analysisengine.h"
#include "model/address.h"
#include "model/project.h"

#include <QImage>
#include <QTest>
#include <QUrl>

#include <deque>
#include <memory>

// Answers the questions from a script (OK when it runs out) and keeps what was asked.
class PagePrompts : public Prompts
{
public:
    struct Asked {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    QMessageBox::StandardButton ask(QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        asked.push_back({icon, title, text, buttons});
        if (answers.empty())
            return QMessageBox::Ok;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QList<Asked> asked;
    std::deque<QMessageBox::StandardButton> answers;
};

inline IcmpEchoResult noPagePing(const PingJob &)
{
    return IcmpEchoResult{};
}

struct PagesFixture {
    Project project;
    PagePrompts prompts;
    AnalysisEngine engine{project};
    int id = -1;
    std::unique_ptr<ConnectionPage> connection;
    std::unique_ptr<LogPage> log;
    UrlOpener savedOpener;
    QList<QUrl> opened;
    bool openerAnswer = true;
    qint64 firstTime = QDateTime(QDate(2026, 5, 1), QTime(9, 30, 0)).toMSecsSinceEpoch();

    PagesFixture()
    {
        Prompts::setInstance(&prompts);
        savedOpener = urlOpener();
        urlOpener() = [this](const QUrl &url) {
            opened << url;
            return openerAnswer;
        };
        engine.setPingFunction(&noPagePing);
        project.createNode(40, 200);   // the local machine
        id = project.createNode(300, 200);
        Tico &n = *project.node(id);
        n.nameLabel = QStringLiteral("SERVER");
        n.addressLabel = paddedFromIPv4((10u << 24) | (213u << 16) | 2u);
        n.analysisState = StateAnswering;
        project.setModified(false);
        connection = std::make_unique<ConnectionPage>(project, id);
        log = std::make_unique<LogPage>(project, id);
        // the window's wiring: refresh after the record is stored, one reset for both pages
        QObject::connect(&engine, &AnalysisEngine::pingProcessed, connection.get(), [this](int node) {
            if (node == id) {
                connection->refreshStatistics();
                log->refresh();
            }
        });
        QObject::connect(connection.get(), &ConnectionPage::resetConfirmed, &engine,
                         [this] { engine.resetNodeStatistics(id); });
        QObject::connect(log.get(), &LogPage::resetConfirmed, &engine, [this] { engine.resetNodeStatistics(id); });
        QObject::connect(&engine, &AnalysisEngine::nodeStatisticsReset, connection.get(), [this](int node) {
            if (node == id) {
                connection->showReset();
                log->showReset();
            }
        });
    }
    ~PagesFixture()
    {
        urlOpener() = savedOpener;
        Prompts::setInstance(nullptr);
    }

    Tico &node() const { return *project.node(id); }

    // Records stored as the analysis stores them, one a minute from firstTime.
    void store(const QList<int> &values)
    {
        Tico &n = node();
        for (int v : values) {
            n.storeRecord(v, firstTime + qint64(n.recordCount()) * 60000);
            n.maxResponse = qMax(n.maxResponse, v);
            n.minResponse = qMin(n.minResponse, v);
        }
    }
    void storeMany(int count, int value)
    {
        Tico &n = node();
        n.maxRecords = qMax(n.maxRecords, n.recordCount() + count);
        for (int i = 0; i < count; ++i)
            n.storeRecord(value, firstTime + qint64(n.recordCount()) * 60000);
    }

    // One answer (or a time-out when ms < 0) handed to the engine as a ping worker hands it.
    void answer(int ms)
    {
        const Tico &n = node();
        PingOutcome o;
        o.job.node = id;
        o.job.serial = n.serial;
        o.job.runGeneration = engine.runGeneration();
        o.job.address = n.addressLabel;
        o.job.timeout = n.timeout;
        o.job.sequence = quint16(id + 1);
        o.result.kind = ms >= 0 ? IcmpEchoKind::EchoReply : IcmpEchoKind::TimedOut;
        o.result.roundTripMs = qMax(0, ms);
        if (ms >= 0) {
            o.result.fromAddress = unpadAddress(n.addressLabel);
            o.result.bytesReceived = 40;
            o.result.ttl = 64;
        }
        engine.processOutcome(o);
    }

    void showBoth()
    {
        connection->showNode();
        log->showNode();
    }
};
