#include "tst_mapfixture.h"

#include "map/backgroundoptions.h"
#include "map/digitbox.h"
#include "map/mapscene.h"
#include "map/nodeitem.h"
#include "map/overview.h"
#include "model/topology.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

// The background options window: sizes, the plan picture, Apply and Cancel.
class TstMapBackground : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewSize_data();
    void previewSize();
    void widthBelowMinimumStopsApply();
    void fitWithoutImage();
    void keepOrStretchPicture();
    void unreadableFileLeavesProject();
    void relocationOnShrink();
    void cancelRestores();
    void projectOpensWithItsBackground();
    void openedThenNewProjectShowTheirMachines();
    void applyLeavesTheOverviewBuilt();

private:
    QString writePlan(const QString &name, QSize size, const char *format);
    QTemporaryDir m_dir;
};

void TstMapBackground::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TstMapBackground::writePlan(const QString &name, QSize size, const char *format)
{
    QImage plan(size, QImage::Format_RGB32);
    plan.fill(QColor(200, 0, 0));
    const QString path = m_dir.filePath(name);
    if (!plan.save(path, format))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void TstMapBackground::previewSize_data()
{
    QTest::addColumn<QSize>("work");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("2000 x 1500") << QSize(2000, 1500) << QSize(140, 105);
    QTest::newRow("1000 x 2000") << QSize(1000, 2000) << QSize(52, 105);
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(140, 105);
    QTest::newRow("9999 x 600") << QSize(9999, 600) << QSize(140, 8);
}

void TstMapBackground::previewSize()
{
    QFETCH(QSize, work);
    QFETCH(QSize, preview);
    QCOMPARE(BackgroundOptions::previewSizeFor(work.width(), work.height()), preview);
}

void TstMapBackground::widthBelowMinimumStopsApply()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    w->widthBox()->lineEdit()->clear();
    QTest::keyClicks(w->widthBox()->lineEdit(), QStringLiteral("799"));
    const QString minimum = QStringLiteral("Error:\nminimum width value: 800 pixels.\nInsert a higher value.");
    QCOMPARE(w->statusText(), minimum);
    f.project.setModified(false);
    QVERIFY(!w->apply());
    QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Error: Cannot continue:\n") + minimum});
    QCOMPARE(f.map->scene()->mapSize(), QSize(2000, 1500));
    QCOMPARE(f.project.settings.backgroundWidth, 2000);
    QVERIFY(!f.project.isModified());
    // emptying the width comes first in the order of checks
    w->widthBox()->lineEdit()->clear();
    QCOMPARE(w->statusText(), QStringLiteral("Insert a valid numerical value for the width."));
    // the arrows step within the limits and do not wrap
    w->heightBox()->setText(QStringLiteral("601"));
    w->heightBox()->stepBy(-5);
    QCOMPARE(w->heightBox()->text(), QStringLiteral("600"));
}

void TstMapBackground::fitWithoutImage()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    w->fitButton()->click();
    QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("You must oad a background image first.")});
    QVERIFY(w->personalizedButton()->isChecked());
    QCOMPARE(w->widthBox()->text(), QStringLiteral("2000"));
    QCOMPARE(w->heightBox()->text(), QStringLiteral("1500"));
}

void TstMapBackground::keepOrStretchPicture()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    f.prompts.nextFile = writePlan(QStringLiteral("plan.jpg"), QSize(1024, 768), "JPG");
    w->showing();
    QVERIFY(w->browse());
    QCOMPARE(f.prompts.fileTitles, QStringList{QStringLiteral("Abrir un plano...")});
    QCOMPARE(f.project.settings.backgroundImageFile, f.prompts.nextFile);
    QCOMPARE(w->imageSizeText(), QStringLiteral("Image: height 768, width 1024 (pixels)."));
    // mode 1: the picture in the top left corner on white
    QImage work = w->workPicture();
    QCOMPARE(work.size(), QSize(2000, 1500));
    QVERIFY(work.pixelColor(500, 500).red() > 150 && work.pixelColor(500, 500).green() < 60);
    QCOMPARE(work.pixelColor(1500, 1000), QColor(Qt::white));
    // mode 2: stretched over the whole map
    w->stretchButton()->click();
    QCOMPARE(f.project.settings.backgroundImageMode, QStringLiteral("2"));
    work = w->workPicture();
    QVERIFY(work.pixelColor(1500, 1000).red() > 150 && work.pixelColor(1500, 1000).green() < 60);
    QCOMPARE(w->previewSize(), QSize(140, 105));
    // Apply with silver links asks the colour question; Cancel keeps the colour
    f.prompts.answers = {false};
    QVERIFY(w->apply());
    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(f.prompts.questions.first().startsWith(QStringLiteral("Connections color: ")));
    QCOMPARE(f.project.settings.linkColor, BgrColor(0xC0C0C0));
    const QColor shown = f.map->scene()->renderMap(QRect(1500, 1000, 1, 1)).pixelColor(0, 0);
    QVERIFY2(shown.red() > 150 && shown.green() < 60, qPrintable(shown.name()));
    QCOMPARE(f.map->overview()->imageSize(), QSize(140, 105));
    // with black links no question is asked
    f.project.settings.linkColor = 0;
    QVERIFY(w->apply());
    QCOMPARE(f.prompts.questions.size(), 1);
}

void TstMapBackground::unreadableFileLeavesProject()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    const QString bad = m_dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    f.prompts.nextFile = bad;
    w->showing();
    QVERIFY(!w->browse());
    QVERIFY(f.project.settings.backgroundImageFile.isEmpty());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(!w->hasImage());
    QCOMPARE(w->imageNameText(), QStringLiteral("No background image selected."));
}

void TstMapBackground::relocationOnShrink()
{
    MapFixture f;
    const int far = f.add(1900, 1400);
    const int near = f.add(100, 100);
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    w->widthBox()->setText(QStringLiteral("1000"));
    w->heightBox()->setText(QStringLiteral("800"));
    QVERIFY(w->statusText().isEmpty());
    f.prompts.answers = {true};
    QVERIFY(w->apply());
    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(f.prompts.questions.first().startsWith(QStringLiteral("Machines relocation: ")));
    QCOMPARE(f.map->scene()->mapSize(), QSize(1000, 800));
    QCOMPARE(QPoint(f.project.node(far)->x, f.project.node(far)->y), QPoint(1000 - 76, 800 - 62));
    QCOMPARE(QPoint(f.project.node(near)->x, f.project.node(near)->y), QPoint(100, 100));
    QVERIFY(f.project.isModified());
}

void TstMapBackground::cancelRestores()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    w->widthBox()->setText(QStringLiteral("3000"));
    w->stretchButton()->setChecked(true);
    w->cancel();
    QCOMPARE(w->widthBox()->text(), QStringLiteral("2000"));
    QVERIFY(w->maintainButton()->isChecked());
    QCOMPARE(f.map->scene()->mapSize(), QSize(2000, 1500));
}

void TstMapBackground::projectOpensWithItsBackground()
{
    MapFixture f;
    f.project.settings.backgroundImageFile = writePlan(QStringLiteral("floor.bmp"), QSize(1600, 1200), "BMP");
    f.project.settings.backgroundImageMode = QStringLiteral("3");
    f.project.settings.backgroundWidth = 1600;
    f.project.settings.backgroundHeight = 1200;
    f.project.setModified(false);
    f.map->projectOpened();
    QCOMPARE(f.map->scene()->mapSize(), QSize(1600, 1200));
    QVERIFY(!f.map->scene()->backgroundPicture().isNull());
    QVERIFY(f.prompts.questions.isEmpty());
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(!f.project.isModified());
    const QColor shown = f.map->scene()->renderMap(QRect(800, 600, 1, 1)).pixelColor(0, 0);
    QVERIFY2(shown.red() > 150 && shown.green() < 60, qPrintable(shown.name()));
    QVERIFY(f.map->backgroundOptions()->fitButton()->isChecked());
}

// An opened project shows its own machines, links and size; New leaves the local machine alone on a fresh map.
void TstMapBackground::openedThenNewProjectShowTheirMachines()
{
    MapFixture f;
    const int old = f.add(900, 900);
    QVERIFY(Topology(f.project).linkNodes(0, old));

    Project loaded;
    loaded.createNode(40, 200);
    const int a = loaded.createNode(0, 0);
    const int b = loaded.createNode(0, 0);
    loaded.moveNode(a, 300, 200);
    loaded.moveNode(b, 700, 500);
    QVERIFY(Topology(loaded).linkNodes(a, b));
    QVERIFY(Topology(loaded).linkNodes(0, a));
    loaded.settings.backgroundWidth = 1200;
    loaded.settings.backgroundHeight = 900;
    f.project.adopt(loaded);
    QCoreApplication::processEvents();

    MapScene *scene = f.map->scene();
    QCOMPARE(scene->mapSize(), QSize(1200, 900));
    QCOMPARE(scene->linkItemCount(), 2);
    QVERIFY(scene->linkItem(a, b));
    QVERIFY(scene->linkItem(0, a));
    QCOMPARE(scene->nodeItem(a)->pos(), QPointF(300, 200));
    QCOMPARE(scene->nodeItem(b)->pos(), QPointF(700, 500));
    QCOMPARE(f.view()->scrollX(), 0);

    QVERIFY(f.project.newProject());
    f.map->projectOpened();
    QCoreApplication::processEvents();
    QCOMPARE(scene->linkItemCount(), 0);
    QVERIFY(!scene->nodeItem(a));
    QVERIFY(!scene->nodeItem(b));
    QCOMPARE(scene->nodeItem(0)->pos(), QPointF(30, 100));
    QCOMPARE(scene->mapSize(), QSize(f.project.settings.backgroundWidth, f.project.settings.backgroundHeight));
    QCOMPARE(scene->items().size(), 2);   // the local machine and the hidden band
}

// Apply leaves the overview showing the new background at the preview's size, with no rebuild left waiting.
void TstMapBackground::applyLeavesTheOverviewBuilt()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    Overview *o = f.map->overview();
    f.prompts.nextFile = writePlan(QStringLiteral("wide.bmp"), QSize(1600, 800), "BMP");
    w->showing();
    QVERIFY(w->browse());
    w->fitButton()->click();
    f.prompts.answers = {true};
    QVERIFY(w->apply());
    QCOMPARE(o->imageSize(), QSize(140, 70));
    QCOMPARE(o->picture().size(), QSize(140, 70));
    const QColor shown = o->picture().pixelColor(120, 60);
    QVERIFY2(shown.red() > 150 && shown.green() < 60, qPrintable(shown.name()));
    const qint64 built = o->picture().cacheKey();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(o->picture().cacheKey(), built);
}

QTEST_MAIN(TstMapBackground)
#include "tst_mapbackground.moc"
