/*
 * Qt Test cases for the map's background options window: its size limits and preview size, loading
 * and placing a plan picture, Apply and Cancel, and what happens when a project is opened with a
 * given background. Each test builds its own MapFixture, which holds a project, a map and a
 * prompts object. Tests queue the next chosen file and the answers to questions on the prompts
 * object before the window asks, then compare the messages and questions it recorded. Most tests
 * call showing() first, then edit the boxes, browse or click a mode, then call apply() or
 * cancel(). Others preset the project settings and call projectOpened(). All plan pictures are
 * written into one temporary directory that lasts for the whole run.
 */
#include "tst_mapfixture.h"

#include "map/backgroundoptions.h"
#include "map/mapcommands.h"
#include "map/digitbox.h"
#include "map/mapscene.h"
#include "map/nodeitem.h"
#include "map/overview.h"
#include "model/topology.h"

#include <QAction>
#include <QDir>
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
    void sizeBoxesNeverCut_data();
    void sizeBoxesNeverCut();
    void fitRefusesPictureOutsideLimits_data();
    void fitRefusesPictureOutsideLimits();
    void projectSizeBroughtWithinLimits_data();
    void projectSizeBroughtWithinLimits();
    void fitPictureOutsideLimitsOnOpen_data();
    void fitPictureOutsideLimitsOnOpen();
    void unreadablePictureOnOpen_data();
    void unreadablePictureOnOpen();
    void clearBackgroundMarksModified();

private:
    // Writes a solid colour (200, 0, 0) picture so tests can find it on the map by checking red
    // above 150 and green below 60; if saving fails it only warns and still returns the path, so
    // the browse or open that follows fails instead.
    QString writePlan(const QString &name, QSize size, const char *format);
    // Holds every picture written during the run; QTemporaryDir deletes the directory when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void TstMapBackground::initTestCase()
{
    // Runs before any test; every writePlan call and every hand-written file needs this directory
    // to exist.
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
    // The preview keeps the map's aspect ratio inside 140 x 105 and drops fractions, e.g. 1000 x
    // 2000 gives 105 * 1000 / 2000 = 52.5, so 52 x 105, and 9999 x 600 gives 140 * 600 / 9999 =
    // 8.4, so 140 x 8.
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
    // Clearing first makes the typed "799" replace the default "2000" instead of being added to
    // it.
    w->widthBox()->lineEdit()->clear();
    QTest::keyClicks(w->widthBox()->lineEdit(), QStringLiteral("799"));
    const QString minimum = QStringLiteral("Error:\nminimum width value: 800 pixels.\nInsert a higher value.");
    QCOMPARE(w->statusText(), minimum);
    // Cleared here so the check below shows that a refused Apply does not mark the project
    // modified.
    f.project.setModified(false);
    QVERIFY(!w->apply());
    // The refusal repeats the status text after an "Error: Cannot continue:" prefix, as one
    // message and no question.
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
    // With no picture loaded, Fit shows one message and falls back to Personalized with the boxes
    // unchanged at 2000 x 1500.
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
    // Must be queued before browse(), which takes the file from the prompts object instead of a
    // real dialog.
    f.prompts.nextFile = writePlan(QStringLiteral("plan.jpg"), QSize(1024, 768), "JPG");
    w->showing();
    QVERIFY(w->browse());
    // The file dialog is opened exactly once, with this title.
    QCOMPARE(f.prompts.fileTitles, QStringList{QStringLiteral("Abrir un plano...")});
    QCOMPARE(f.project.settings.backgroundImageFile, f.prompts.nextFile);
    QCOMPARE(w->imageSizeText(), QStringLiteral("Image: height 768, width 1024 (pixels)."));
    // mode 1: the picture in the top left corner on white
    QImage work = w->workPicture();
    QCOMPARE(work.size(), QSize(2000, 1500));
    // In the first mode the 1024 x 768 picture covers only the top left of the 2000 x 1500 map, so
    // (500, 500) is red and (1500, 1000) is white.
    QVERIFY(work.pixelColor(500, 500).red() > 150 && work.pixelColor(500, 500).green() < 60);
    QCOMPARE(work.pixelColor(1500, 1000), QColor(Qt::white));
    // mode 2: stretched over the whole map
    w->stretchButton()->click();
    QCOMPARE(f.project.settings.backgroundImageMode, QStringLiteral("2"));
    work = w->workPicture();
    // Once stretched, the picture reaches (1500, 1000) as well.
    QVERIFY(work.pixelColor(1500, 1000).red() > 150 && work.pixelColor(1500, 1000).green() < 60);
    QCOMPARE(w->previewSize(), QSize(140, 105));
    // Apply with silver links asks the colour question; Cancel keeps the colour
    f.prompts.answers = {false};
    QVERIFY(w->apply());
    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(f.prompts.questions.first().startsWith(QStringLiteral("Connections color: ")));
    QCOMPARE(f.project.settings.linkColor, BgrColor(0xC0C0C0));
    // Renders one pixel of the scene to show that Apply put the stretched picture on the map
    // itself, not only in the window.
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
    // Text bytes under a .jpg name: the name suggests a picture but it cannot be decoded.
    file.write("this is not a picture");
    file.close();
    f.prompts.nextFile = bad;
    w->showing();
    // A failed load leaves the project with no background file and shows exactly one message.
    QVERIFY(!w->browse());
    QVERIFY(f.project.settings.backgroundImageFile.isEmpty());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(!w->hasImage());
    QCOMPARE(w->imageNameText(), QStringLiteral("No background image selected."));
}

void TstMapBackground::relocationOnShrink()
{
    MapFixture f;
    // Only this node lies outside the 1000 x 800 map applied below.
    const int far = f.add(1900, 1400);
    const int near = f.add(100, 100);
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    w->widthBox()->setText(QStringLiteral("1000"));
    w->heightBox()->setText(QStringLiteral("800"));
    QVERIFY(w->statusText().isEmpty());
    // The single true answer accepts the relocation question.
    f.prompts.answers = {true};
    QVERIFY(w->apply());
    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(f.prompts.questions.first().startsWith(QStringLiteral("Machines relocation: ")));
    QCOMPARE(f.map->scene()->mapSize(), QSize(1000, 800));
    // The far node ends at (1000 - 76, 800 - 62) = (924, 738), while the near node, already
    // inside, stays at (100, 100).
    QCOMPARE(QPoint(f.project.node(far)->x, f.project.node(far)->y), QPoint(1000 - 76, 800 - 62));
    QCOMPARE(QPoint(f.project.node(near)->x, f.project.node(near)->y), QPoint(100, 100));
    QVERIFY(f.project.isModified());
}

void TstMapBackground::cancelRestores()
{
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    // Both edits are made only in the window; nothing is applied before cancel().
    w->widthBox()->setText(QStringLiteral("3000"));
    w->stretchButton()->setChecked(true);
    w->cancel();
    QCOMPARE(w->widthBox()->text(), QStringLiteral("2000"));
    // Cancel puts back the first mode's button, the width box and an unchanged map size.
    QVERIFY(w->maintainButton()->isChecked());
    QCOMPARE(f.map->scene()->mapSize(), QSize(2000, 1500));
}

void TstMapBackground::projectOpensWithItsBackground()
{
    MapFixture f;
    f.project.settings.backgroundImageFile = writePlan(QStringLiteral("floor.bmp"), QSize(1600, 1200), "BMP");
    // Mode "3" is the fit mode; the check at the end expects its button to be checked after
    // opening.
    f.project.settings.backgroundImageMode = QStringLiteral("3");
    f.project.settings.backgroundWidth = 1600;
    f.project.settings.backgroundHeight = 1200;
    // Cleared so the check below shows that opening a project does not itself mark it modified.
    f.project.setModified(false);
    f.map->projectOpened();
    QCOMPARE(f.map->scene()->mapSize(), QSize(1600, 1200));
    QVERIFY(!f.map->scene()->backgroundPicture().isNull());
    QVERIFY(f.prompts.questions.isEmpty());
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(!f.project.isModified());
    // (800, 600) is the centre of the 1600 x 1200 map, which the picture fills.
    const QColor shown = f.map->scene()->renderMap(QRect(800, 600, 1, 1)).pixelColor(0, 0);
    QVERIFY2(shown.red() > 150 && shown.green() < 60, qPrintable(shown.name()));
    QVERIFY(f.map->backgroundOptions()->fitButton()->isChecked());
}

// An opened project shows its own machines, links and size; New leaves the local machine alone on a fresh map.
void TstMapBackground::openedThenNewProjectShowTheirMachines()
{
    MapFixture f;
    // This machine and its link to node 0 belong to the project that adopt() replaces, so neither
    // should remain on the scene.
    const int old = f.add(900, 900);
    QVERIFY(Topology(f.project).linkNodes(0, old));

    Project loaded;
    // The first node created in the loaded project is node 0, which the link to a below uses.
    loaded.createNode(40, 200);
    const int a = loaded.createNode(0, 0);
    const int b = loaded.createNode(0, 0);
    // a and b are created at the origin and then moved, so the scene must show the moved
    // positions.
    loaded.moveNode(a, 300, 200);
    loaded.moveNode(b, 700, 500);
    QVERIFY(Topology(loaded).linkNodes(a, b));
    QVERIFY(Topology(loaded).linkNodes(0, a));
    loaded.settings.backgroundWidth = 1200;
    loaded.settings.backgroundHeight = 900;
    f.project.adopt(loaded);
    // Lets queued updates from adopt() reach the scene before it is checked.
    QCoreApplication::processEvents();

    MapScene *scene = f.map->scene();
    QCOMPARE(scene->mapSize(), QSize(1200, 900));
    QCOMPARE(scene->linkItemCount(), 2);
    QVERIFY(scene->linkItem(a, b));
    QVERIFY(scene->linkItem(0, a));
    QCOMPARE(scene->nodeItem(a)->pos(), QPointF(300, 200));
    QCOMPARE(scene->nodeItem(b)->pos(), QPointF(700, 500));
    QCOMPARE(f.view()->scrollX(), 0);

    // projectOpened() is called by hand after newProject() so the map rebuilds for the fresh
    // project.
    QVERIFY(f.project.newProject());
    f.map->projectOpened();
    QCoreApplication::processEvents();
    QCOMPARE(scene->linkItemCount(), 0);
    QVERIFY(!scene->nodeItem(a));
    QVERIFY(!scene->nodeItem(b));
    // Node 0 sits at (30, 100) on a fresh map, and the map takes the new project's stored size.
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
    // Fitting to the 1600 x 800 picture makes the map 1600 x 800, so the preview is 140 x 1600...
    // 140 x (140 * 800 / 1600) = 140 x 70.
    w->fitButton()->click();
    // The true answer goes to the link colour question that Apply asks.
    f.prompts.answers = {true};
    QVERIFY(w->apply());
    QCOMPARE(o->imageSize(), QSize(140, 70));
    QCOMPARE(o->picture().size(), QSize(140, 70));
    // (120, 60) is near the bottom right of the 140 x 70 preview, so red there shows the picture
    // was scaled across the whole overview.
    const QColor shown = o->picture().pixelColor(120, 60);
    QVERIFY2(shown.red() > 150 && shown.green() < 60, qPrintable(shown.name()));
    // The cache key changes if the overview picture is replaced, so an unchanged key after
    // processing events means no later rebuild was still queued.
    const qint64 built = o->picture().cacheKey();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(o->picture().cacheKey(), built);
}

void TstMapBackground::sizeBoxesNeverCut_data()
{
    QTest::addColumn<QString>("set");     // what the window puts in the box
    QTest::addColumn<QString>("typed");   // then typed at the end ("\b" is the backspace key)
    QTest::addColumn<QString>("shown");
    QTest::newRow("12000 stays whole") << "12000" << "" << "12000";
    QTest::newRow("65535 stays whole") << "65535" << "" << "65535";
    QTest::newRow("typing does not lengthen it") << "12000" << "5" << "12000";
    QTest::newRow("backspace shortens it") << "12000" << "\b" << "1200";
    // Typed input is cut at four digits and anything other than digits is dropped.
    QTest::newRow("typing stops at four digits") << "" << "123456" << "1234";
    QTest::newRow("only digits") << "" << "1a-2.3" << "123";
    QTest::newRow("9999 takes no fifth digit") << "9999" << "9" << "9999";
}

// The size boxes take at most four typed digits, but a value the window puts in is never cut:
// the window can then say it is too large instead of using its first four digits.
void TstMapBackground::sizeBoxesNeverCut()
{
    QFETCH(QString, set);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    w->showing();
    w->widthBox()->setText(set);
    QTest::keyClicks(w->widthBox()->lineEdit(), typed);
    QCOMPARE(w->widthBox()->text(), shown);
    // Only values above 9999 have a status to check; every shorter value in the table is within
    // the limits.
    if (shown.toInt() > 9999)
        QCOMPARE(w->statusText(), QStringLiteral("Error:\nmaximum width value: 9999 pixels.\nInsert a lower value."));
}

void TstMapBackground::fitRefusesPictureOutsideLimits_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("message");
    QTest::newRow("10240 wide") << QSize(10240, 700) << "Error:\nmaximum width value: 9999 pixels.\nInsert a lower value.";
    QTest::newRow("10001 high") << QSize(900, 10001) << "Error:\nmaximum height value: 9999 pixels.\nInsert a lower value.";
    QTest::newRow("700 wide") << QSize(700, 900)
        << "Error:\nThe image size is lower than the minimum allowed size (800x600 pix.).\nSelect an image than fulfills "
           "the requirement,\nor modify the image with a suitable program.";
}

// "Fit to loaded image" with a picture the map cannot take the size of says why and falls back to
// "Personalized" at the size in the boxes, never a cut size (a 10240-pixel plan made 1024 once).
void TstMapBackground::fitRefusesPictureOutsideLimits()
{
    QFETCH(QSize, picture);
    QFETCH(QString, message);
    MapFixture f;
    BackgroundOptions *w = f.map->backgroundOptions();
    // Each row writes its own file, named by its size, so rows do not overwrite one another's
    // picture.
    f.prompts.nextFile = writePlan(QStringLiteral("plan%1x%2.png").arg(picture.width()).arg(picture.height()), picture, "PNG");
    w->showing();
    QVERIFY(w->browse());
    w->fitButton()->click();
    QCOMPARE(f.prompts.messages, QStringList{message});
    QVERIFY(w->personalizedButton()->isChecked());
    QCOMPARE(w->widthBox()->text(), QStringLiteral("2000"));
    QCOMPARE(w->heightBox()->text(), QStringLiteral("1500"));
    QCOMPARE(w->workSize(), QSize(2000, 1500));
    QVERIFY(w->widthBox()->isEnabled());
    // Apply asks the link colour question; false keeps the colour, and the map stays 2000 x 1500
    // in mode "1".
    f.prompts.answers = {false};   // the colour question
    QVERIFY(w->apply());
    QCOMPARE(f.map->scene()->mapSize(), QSize(2000, 1500));
    QCOMPARE(f.project.settings.backgroundImageMode, QStringLiteral("1"));
}

void TstMapBackground::projectSizeBroughtWithinLimits_data()
{
    // Each stored side is clamped separately: width to 800..9999 and height to 600..9999, so 1 x 1
    // becomes 800 x 600 and 12000 x 1500 becomes 9999 x 1500.
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("map");
    QTest::newRow("12000 wide") << QSize(12000, 1500) << QSize(9999, 1500);
    QTest::newRow("65535 x 65535") << QSize(65535, 65535) << QSize(9999, 9999);
    QTest::newRow("500 x 400") << QSize(500, 400) << QSize(800, 600);
    QTest::newRow("1 x 1") << QSize(1, 1) << QSize(800, 600);
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("9999 x 9999") << QSize(9999, 9999) << QSize(9999, 9999);
}

// An opened project whose size the window cannot apply gets the nearest size it can, with no
// message box (a load may run unattended) and the same size in the project as on the map.
void TstMapBackground::projectSizeBroughtWithinLimits()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, map);
    MapFixture f;
    f.project.settings.backgroundWidth = stored.width();
    f.project.settings.backgroundHeight = stored.height();
    f.map->projectOpened();
    QCOMPARE(f.prompts.messages, QStringList());
    QCOMPARE(f.prompts.questions, QStringList());
    QCOMPARE(f.map->scene()->mapSize(), map);
    QCOMPARE(QSize(f.project.settings.backgroundWidth, f.project.settings.backgroundHeight), map);
    BackgroundOptions *w = f.map->backgroundOptions();
    // The window's boxes must show the same clamped size with no error, so a later Apply needs no
    // correction.
    QCOMPARE(QSize(w->widthBox()->text().toInt(), w->heightBox()->text().toInt()), map);
    QVERIFY(w->statusText().isEmpty());
}

void TstMapBackground::fitPictureOutsideLimitsOnOpen_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("700 x 500") << QSize(700, 500);
    QTest::newRow("10240 x 700") << QSize(10240, 700);
}

// A project that fits the map to a picture the map cannot take the size of opens without a message
// box: the picture at the project's size with "Personalized", and the reason kept for the log.
void TstMapBackground::fitPictureOutsideLimitsOnOpen()
{
    QFETCH(QSize, picture);
    MapFixture f;
    // Too small or too wide to fit: both sizes lie outside 800..9999 by 600..9999.
    const QString plan =
        writePlan(QStringLiteral("fit%1x%2.png").arg(picture.width()).arg(picture.height()), picture, "PNG");
    f.project.settings.backgroundImageFile = plan;
    f.project.settings.backgroundImageMode = QStringLiteral("3");
    f.project.settings.backgroundWidth = 1600;
    f.project.settings.backgroundHeight = 1200;
    f.map->projectOpened();
    QCOMPARE(f.prompts.messages, QStringList());
    QCOMPARE(f.map->scene()->mapSize(), QSize(1600, 1200));
    QVERIFY(!f.map->scene()->backgroundPicture().isNull());
    QCOMPARE(f.project.settings.backgroundImageFile, plan);
    // The mode is stored back as "1" while the file is kept and the map keeps the project's 1600 x
    // 1200.
    QCOMPARE(f.project.settings.backgroundImageMode, QStringLiteral("1"));
    BackgroundOptions *w = f.map->backgroundOptions();
    QVERIFY(w->personalizedButton()->isChecked());
    QVERIFY(w->widthBox()->isEnabled());
    // The problem names the picture's file and gives a non-empty reason instead of showing a
    // message box.
    QCOMPARE(w->pictureProblem().file, plan);
    QVERIFY(!w->pictureProblem().reason.isEmpty());
}

void TstMapBackground::unreadablePictureOnOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a picture") << "text";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("cut short") << "cut";
}

// A picture that exists but cannot be read opens as a missing one: the window shows none, the
// project names none (so a save does not keep it), and the window says what went wrong for the log.
void TstMapBackground::unreadablePictureOnOpen()
{
    QFETCH(QString, kind);
    MapFixture f;
    QString path = m_dir.filePath(QStringLiteral("unreadable-") + kind + QStringLiteral(".jpg"));
    // A folder at a picture's path exists but cannot be read as a picture.
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QByteArray bytes = "this is not a picture";
        if (kind == QLatin1String("cut")) {
            QFile whole(writePlan(QStringLiteral("whole.jpg"), QSize(1024, 768), "JPG"));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            // The first 200 bytes of a real JPEG are a file that starts correctly but ends before
            // the picture data.
            bytes = whole.read(200);   // the header and nothing of the picture
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    f.project.settings.backgroundImageFile = path;
    // Mode "2" and a size are set so the check below shows that the map keeps 1600 x 1200 even
    // after the picture is dropped.
    f.project.settings.backgroundImageMode = QStringLiteral("2");
    f.project.settings.backgroundWidth = 1600;
    f.project.settings.backgroundHeight = 1200;
    f.map->projectOpened();
    QCOMPARE(f.prompts.messages, QStringList());
    BackgroundOptions *w = f.map->backgroundOptions();
    QCOMPARE(w->pictureProblem().file, path);
    QVERIFY(w->pictureProblem().reason.startsWith(QStringLiteral("the file cannot be read as a picture")));
    // The file name is removed from the project, so a later save does not keep it.
    QVERIFY(f.project.settings.backgroundImageFile.isEmpty());
    QVERIFY(!w->hasImage());
    QCOMPARE(w->imageNameText(), QStringLiteral("No background image selected."));
    QVERIFY(w->statusText().isEmpty());
    QVERIFY(f.map->scene()->backgroundPicture().isNull());
    QCOMPARE(f.map->scene()->mapSize(), QSize(1600, 1200));
    // the next open with a readable picture has nothing to say
    f.project.settings.backgroundImageFile = writePlan(QStringLiteral("good.bmp"), QSize(1024, 768), "BMP");
    f.map->projectOpened();
    QVERIFY(w->pictureProblem().file.isEmpty());
    QVERIFY(w->hasImage());
}

// "Clear background image" is an edit: the project is marked modified.
void TstMapBackground::clearBackgroundMarksModified()
{
    MapFixture f;
    f.project.settings.backgroundImageFile = writePlan(QStringLiteral("clear.bmp"), QSize(1024, 768), "BMP");
    f.project.settings.backgroundImageMode = QStringLiteral("1");
    f.map->projectOpened();
    QVERIFY(!f.map->scene()->backgroundPicture().isNull());
    // Cleared after opening so the check below comes from the clear action alone.
    f.project.setModified(false);
    // Triggers the action exactly as the menu would, through the map's command set.
    f.map->commands()->action(MapCommands::ClearBackground)->trigger();
    QVERIFY(f.project.isModified());
    QVERIFY(f.project.settings.backgroundImageFile.isEmpty());
    QVERIFY(f.map->scene()->backgroundPicture().isNull());
    QCOMPARE(f.map->backgroundOptions()->imageNameText(), QStringLiteral("No background image selected."));
}

// Creates the application object and runs every private slot above in declaration order, each
// _data slot supplying rows for the test of the same name.
QTEST_MAIN(TstMapBackground)
#include "tst_mapbackground.moc"
