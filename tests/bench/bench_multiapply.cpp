// The multiple-machine properties window over N listed machines (5,000 by default).
//   bench_multiapply N PRY     Apply with every page switched on (new type, description,
//                              time-out, port, alarm configuration, limits, one other-data
//                              box, records), from the press to the painted frame of the map,
//                              its overview and the window; the frames per second of a drag
//                              of a scale marker (each move: every machine's threshold and
//                              the scale's repaint); the peak memory. Before the Apply runs,
//                              the project is written to PRY for the awk pass beside it, and
//                              after the first Apply to PRY.applied, which the awk output
//                              must equal.
// Offscreen; nothing is sent on the network.
#include "dialogs/connectionpage.h"
#include "dialogs/errorspage.h"
#include "dialogs/logpage.h"
#include "dialogs/modifypage.h"
#include "dialogs/otherdatapage.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/textboxes.h"
#include "dialogs/thresholdscale.h"
#include "engine/analysisengine.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/overview.h"
#include "model/projectfile.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void mouse(QWidget *panel, QEvent::Type type, int x, int y)
{
    const QPointF at(x, y);
    QMouseEvent e(type, at, panel->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &e);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const QString pry = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("multiapply.pry");

    Project project;
    project.createNode(40, 200);
    project.beginLoading();
    for (int i = 0; i < count; ++i) {
        const int id = project.createNode(20 + (i % 100) * 30, 20 + (i / 100) * 30);
        Tico &n = *project.node(id);
        n.nodeType = 1 + i % 12;
        n.addressLabel = QStringLiteral("010.%1.%2.%3")
                             .arg(i / 62500 + 1, 3, 10, QLatin1Char('0'))
                             .arg(i / 250 % 250 + 1, 3, 10, QLatin1Char('0'))
                             .arg(i % 250 + 1, 3, 10, QLatin1Char('0'));
        n.dnsName = QStringLiteral("host%1.lan").arg(i);
        n.nameLabel = n.smallLabel = n.dnsName;
        n.analysisState = StateAnswering;
        n.timeout = 1000 + (i % 10) * 500;
        n.yellowThreshold = 200;
        n.orangeThreshold = 800;
        n.description = QStringLiteral("Machine %1 of the bench.").arg(i);
        n.otherData[0] = QStringLiteral("Maker %1").arg(i % 7);
    }
    project.endLoading();
    project.settings.analysisMode = 1;
    for (int i = 1; i <= count; ++i)
        project.selectNode(i);
    project.setModified(false);
    {
        ProjectWriter writer;
        if (!writer.writeFile(project, pry)) {
            std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
            return 1;
        }
    }

    AnalysisEngine engine(project);
    MapScene scene(project);
    MapView view(&scene);
    view.resize(1000, 700);
    Overview overview(&scene, &view);
    overview.setImageSize(QSize(200, 130));
    view.show();
    overview.show();
    const long before = statusKiB("VmRSS:");

    QElapsedTimer open;
    open.start();
    TPropiedades *w = TPropiedades::openMultiple(project, engine, nullptr);
    if (!w)
        return 1;
    QObject::connect(w, &TPropiedades::applied, &scene, &MapScene::overviewChanged);
    QCoreApplication::processEvents();
    const double openMs = open.nsecsElapsed() / 1e6;

    // every page: the values an administrator would set for the whole floor
    w->modifyPage()->typeList()->setCurrentIndex(1);
    w->modifyPage()->descriptionBox()->setPlainText(QStringLiteral("Second floor, rack B"));
    w->connectionPage()->timeoutBox()->setText(QStringLiteral("3000"));
    w->connectionPage()->pingPortBox()->setText(QStringLiteral("7"));
    AlarmConfig &config = w->errorsPage()->working();
    config.matrix[2][AlarmEnabled] = 1;
    config.matrix[2][AlarmWindow] = 1;
    config.matrix[2][AlarmMail] = 1;
    config.mailList[2] = QStringLiteral("ops@example.com");
    w->errorsPage()->limitBox(2)->setText(QStringLiteral("4"));
    w->otherDataPage()->textBox(4)->setText(QStringLiteral("Building 2"));
    w->logPage()->maxRecordsBox()->setText(QStringLiteral("1500"));

    std::vector<double> applyMs;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        w->applyButton()->click();
        // the painted frame: the map's items, the overview picture and the window
        overview.rebuildOverview();
        view.viewport()->repaint();
        overview.repaint();
        w->repaint();
        applyMs.push_back(t.nsecsElapsed() / 1e6);
        if (run == 0) {
            ProjectWriter writer;
            project.settings.projectModified = false;
            if (!writer.writeFile(project, pry + QStringLiteral(".applied")))
                return 1;
        }
    }

    // a drag of the lower marker, one row per move, up and down
    w->setCurrentPage(TPropiedades::ConnectionPageIndex);
    QCoreApplication::processEvents();
    ThresholdScale *scale = w->connectionPage()->scale();
    QWidget *panel = scale->panel();
    const int x = ThresholdScale::MarkerLeft + 4;
    int y = scale->lowerTop() + 4;
    mouse(panel, QEvent::MouseButtonPress, x, y);
    std::vector<double> moveMs;
    QElapsedTimer drag;
    drag.start();
    for (int i = 0; i < 200; ++i) {
        y += (i / 50) % 2 == 0 ? -1 : 1;
        QElapsedTimer t;
        t.start();
        mouse(panel, QEvent::MouseMove, x, y);
        panel->repaint();
        moveMs.push_back(t.nsecsElapsed() / 1e6);
    }
    const double dragMs = drag.nsecsElapsed() / 1e6;
    mouse(panel, QEvent::MouseButtonRelease, x, y);

    const long peak = statusKiB("VmHWM:");
    std::printf("%-52s %10d\n", "listed machines", count);
    std::printf("%-52s %10.3f ms\n", "open the window (first frame)", openMs);
    std::printf("%-52s %10.3f ms median of 7 (worst %.3f)\n", "Apply, every page, press to painted frame",
                median(applyMs), *std::max_element(applyMs.begin(), applyMs.end()));
    std::printf("apply-median-ms %.3f\n", median(applyMs));
    std::printf("%-52s %10.3f ms median (worst %.3f)\n", "one drag move: every machine + the scale's frame",
                median(moveMs), *std::max_element(moveMs.begin(), moveMs.end()));
    std::printf("%-52s %10.1f fps\n", "drag frames per second (200 moves)", 200 * 1000.0 / dragMs);
    std::printf("%-52s %10ld KiB (%ld KiB before the window)\n", "peak memory", peak, before);
    delete w;
    return 0;
}
