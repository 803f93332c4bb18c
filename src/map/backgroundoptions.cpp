/*
 * A modal dialog that sets the map's size and its background picture, then applies them to the
 * project settings, the map scene and the overview. A loaded picture is kept in m_loaded.
 * compose() turns it into the work picture for the chosen mode and a thumbnail for the preview:
 * mode 1 copies its top-left part at full scale onto a white canvas of the box size, mode 2
 * stretches it to the box size, and mode 3 gives the map the picture's own size. The file and mode
 * go into the settings as the choices are made, and apply() validates the size and pushes size and
 * picture to the scene and the overview. showing() snapshots the widgets and pictures for
 * cancel(), and loadForProject() runs the same path with m_loading set, which records problems
 * instead of prompting and leaves the project unmodified.
 */
#include "map/backgroundoptions.h"

#include "map/digitbox.h"
#include "map/mapeditor.h"
#include "map/mapprompts.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/overview.h"
#include "model/project.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString NoImageName = QStringLiteral("No background image selected.");
const QString TooBig = QStringLiteral("Size too big. Insufficient resources.");
const QString MaxWidth = QStringLiteral("Error:\nmaximum width value: 9999 pixels.\nInsert a lower value.");
const QString MinWidth = QStringLiteral("Error:\nminimum width value: 800 pixels.\nInsert a higher value.");
const QString MaxHeight = QStringLiteral("Error:\nmaximum height value: 9999 pixels.\nInsert a lower value.");
const QString MinHeight = QStringLiteral("Error:\nminimum height value: 600 pixels.\nInsert a higher value.");
// The map's limits in pixels, shared by the size boxes, the validation and the Fit checks.
constexpr int MinMapWidth = 800, MinMapHeight = 600, MaxMapSide = 9999;

// Memory the system can still give, from /proc/meminfo; Linux overcommits, so
// the allocation itself would never fail and we ask before allocating.
qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        while (!meminfo.atEnd()) {
            const QByteArray line = meminfo.readLine();
            if (line.startsWith("MemAvailable:")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                // The value is in kB: "MemAvailable: 8000000 kB" gives 8,192,000,000 bytes.
                if (parts.size() >= 2)
                    return parts.at(1).toLongLong() * 1024;
            }
        }
    }
    // Without the file or a MemAvailable line, 2 GiB is assumed.
    return qint64(2) << 30;
}

QString sizeLine(const QString &what, int w, int h)
{
    // Height comes before width: sizeLine("Plan", 800, 600) gives "Plan: height 600, width 800
    // (pixels).".
    return what + QStringLiteral(": height ") + QString::number(h) + QStringLiteral(", width ") + QString::number(w)
         + QStringLiteral(" (pixels).");
}

} // namespace

QSize BackgroundOptions::previewSizeFor(int w, int h)
{
    // A size that is not positive gets the whole 140 x 105 thumbnail box.
    if (w <= 0 || h <= 0)
        return {140, 105};
    // A picture at least as tall as 4:3 gets height 105, and a wider one gets width 140. Example:
    // 800 x 600 gives 140 x 105, and 1600 x 600 gives 140 x 52; qMax keeps each side at 1 or more.
    if (float(h) * 1.3333334f >= float(w))
        return {qMax(1, w * 105 / h), 105};
    return {140, qMax(1, h * 140 / w)};
}

bool BackgroundOptions::fitsBudget(const QSize &size)
{
    // one 32-bit picture of this size, plus as much again for the copy the map and the work picture share
    // on the way; at most 1.5 GB and at most half of what the system can give
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    // Example: 9999 x 9999 needs 399,920,004 bytes, or 799,840,008 doubled. That fits under the
    // 1536 MiB cap, so it passes only when half the available memory is at least as large, which
    // needs about 1.6 GB available.
    const qint64 budget = qMin<qint64>(qint64(1536) << 20, availableMemory() / 2);
    return bytes * 2 <= budget;
}

BackgroundOptions::BackgroundOptions(Project &project, MapEditor *editor, Overview *overview, QWidget *parent)
    : QDialog(parent), m_project(project), m_editor(editor), m_overview(overview)
{
    // a floor plan of 9999 x 9999 pixels is 400 MB in 32 bits: above Qt's default limit of 128 MB
    QImageReader::setAllocationLimit(1024);
    setWindowTitle(QStringLiteral("Background options"));
    setModal(true);

    m_previewLabel = new QLabel(this);
    m_previewLabel->setFixedSize(142, 107);
    m_previewLabel->setAlignment(Qt::AlignCenter);
    m_previewLabel->setFrameShape(QFrame::Box);
    m_mapSizeLine = new QLabel(this);
    m_imageSizeLine = new QLabel(this);
    m_imageName = new QLabel(this);
    m_imageName->setWordWrap(true);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_status->setMinimumHeight(48);
    m_status->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *top = new QGridLayout;
    auto *previewTitle = new QLabel(QStringLiteral("Preview"), this);
    auto *currentTitle = new QLabel(QStringLiteral("Current size"), this);
    auto *loadedTitle = new QLabel(QStringLiteral("Loaded image"), this);
    QFont bold = previewTitle->font();
    bold.setBold(true);
    for (QLabel *l : {previewTitle, currentTitle, loadedTitle})
        l->setFont(bold);
    top->addWidget(previewTitle, 0, 0);
    top->addWidget(m_previewLabel, 1, 0, 4, 1);
    top->addWidget(currentTitle, 0, 1);
    top->addWidget(m_mapSizeLine, 1, 1);
    top->addWidget(loadedTitle, 2, 1);
    top->addWidget(m_imageSizeLine, 3, 1);
    top->setColumnStretch(1, 1);
    top->setRowStretch(4, 1);

    auto *sizeGroup = new QGroupBox(QStringLiteral("Background size"), this);
    m_personalized = new QRadioButton(QStringLiteral("Personalized"), sizeGroup);
    m_fit = new QRadioButton(QStringLiteral("Fit to loaded image"), sizeGroup);
    auto *sizeChoice = new QButtonGroup(this);
    sizeChoice->addButton(m_personalized);
    sizeChoice->addButton(m_fit);
    m_widthLabel = new QLabel(QStringLiteral("Width"), sizeGroup);
    m_heightLabel = new QLabel(QStringLiteral("Height"), sizeGroup);
    m_pixelsLabel = new QLabel(QStringLiteral("Pixels."), sizeGroup);
    m_width = new DigitBox(MinMapWidth, MaxMapSide, 4, sizeGroup);
    m_height = new DigitBox(MinMapHeight, MaxMapSide, 4, sizeGroup);
    auto *sizeLayout = new QGridLayout(sizeGroup);
    sizeLayout->addWidget(m_personalized, 0, 0, 1, 3);
    sizeLayout->addWidget(m_widthLabel, 1, 0);
    sizeLayout->addWidget(m_width, 1, 1);
    sizeLayout->addWidget(m_heightLabel, 2, 0);
    sizeLayout->addWidget(m_height, 2, 1);
    sizeLayout->addWidget(m_pixelsLabel, 2, 2);
    sizeLayout->addWidget(m_fit, 3, 0, 1, 3);
    sizeLayout->addWidget(m_status, 4, 0, 1, 3);
    sizeLayout->setColumnStretch(2, 1);

    auto *imageGroup = new QGroupBox(QStringLiteral("Background image"), this);
    auto *browseButton = new QPushButton(QStringLiteral("Browse..."), imageGroup);
    auto *clearButton = new QPushButton(QStringLiteral("Clear image"), imageGroup);
    auto *currentImage = new QLabel(QStringLiteral("Current image:"), imageGroup);
    auto *optionsGroup = new QGroupBox(QStringLiteral("Background image options"), imageGroup);
    m_maintain = new QRadioButton(QStringLiteral("Maintain original aspect ratio"), optionsGroup);
    m_stretch = new QRadioButton(QStringLiteral("Stretch to background size"), optionsGroup);
    auto *imageChoice = new QButtonGroup(this);
    imageChoice->addButton(m_maintain);
    imageChoice->addButton(m_stretch);
    auto *optionsLayout = new QVBoxLayout(optionsGroup);
    optionsLayout->addWidget(m_maintain);
    optionsLayout->addWidget(m_stretch);
    auto *imageLayout = new QGridLayout(imageGroup);
    imageLayout->addWidget(browseButton, 0, 0);
    imageLayout->addWidget(clearButton, 0, 1);
    imageLayout->addWidget(currentImage, 1, 0, 1, 2);
    imageLayout->addWidget(m_imageName, 2, 0, 1, 2);
    imageLayout->addWidget(optionsGroup, 3, 0, 1, 2);
    imageLayout->setRowStretch(4, 1);

    auto *groups = new QHBoxLayout;
    groups->addWidget(sizeGroup, 1);
    groups->addWidget(imageGroup, 1);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *applyButton = new QPushButton(QStringLiteral("Apply"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The dialog starts on Personalized with Maintain, and the image options stay off until a
    // picture is loaded.
    m_personalized->setChecked(true);
    m_maintain->setChecked(true);
    setImageChoicesEnabled(false);
    // The work size and the boxes start from the project's size, and the preview stays a white 140
    // x 105 picture until compose() draws one.
    m_workSize = QSize(project.settings.backgroundWidth, project.settings.backgroundHeight);
    m_preview = QImage(140, 105, QImage::Format_RGB32);
    m_preview.fill(Qt::white);
    m_width->setText(QString::number(m_workSize.width()));
    m_height->setText(QString::number(m_workSize.height()));
    showNoImageTexts();
    setSizeLine(m_workSize.width(), m_workSize.height());
    rebuildPreview();

    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(clearButton, &QPushButton::clicked, this, &BackgroundOptions::dropImage);
    connect(m_personalized, &QRadioButton::clicked, this, &BackgroundOptions::choosePersonalized);
    connect(m_fit, &QRadioButton::clicked, this, &BackgroundOptions::chooseFit);
    connect(m_maintain, &QRadioButton::clicked, this, &BackgroundOptions::chooseImageOption);
    connect(m_stretch, &QRadioButton::clicked, this, &BackgroundOptions::chooseImageOption);
    // The boxes' textChanged reaches sizeBoxChanged, which ignores changes made while m_composing
    // or m_loading is set.
    connect(m_width, &DigitBox::textChanged, this, &BackgroundOptions::sizeBoxChanged);
    connect(m_height, &DigitBox::textChanged, this, &BackgroundOptions::sizeBoxChanged);
    connect(okButton, &QPushButton::clicked, this, &BackgroundOptions::ok);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancelButton, &QPushButton::clicked, this, &BackgroundOptions::cancel);
}

QString BackgroundOptions::statusText() const { return m_status->text(); }
QString BackgroundOptions::mapSizeText() const { return m_mapSizeLine->text(); }
QString BackgroundOptions::imageSizeText() const { return m_imageSizeLine->text(); }
QString BackgroundOptions::imageNameText() const { return m_imageName->text(); }

QImage BackgroundOptions::workPicture() const
{
    // Without a composed picture, a white one of the work size is returned; nothing is stored.
    if (!m_work.isNull())
        return m_work;
    QImage white(m_workSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

void BackgroundOptions::setStatus(const QString &text)
{
    m_status->setText(text);
}

void BackgroundOptions::setSizeLine(int w, int h)
{
    m_mapSizeLine->setText(sizeLine(QStringLiteral("Plan"), w, h));
}

void BackgroundOptions::showNoImageTexts()
{
    m_imageName->setText(NoImageName);
    m_imageName->setToolTip(NoImageName);
    m_imageSizeLine->setText(QStringLiteral("Image: height -----, width ----- (pixels)."));
}

void BackgroundOptions::setImageChoicesEnabled(bool on)
{
    m_maintain->setEnabled(on);
    m_stretch->setEnabled(on);
}

void BackgroundOptions::setSizeControlsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_widthLabel, m_heightLabel, m_pixelsLabel, m_width, m_height})
        w->setEnabled(on);
}

int BackgroundOptions::currentMode() const
{
    // These numbers match backgroundImageMode and compose(): 3 for Fit, otherwise 2 for Stretch
    // and 1 for Maintain.
    if (m_fit->isChecked())
        return 3;
    return m_stretch->isChecked() ? 2 : 1;
}

int BackgroundOptions::showModal()
{
    // The snapshot is taken before exec(), so Cancel has a state to return to; the dialog is
    // centred on the parent's top-level window.
    showing();
    if (QWidget *p = parentWidget())
        move(p->window()->geometry().center() - rect().center());
    return exec();
}

void BackgroundOptions::showing()
{
    // Without a picture in the project, the widgets are first reset to the project's size, so the
    // snapshot and the view both agree with it.
    if (m_project.settings.backgroundImageFile.isEmpty()) {
        showNoImageTexts();
        m_workSize = QSize(m_project.settings.backgroundWidth, m_project.settings.backgroundHeight);
        m_work = QImage();
        // m_composing keeps sizeBoxChanged from recomposing while the boxes are set.
        m_composing = true;
        m_width->setText(QString::number(m_workSize.width()));
        m_height->setText(QString::number(m_workSize.height()));
        m_composing = false;
        m_preview = QImage(140, 105, QImage::Format_RGB32);
        m_preview.fill(Qt::white);
        setStatus(QString());
        setSizeLine(m_project.settings.backgroundWidth, m_project.settings.backgroundHeight);
        rebuildPreview();
    }
    // Everything cancel() restores is recorded here; the project settings are not part of the
    // snapshot.
    m_saved.preview = m_preview;
    m_saved.workSize = m_workSize;
    m_saved.work = m_work;
    m_saved.width = m_width->text();
    m_saved.height = m_height->text();
    m_saved.personalized = m_personalized->isChecked();
    m_saved.fit = m_fit->isChecked();
    m_saved.maintain = m_maintain->isChecked();
    m_saved.stretch = m_stretch->isChecked();
    m_saved.maintainEnabled = m_maintain->isEnabled();
    m_saved.stretchEnabled = m_stretch->isEnabled();
}

bool BackgroundOptions::browse()
{
    // While loading, the file named in the settings is used with no prompt; otherwise an empty
    // path means the prompt was dismissed, and nothing changes.
    QString path = m_project.settings.backgroundImageFile;
    if (!m_loading) {
        path = m_editor->prompts().openImageFile(this, QStringLiteral("Abrir un plano..."),
            QStringLiteral("Archivo de imagen (BMP, JPG) (*.bmp *.jpg *.jpeg);;Archivo de Mapa de Bits (bmp) (*.bmp);;"
                           "Mapa de Bits Comprimido (JPG) (*.jpg *.jpeg)"));
        if (path.isEmpty())
            return false;
    }
    if (!loadImageFile(path))
        return false;
    // the project takes the file only once its picture has loaded
    m_project.settings.backgroundImageFile = path;
    // m_dialogFile remembers the file for compose(), which writes it back to the settings when Fit
    // succeeds.
    m_dialogFile = path;
    m_imageSizeLine->setText(sizeLine(QStringLiteral("Image"), m_loaded.width(), m_loaded.height()));
    const QString name = QFileInfo(path).fileName() + QStringLiteral(" - ") + QFileInfo(path).absoluteFilePath();
    m_imageName->setText(name);
    m_imageName->setToolTip(name);
    // Under Fit the picture sets the size, so Maintain and Stretch stay off.
    setImageChoicesEnabled(!m_fit->isChecked());
    // A stored mode outside 1..3 is composed as 1.
    if (m_loading)
        compose(m_project.settings.backgroundImageMode.toInt() >= 1 && m_project.settings.backgroundImageMode.toInt() <= 3
                    ? m_project.settings.backgroundImageMode.toInt() : 1);
    else
        compose(currentMode());
    return true;
}

bool BackgroundOptions::loadImageFile(const QString &path)
{
    QImageReader reader(path);
    // With auto transform off, the size and pixels are those the file stores, without applying any
    // orientation it records.
    reader.setAutoTransform(false);
    auto unreadable = [&] {
        m_readError = reader.errorString();
        if (!m_loading)
            m_editor->prompts().message(this, QStringLiteral("Error: the picture cannot be read:\n") + path
                                                  + QStringLiteral("\n") + m_readError);
        return false;
    };
    if (!reader.canRead())
        return unreadable();
    // The size comes from the file header before decoding, so a picture over budget is refused
    // without being allocated.
    if (!fitsBudget(reader.size())) {
        m_readError = TooBig;
        if (!m_loading)   // a load never leaves a message that would stop its own Apply
            setStatus(TooBig);
        return false;
    }
    QImage image = reader.read();
    if (image.isNull())
        return unreadable();
    // RGB32 is the format of the work picture and the preview too.
    m_loaded = image.convertToFormat(QImage::Format_RGB32);
    return true;
}

void BackgroundOptions::rebuildPreview()
{
    const QPixmap shown = QPixmap::fromImage(m_preview);
    m_previewLabel->setPixmap(shown);
}

void BackgroundOptions::compose(int mode)
{
    // The work picture is dropped first: each branch that keeps one sets it again, and an early
    // return leaves it empty.
    m_work = QImage();
    if (m_loading)
        m_dialogFile = m_project.settings.backgroundImageFile;
    // Box texts that are not numbers give 0 here.
    const QSize boxes(m_width->text().toInt(), m_height->text().toInt());
    // Mode 0, or any mode without a loaded picture, removes the picture from the project and keeps
    // the box size with a white preview; the block at the end then resets the controls.
    if (mode == 0 || m_loaded.isNull()) {
        m_project.settings.backgroundImageFile.clear();
        m_loaded = QImage();
        showNoImageTexts();
        m_workSize = boxes;
        m_preview.fill(Qt::white);
    } else if (mode == 3) {
        // the map takes the picture's size only within the sizes it can have; else the picture is
        // used with "Personalized", at the size in the boxes
        const bool small = m_loaded.width() < MinMapWidth || m_loaded.height() < MinMapHeight;
        const bool wide = m_loaded.width() > MaxMapSide, high = m_loaded.height() > MaxMapSide;
        // Such a picture falls back to Personalized. choosePersonalized recomposes with mode 1 or
        // 2 and stores that mode, so the map keeps the size in the boxes.
        if (small || wide || high) {
            // While loading, the problem is recorded for the caller instead of shown.
            if (m_loading) {
                m_pictureProblem = {m_project.settings.backgroundImageFile,
                    small ? QStringLiteral("the picture is smaller than 800 x 600 pixels, so the map does not take its "
                                           "size; the map keeps the size in the project.")
                          : QStringLiteral("the picture is wider or higher than 9999 pixels, so the map does not take "
                                           "its size; the map keeps the size in the project.")};
            } else {
                m_editor->prompts().message(this, small
                    ? QStringLiteral("Error:\nThe image size is lower than the minimum allowed size (800x600 pix.).\n"
                                     "Select an image than fulfills the requirement,\nor modify the image with a "
                                     "suitable program.")
                    : wide ? MaxWidth : MaxHeight);
            }
            m_personalized->setChecked(true);
            choosePersonalized();
            return;
        }
        m_workSize = m_loaded.size();
        m_work = m_loaded;
        // The boxes take the picture's size under m_composing, so their change does not start
        // another compose.
        m_composing = true;
        m_width->setText(QString::number(m_workSize.width()));
        m_height->setText(QString::number(m_workSize.height()));
        m_composing = false;
        m_project.settings.backgroundImageFile = m_dialogFile;
        const QString name = QFileInfo(m_dialogFile).fileName() + QStringLiteral(" - ") + m_dialogFile;
        m_imageName->setText(name);
        m_imageName->setToolTip(name);
        // The size line still shows the project's size; the map takes the picture's size only in
        // apply().
        setSizeLine(m_project.settings.backgroundWidth, m_project.settings.backgroundHeight);
    } else {
        // The work size follows the boxes even when the budget check fails; the status text then
        // blocks apply() until validateBoxes clears it.
        m_workSize = boxes;
        if (!fitsBudget(boxes)) {
            setStatus(TooBig);
            return;
        }
        QImage work(boxes, QImage::Format_RGB32);
        work.fill(Qt::white);
        if (mode == 1) {
            QPainter p(&work);
            // Maintain copies the picture at full scale from its top-left corner, cut to the
            // boxes: a 1200 x 500 picture in 800 x 600 boxes shows its left 800 x 500, with 100
            // white rows below.
            const QSize part(qMin(m_loaded.width(), boxes.width()), qMin(m_loaded.height(), boxes.height()));
            p.drawImage(QPoint(0, 0), m_loaded, QRect(QPoint(0, 0), part));
        } else {
            // Stretch fills the box size and ignores the picture's proportions.
            work = m_loaded.scaled(boxes, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        m_work = work;
    }
    if (mode >= 1 && mode <= 3 && !m_loaded.isNull()) {
        // The thumbnail has the work size's proportions, fitted into 140 x 105.
        const QSize ps = previewSizeFor(m_workSize.width(), m_workSize.height());
        m_preview = m_work.scaled(ps, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Once no picture is named, the controls return to their no-picture state.
    if (m_project.settings.backgroundImageFile.isEmpty()) {
        m_loaded = QImage();
        m_personalized->setEnabled(true);
        m_personalized->setChecked(true);
        m_maintain->setChecked(true);
        setImageChoicesEnabled(false);
        setSizeControlsEnabled(true);
        showNoImageTexts();
    }
    rebuildPreview();
}

void BackgroundOptions::dropImage()
{
    m_personalized->setEnabled(true);
    m_personalized->setChecked(true);
    m_maintain->setChecked(true);
    setImageChoicesEnabled(false);
    setSizeControlsEnabled(true);
    // compose(0) clears the file in the settings and m_loaded; m_dialogFile is cleared as well,
    // after it.
    compose(0);
    m_project.settings.backgroundImageFile.clear();
    m_dialogFile.clear();
}

void BackgroundOptions::choosePersonalized()
{
    // Maintain and Stretch are offered only while a picture is loaded, and the chosen option is
    // stored in the settings at once as "1" or "2".
    setImageChoicesEnabled(!m_loaded.isNull());
    setSizeControlsEnabled(true);
    compose(m_maintain->isChecked() ? 1 : 2);
    m_project.settings.backgroundImageMode = m_maintain->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
}

void BackgroundOptions::chooseImageOption()
{
    compose(m_maintain->isChecked() ? 1 : 2);
    m_project.settings.backgroundImageMode = m_maintain->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
}

void BackgroundOptions::chooseFit()
{
    // Fit needs a picture that is both named in the settings and loaded.
    if (m_project.settings.backgroundImageFile.isEmpty() || m_loaded.isNull()) {
        m_editor->prompts().message(this, QStringLiteral("You must oad a background image first."));
        // without a picture there is nothing to fit: the size stays as it is
        m_personalized->setChecked(true);
        return;
    }
    setImageChoicesEnabled(false);
    setSizeControlsEnabled(false);
    if (m_fit->isChecked()) {
        compose(3);
        m_project.settings.backgroundImageMode = QStringLiteral("3");
    }
}

bool BackgroundOptions::validateBoxes()
{
    // These are local copies, so removing dots leaves the boxes untouched. Width is checked before
    // height, and only the first problem found goes to the status line.
    QString w = m_width->text(), h = m_height->text();
    if (w.isEmpty()) {
        setStatus(QStringLiteral("Insert a valid numerical value for the width."));
        return false;
    }
    if (h.isEmpty()) {
        setStatus(QStringLiteral("Insert a valid numerical value for the height."));
        return false;
    }
    bool ok = false;
    // Dots are removed before parsing, so "1.024" reads as 1024.
    const int wv = w.remove(QLatin1Char('.')).toInt(&ok);
    if (!ok) {
        setStatus(QStringLiteral("Insert a valid numerical value for the width."));
        return false;
    }
    if (wv > MaxMapSide) {
        setStatus(MaxWidth);
        return false;
    }
    if (wv < MinMapWidth) {
        setStatus(MinWidth);
        return false;
    }
    const int hv = h.remove(QLatin1Char('.')).toInt(&ok);
    if (!ok) {
        setStatus(QStringLiteral("Insert a valid numerical value for the height."));
        return false;
    }
    if (hv > MaxMapSide) {
        setStatus(MaxHeight);
        return false;
    }
    if (hv < MinMapHeight) {
        setStatus(MinHeight);
        return false;
    }
    // An empty status is what apply() and ok() take to mean there is no problem.
    setStatus(QString());
    return true;
}

void BackgroundOptions::sizeBoxChanged()
{
    // Changes made while loading or composing come from the code itself and are ignored.
    if (m_loading || m_composing)
        return;
    if (validateBoxes()) {
        // Only valid sizes recompose, with mode 0 when no picture is loaded.
        compose(m_loaded.isNull() ? 0 : currentMode());
    }
    // The size line follows the boxes even when they are invalid, and a text that is not a number
    // shows as 0.
    setSizeLine(m_width->text().toInt(), m_height->text().toInt());
}

bool BackgroundOptions::apply()
{
    // Any status text, from validation or from a budget check, stops apply before it changes
    // anything.
    if (!m_status->text().trimmed().isEmpty()) {
        m_editor->prompts().message(this, QStringLiteral("Error: Cannot continue:\n") + m_status->text());
        return false;
    }
    MapPrompts &prompts = m_editor->prompts();
    // stop() ends apply early but still returns true and, outside loading, marks the project
    // modified; only the status and budget checks return false.
    auto stop = [this] {
        if (!m_loading)
            m_project.setModified(true);
        return true;
    };
    const QString ws = m_width->text(), hs = m_height->text();
    if (ws.isEmpty()) {
        prompts.message(this, QStringLiteral("Error: Undefined value for the background width.\nInsert a numeric value."));
        return stop();
    }
    if (hs.isEmpty()) {
        prompts.message(this, QStringLiteral("Error: Undefined value for the background height.\nInsert a numeric value."));
        return stop();
    }
    bool okW = false, okH = false;
    const int w = ws.toInt(&okW), h = hs.toInt(&okH);
    if (!okW || !okH) {
        prompts.message(this, QStringLiteral("Error:\nOnly numerical characters are allowed."));
        return stop();
    }
    // refuse() shows the message and resets the box to the limit it broke: a width of 12000
    // becomes 9999.
    auto refuse = [&](DigitBox *box, const QString &text, int value) {
        prompts.message(this, text);
        box->setText(QString::number(value));
        return stop();
    };
    if (w > MaxMapSide)
        return refuse(m_width, MaxWidth, MaxMapSide);
    if (w < MinMapWidth)
        return refuse(m_width, MinWidth, MinMapWidth);
    if (h > MaxMapSide)
        return refuse(m_height, MaxHeight, MaxMapSide);
    if (h < MinMapHeight)
        return refuse(m_height, MinHeight, MinMapHeight);

    bool relocate = false;
    // While loading, nodes are never moved and nothing is asked.
    if (!m_loading && m_editor->nodesOutside(w, h)) {
        relocate = m_editor->prompts().question(this, QStringLiteral("Machines relocation"),
            QStringLiteral("Warning:\nyou have selected a plan size lesser than the physicall size occupied by the "
                           "machines.\nThe selected size implies the relocation (in terms of position)\nof any or all "
                           "of the machines. In the rellocation, some machines\ncould be overlapped.\nAfter the "
                           "relocation, it may be necessary to manually reposition the machines.\n\nDo you really want "
                           "to perform the relocation of the machines?"));
        if (!relocate)
            return stop();
    }
    // The mode is stored before the budget check, so it stays stored even when apply stops there.
    m_project.settings.backgroundImageMode = QString::number(currentMode());
    // The budget is checked again, for the work size, only when a picture is used.
    if (!m_project.settings.backgroundImageFile.isEmpty() && !fitsBudget(m_workSize)) {
        setStatus(TooBig);
        return false;
    }
    MapScene *scene = &m_editor->scene();
    m_project.settings.backgroundWidth = w;
    m_project.settings.backgroundHeight = h;
    // The colour question comes only outside loading, when a picture is set and the link colour is
    // not already 0.
    if (!m_project.settings.backgroundImageFile.isEmpty() && m_project.settings.linkColor != 0 && !m_loading) {
        if (prompts.question(this, QStringLiteral("Connections color"),
                QStringLiteral("Warning:\nit is recommended that you change the connections color to a darker one,\n "
                               "because depending on the selected colors, light colors may not bedistinguished "
                               "sufficiently.\nThe recommendation for the connections color is the black color when a "
                               "plan image is used. \n\nDo you really want to automatically change the connectios color "
                               "to black color?")))
            m_project.settings.linkColor = 0;
    }
    // each of these asks the overview for a rebuild; it is done once, at the end
    m_overview->setImageSize(m_preview.size());
    scene->setMapSize(w, h);
    // Without a picture file the scene gets a null image, whatever m_work holds.
    scene->setBackgroundPicture(m_project.settings.backgroundImageFile.isEmpty() ? QImage() : m_work);
    scene->redrawMap();
    m_overview->rebuildOverview();
    // Nodes are pulled inside only after the map has its new size.
    if (relocate)
        m_editor->pullNodesInside(w, h);
    if (!m_loading)
        m_project.setModified(true);
    return true;
}

void BackgroundOptions::ok()
{
    // The dialog closes whenever the status line is empty after apply, whatever apply returned; a
    // status that apply sets, such as the budget message, keeps it open.
    apply();
    // Pending events run before the status line is read.
    QApplication::processEvents();
    if (m_status->text().trimmed().isEmpty())
        accept();
}

void BackgroundOptions::cancel()
{
    // m_composing keeps the restored box texts from recomposing. Only the widgets and pictures go
    // back; settings written since showing() stay as they are.
    m_composing = true;
    m_preview = m_saved.preview;
    m_workSize = m_saved.workSize;
    m_work = m_saved.work;
    m_width->setText(m_saved.width);
    m_height->setText(m_saved.height);
    m_personalized->setChecked(m_saved.personalized);
    m_fit->setChecked(m_saved.fit);
    m_maintain->setChecked(m_saved.maintain);
    m_stretch->setChecked(m_saved.stretch);
    m_maintain->setEnabled(m_saved.maintainEnabled);
    m_stretch->setEnabled(m_saved.stretchEnabled);
    m_composing = false;
    rebuildPreview();
    reject();
}

void BackgroundOptions::loadForProject()
{
    // m_loading makes browse skip the file prompt, turns messages into m_pictureProblem and
    // m_readError, and keeps the project unmodified.
    m_loading = true;
    m_pictureProblem = {};
    setStatus(QString());
    // the window cannot apply a size beyond its limits: the map takes the nearest one instead of a message
    ProjectSettings &ps = m_project.settings;
    // Example: a stored width of 500 becomes 800 and one of 12000 becomes 9999, and the clamped
    // values are written back to the settings.
    ps.backgroundWidth = qBound(MinMapWidth, ps.backgroundWidth, MaxMapSide);
    ps.backgroundHeight = qBound(MinMapHeight, ps.backgroundHeight, MaxMapSide);
    m_composing = true;
    m_width->setText(QString::number(ps.backgroundWidth));
    m_height->setText(QString::number(ps.backgroundHeight));
    m_composing = false;
    m_workSize = QSize(ps.backgroundWidth, ps.backgroundHeight);
    m_loaded = QImage();
    m_work = QImage();
    const QString file = ps.backgroundImageFile;
    const int mode = ps.backgroundImageMode.toInt();
    // Mode 3 checks Fit and mode 2 checks Stretch; any other stored mode, 0 included, gives
    // Personalized with Maintain.
    m_fit->setChecked(mode == 3);
    m_personalized->setChecked(mode != 3);
    m_stretch->setChecked(mode == 2);
    m_maintain->setChecked(mode != 2);
    bool shown = false;
    // A named file that does not exist sets no m_pictureProblem and stays in the settings.
    if (!file.isEmpty() && QFile::exists(file)) {
        shown = browse();
        if (!shown) {
            // a picture that cannot be read goes as a missing one does: the window shows none and
            // the project names none, so that a save does not write back a picture nobody saw
            m_pictureProblem = {file, QStringLiteral("the file cannot be read as a picture (") + m_readError
                                          + QStringLiteral("); the project opens without it.")};
            ps.backgroundImageFile.clear();
            m_dialogFile.clear();
        }
    }
    // Without a shown picture, the dialog goes to its white, no-picture state.
    if (!shown) {
        m_preview = QImage(140, 105, QImage::Format_RGB32);
        m_preview.fill(Qt::white);
        showNoImageTexts();
        setImageChoicesEnabled(false);
        setSizeControlsEnabled(true);
        rebuildPreview();
    }
    // The size boxes stay enabled unless Fit holds a loaded picture.
    setSizeControlsEnabled(!m_fit->isChecked() || m_loaded.isNull());
    // With m_loading set, apply pushes the size and picture to the scene and the overview with no
    // relocation or colour question.
    apply();
    // The size line shows the settings as apply left them, which under Fit means the picture's
    // size.
    setSizeLine(ps.backgroundWidth, ps.backgroundHeight);
    m_loading = false;
}
