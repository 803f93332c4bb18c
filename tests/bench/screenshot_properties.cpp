// The README's pictures of a machine's properties window: the file server of the
// office map on the pages "Machine properties", "Modify properties", "Individual
// errors control", "Other data" and "Tree view" (after "Refresh").
//   screenshot_properties DIR     writes DIR/properties-<page>.png
// Nothing is sent on the network.
#include "officeproject.h"

#include "dialogs/errorspage.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/treepage.h"
#include "engine/analysisengine.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");

    Project project;
    project.createNode(40, 200);
    project.beginLoading();
    QList<int> ids;
    for (const OfficeProject::Machine &m : OfficeProject::Machines) {
        const int id = m.type == 0 ? 0 : project.createNode(m.x, m.y);
        Tico &n = *project.node(id);
        n.nodeType = m.type;
        n.machineName = QString::fromLatin1(m.name);
        n.nameLabel = n.machineName;
        n.dnsName = m.host ? n.nameLabel.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".lan")
                           : QString();
        n.addressLabel = m.host ? OfficeProject::address(m.host) : NoAddressText;
        n.analysisState = m.state;
        n.x = m.x;
        n.y = m.y;
        n.iconSize = m.size;
        if (m.host) {
            n.macAddress = QStringLiteral("00-1B-21-3A-%1-%2")
                               .arg(m.host / 16, 2, 16, QLatin1Char('0'))
                               .arg(m.host % 16, 2, 16, QLatin1Char('0'))
                               .toUpper();
            n.manufacturer = QStringLiteral("Intel Corporate");
        }
        ids << id;
    }
    project.endLoading();
    for (int i = 0; i < int(std::size(OfficeProject::Machines)); ++i)
        if (OfficeProject::Machines[i].parent >= 0)
            project.attachChild(ids.at(OfficeProject::Machines[i].parent), ids.at(i));

    // the file server, with what an administrator would have written down
    const int server = ids.at(4);
    project.attachChild(server, ids.at(5));   // the backup NAS hangs from it
    Tico &s = *project.node(server);
    s.showMachineName = true;
    s.description = QStringLiteral("Main file server of the second floor.\r\nShares: /projects, /home, /scans.\r\n"
                                   "Nightly backup to the NAS at 02:00.");
    s.otherData = {QStringLiteral("Dell"), QStringLiteral("PowerEdge R450"), QStringLiteral("CN7-2F9-1184"),
                   QStringLiteral("IT-SRV-004"), QStringLiteral("Server room, rack 2, unit 14"), QStringLiteral("ext. 214"),
                   QStringLiteral("+34 600 123 456"), QStringLiteral("14/03/2023 10:00:00"),
                   QStringLiteral("14/03/2028 00:00:00"), QStringLiteral("Dell ProSupport 24x7"),
                   QStringLiteral("M. Ortega"), QStringLiteral("ext. 201")};
    s.alarmMatrix[1][AlarmEnabled] = 1;
    s.alarmMatrix[1][AlarmWindow] = 1;
    s.alarmMatrix[1][AlarmMail] = 1;
    s.alarmMatrix[4][AlarmEnabled] = 1;
    s.alarmMatrix[4][AlarmSound] = 1;
    s.conditionLimits[4] = 800;
    project.setModified(false);

    AnalysisEngine engine(project);
    TPropiedades *w = TPropiedades::openFor(project, engine, server, 0, false, nullptr);
    if (!w || !QTest::qWaitForWindowExposed(w))
        return 1;
    const struct {
        int page;
        const char *name;
    } shots[] = {{TPropiedades::MachinePageIndex, "machine"},
                 {TPropiedades::ModifyPageIndex, "modify"},
                 {TPropiedades::ErrorsPageIndex, "errors"},
                 {TPropiedades::OtherDataPageIndex, "other"},
                 {TPropiedades::TreePageIndex, "tree"}};
    int failures = 0;
    for (const auto &shot : shots) {
        w->setCurrentPage(shot.page);
        if (shot.page == TPropiedades::TreePageIndex)
            w->treePage()->refreshButton()->click();
        QCoreApplication::processEvents();
        const QString path = dir + QStringLiteral("/properties-") + QString::fromLatin1(shot.name) + QStringLiteral(".png");
        if (!w->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    delete w;
    return failures;
}
