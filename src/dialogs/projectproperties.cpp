#include "dialogs/projectproperties.h"

#include "dialogs/actionsdialog.h"
#include "dialogs/intervaljog.h"
#include "dialogs/addresslist.h"
#include "dialogs/prompts.h"
#include "dialogs/textboxes.h"
#include "engine/analysisengine.h"
#include "engine/mailer.h"
#include "map/mapcolors.h"
#include "map/mapscene.h"
#include "model/commalist.h"
#include "model/emailaddress.h"
#include "model/intervalrules.h"
#include "model/project.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr BgrColor DefaultLinkColor = 0xC0C0C0;   // silver
constexpr int DefaultLinkWidth = 3;

BgrColor toBgr(const QColor &c)
{
    return BgrColor(c.red()) | (BgrColor(c.green()) << 8) | (BgrColor(c.blue()) << 16);
}

const QString NoIntervalText = QStringLiteral("Error: the interval value must be greater than 0");
const QString AdvancedNoticeText = QStringLiteral(
    "To change de Advanced Configuration values,\nyou must check the option: \n\"Allow value modification\".\n"
    "This option is in the section \"Advanced Configuration\".");
const QString MinimumQuestionText = QStringLiteral(
    "Warning:\n the defined time interval for every full analysis\nis lesser than the recommended interval for "
    "the existing network configuration.\n\nClicking OK will generate the minimum recommended interval "
    "automatically,\npressing CANCEL will maintain the interval entered by the user, \nalthouh you should be "
    "aware that this interval could alter the analysis results,\nso it is not recommended to use the proposed "
    "interval.\n\nDo you want to generate the minimum recommended interval automatically?");
const QString MailQuestionText = QStringLiteral(
    "Warning: In order to use this acction, you must configure the email parameters first.\nDo you want to "
    "configure it now?");

} // namespace

TProperties::ColorChooser &TProperties::colorChooser()
{
    static ColorChooser chooser = [](QWidget *parent, const QColor &initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    return chooser;
}

TProperties::TProperties(Project &project, AnalysisEngine &engine, MapScene *scene, const QString &programFolder,
                         QWidget *parent)
    : QDialog(parent), m_project(project), m_engine(engine), m_scene(scene), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("Properties"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto *l = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General information"));
    m_pages->addTab(buildAnalysisPage(), QStringLiteral("Analysis configuration"));
    m_pages->addTab(buildConnectionPage(), QStringLiteral("Connection control"));
    m_pages->addTab(buildVisualPage(), QStringLiteral("Visual options"));
    m_pages->addTab(buildAdvancedPage(), QStringLiteral("Advanced configuration"));
    l->addWidget(m_pages);
    // wide enough for every page's tab
    setMinimumWidth(m_pages->tabBar()->sizeHint().width() + 2 * l->contentsMargins().left() + 8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton *b : {m_ok, m_apply, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    l->addLayout(buttons);
    setPortThreads(0);
    setSearchThreads(0);

    connect(m_ok, &QPushButton::clicked, this, &TProperties::okClicked);
    connect(m_apply, &QPushButton::clicked, this, [this] { applyChanges(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Analysis: the user's choices only (clicked, not toggled: filling the window runs none of them).
    connect(m_modes, &QButtonGroup::idClicked, this, &TProperties::modeClicked);
    connect(m_interval, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_breakdown->setText(IntervalRules::breakdown(text)); });
    m_interval->installEventFilter(this);
    connect(m_jog, &IntervalJog::pressed, this, &TProperties::chooseUserDefined);
    connect(m_jog, &IntervalJog::valueChanged, this, &TProperties::jogMoved);

    // Connection control
    connect(m_lostSound, &QCheckBox::clicked, this, [this] { soundClicked(true); });
    connect(m_restoredSound, &QCheckBox::clicked, this, [this] { soundClicked(false); });
    connect(m_lostBrowse, &QPushButton::clicked, this, [this] { browseSound(true); });
    connect(m_restoredBrowse, &QPushButton::clicked, this, [this] { browseSound(false); });
    connect(m_mail, &QCheckBox::clicked, this, &TProperties::mailClicked);
    connect(m_add, &QPushButton::clicked, this, &TProperties::addAddress);
    connect(m_delete, &QPushButton::clicked, this, &TProperties::deleteAddress);
    connect(m_mailConfig, &QPushButton::clicked, this, [this] {
        if (openMailConfiguration)
            openMailConfiguration(this);
    });

    // Visual options: a preview until Apply
    connect(m_width, &QSpinBox::valueChanged, this, [this](int width) {
        if (!m_filling)
            m_preview->setPen(m_penColor, width);
    });
    connect(m_selectColor, &QPushButton::clicked, this, &TProperties::selectColor);
    connect(m_defaultLook, &QPushButton::clicked, this, &TProperties::defaultLook);

    // Advanced configuration: any change of the two boxes (the default buttons' too)
    for (TextBox *box : {m_portThreads, m_searchThreads})
        connect(box, &QLineEdit::textChanged, this, [this] { m_advancedEdited = true; });
    connect(m_portDefault, &QPushButton::clicked, this, [this] { m_portThreads->setText(QStringLiteral("150")); });
    connect(m_searchDefault, &QPushButton::clicked, this, [this] { m_searchThreads->setText(QStringLiteral("100")); });
}

TProperties::~TProperties() = default;

void TProperties::setPage(int page)
{
    m_pages->setCurrentIndex(qBound(0, page, m_pages->count() - 1));
}

int TProperties::page() const
{
    return m_pages->currentIndex();
}

void TProperties::setMailAccountQuery(std::function<bool()> configured)
{
    m_mailConfigured = std::move(configured);
    refreshMailMark();
}

void TProperties::refreshMailMark()
{
    m_mark->setVisible(!(m_mailConfigured && m_mailConfigured()));
    m_mailConfig->setVisible(bool(openMailConfiguration));
}

void TProperties::setPortThreads(int running)
{
    m_portThreadsLabel->setText(QStringLiteral("Threads: ") + QString::number(running));
}

void TProperties::setSearchThreads(int running)
{
    m_searchThreadsLabel->setText(QStringLiteral("Thr_Ran: ") + QString::number(running));
}

QLabel *TProperties::countLabel(int type, bool inTree) const
{
    const QList<QLabel *> &labels = inTree ? m_inTree : m_totals;
    return (type >= 0 && type < labels.size()) ? labels.at(type) : nullptr;
}

QRadioButton *TProperties::modeRadio(int mode) const
{
    return qobject_cast<QRadioButton *>(m_modes->button(mode));
}

void TProperties::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TProperties::FormShow()
{
    m_filling = true;
    const ProjectSettings &s = m_project.settings;
    const QFileInfo file(s.projectFile);
    const QString name = s.projectFile.isEmpty() ? QStringLiteral("<Untitled project>") : file.fileName();
    setWindowTitle(QStringLiteral("Project properties") + QStringLiteral(": ") + name);

    m_appliedColor = s.linkColor;
    m_appliedWidth = qBound(1, s.linkWidth, 20);
    m_penColor = mapColor(m_appliedColor);
    m_width->setValue(m_appliedWidth);
    showPen();

    fillGeneralPage();

    m_interval->setText(QString::number(s.analysisInterval));
    if (QAbstractButton *r = m_modes->button(qBound(1, s.analysisMode, 3)))
        r->setChecked(true);

    m_portThreads->setText(QString::number(s.portCheckThreadLimit));
    m_searchThreads->setText(QString::number(s.searchThreadLimit));

    fillConnectionPage();
    m_advancedEdited = false;
    m_filling = false;
}

void TProperties::fillGeneralPage()
{
    const ProjectSettings &s = m_project.settings;
    const QFileInfo file(s.projectFile);
    const QString name = s.projectFile.isEmpty() ? QStringLiteral("<Untitled project>") : file.fileName();
    m_name->setText(name);
    m_name->setToolTip(name);
    if (s.projectFile.isEmpty()) {
        m_path->setText(QStringLiteral("-----"));
    } else {
        QString folder = s.projectFile.left(s.projectFile.size() - file.fileName().size());
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        m_path->setText(folder);
    }
    const IntervalRules::TypeCounts counts = IntervalRules::countTypes(m_project);
    m_total->setText(QString::number(counts.existing));
    for (int t = 0; t < 13; ++t) {
        m_totals[t]->setText(QString::number(counts.total[t]));
        m_inTree[t]->setText(QString::number(counts.inTree[t]));
    }
    m_size->setText(QStringLiteral("Size") + QStringLiteral(": ") + QString::number(s.backgroundWidth)
                    + QStringLiteral(" x ") + QString::number(s.backgroundHeight) + QStringLiteral(" pixels."));
    m_maximum->setText(QString::number(IntervalRules::maximumNewMachines(counts.existing)));
}

void TProperties::showSoundFile(QLineEdit *box, const QString &path)
{
    box->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
    box->setToolTip(path);
    box->setCursorPosition(0);
}

void TProperties::fillConnectionPage()
{
    const ProjectSettings &s = m_project.settings;
    m_lostWindow->setChecked(s.lostShowWindow);
    m_lostSound->setChecked(s.lostPlaySound);
    m_lostPath = s.lostSoundFile;
    showSoundFile(m_lostSoundBox, m_lostPath);
    (s.lostSoundOnce ? m_lostOnce : m_lostLoop)->setChecked(true);
    m_lostGroup->setEnabled(s.lostPlaySound);

    m_restoredWindow->setChecked(s.restoredShowWindow);
    m_restoredSound->setChecked(s.restoredPlaySound);
    m_restoredPath = s.restoredSoundFile;
    showSoundFile(m_restoredSoundBox, m_restoredPath);
    (s.restoredSoundOnce ? m_restoredOnce : m_restoredLoop)->setChecked(true);
    m_restoredGroup->setEnabled(s.restoredPlaySound);

    m_mail->setChecked(s.restoredSendMail);
    m_mailGroup->setEnabled(s.restoredSendMail);
    m_addressBox->clear();
    QStringList book = AddressBook::load(m_programFolder);
    std::sort(book.begin(), book.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_addressBox->addItems(book);
    m_addressBox->setCurrentIndex(-1);
    m_addressBox->setEditText(QString());
    m_addressList->clear();
    for (const QString &a : splitCommaList(s.restoredMailList))
        if (!a.trimmed().isEmpty())
            m_addressList->addItem(a.trimmed());
    refreshMailMark();
}

void TProperties::showPen()
{
    QPalette pal = m_sample->palette();
    pal.setColor(QPalette::Window, m_penColor);
    m_sample->setPalette(pal);
    m_preview->setPen(m_penColor, m_width->value());
}

bool TProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_interval && event->type() == QEvent::FocusIn && !m_filling) {
        // the user's way into the box, not the focus landing there when the window shows
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason)
            chooseUserDefined();
    } else if (watched == m_addressBox->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addAddress();
            return true;
        }
    } else if (watched == m_sample && event->type() == QEvent::MouseButtonRelease) {
        selectColor();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TProperties::modeClicked(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    const qint64 n = m_engine.analysedCount();
    const qint64 t = m_engine.maxAnalysedTimeout();
    m_interval->setText(QString::number(IntervalRules::intelligentInterval(mode, n, t)));
}

void TProperties::chooseUserDefined()
{
    if (QAbstractButton *r = m_modes->button(3))
        r->setChecked(true);
}

void TProperties::jogMoved(qint64 value)
{
    m_interval->setText(QString::number(value));
}

void TProperties::soundClicked(bool lost)
{
    (lost ? m_lostGroup : m_restoredGroup)->setEnabled((lost ? m_lostSound : m_restoredSound)->isChecked());
}

void TProperties::browseSound(bool lost)
{
    // Linux names are case-sensitive: both spellings of the suffix are listed
    const QString path = Prompts::instance().openFileName(this, QStringLiteral("Buscar sonido..."), m_programFolder,
                                                          QStringLiteral("*.WAV (waveform audio) (*.wav *.WAV)"));
    if (path.isEmpty())
        return;
    if (path.contains(u'\n') || path.contains(u'\r')) {
        // the project file keeps one value per line: such a name could not be stored
        Prompts::instance().message(this, Taccionesatomar::lineBreakInNameText(path));
        return;
    }
    (lost ? m_lostPath : m_restoredPath) = path;
    showSoundFile(lost ? m_lostSoundBox : m_restoredSoundBox, path);
}

void TProperties::mailClicked(bool checked)
{
    if (m_mailConfigured && m_mailConfigured()) {
        m_mailGroup->setEnabled(checked);
        return;
    }
    m_mail->setChecked(false);
    m_mailGroup->setEnabled(false);
    if (!checked)
        return;
    const auto answer = Prompts::instance().ask(this, QMessageBox::Information, QStringLiteral("Email configuration"),
                                                MailQuestionText, QMessageBox::Ok | QMessageBox::Cancel,
                                                QMessageBox::Ok);
    if (answer == QMessageBox::Ok && openMailConfiguration)
        openMailConfiguration(this);
}

void TProperties::addAddress()
{
    AddressList::addTyped(this, m_addressBox, m_addressList, m_programFolder);
}

void TProperties::deleteAddress()
{
    AddressList::deleteSelected(m_addressList);
}

void TProperties::selectColor()
{
    const std::optional<QColor> c = colorChooser()(this, m_penColor);
    if (!c)
        return;
    m_penColor = *c;
    showPen();
}

void TProperties::defaultLook()
{
    m_penColor = mapColor(DefaultLinkColor);
    m_width->setValue(DefaultLinkWidth);
    showPen();
}

bool TProperties::applyChanges()
{
    bool error = false;
    ProjectSettings &s = m_project.settings;

    // 1. the interval
    const QString text = m_interval->text().trimmed();
    bool number = false;
    const qint64 value = text.toLongLong(&number);
    if (!number || value < 1) {
        Prompts::instance().message(this, NoIntervalText);
        m_interval->setFocus(Qt::OtherFocusReason);
        error = true;
    } else {
        const qint64 largest = m_engine.maxAnalysedTimeout();
        bool minimum = false;
        if (value < largest && !m_project.isLoading()) {
            minimum = Prompts::instance().ask(this, QMessageBox::Information, QStringLiteral("Generar intervalo mínimo"),
                                              MinimumQuestionText, QMessageBox::Ok | QMessageBox::Cancel,
                                              QMessageBox::Ok)
                == QMessageBox::Ok;
        }
        if (minimum) {
            modeRadio(2)->setChecked(true);
            s.analysisMode = 2;
            m_engine.recalculateCycleInterval();
            m_interval->setText(QString::number(s.analysisInterval));
        } else {
            m_engine.applyUserInterval(value);
        }
        m_project.setModified(true);
    }
    // 2. the mode
    s.analysisMode = qBound(1, m_modes->checkedId(), 3);
    // 3. the label: the interval in force, exactly
    m_engine.showExactInterval();

    // 4 to 7. the connection's loss and return
    s.lostShowWindow = m_lostWindow->isChecked();
    auto sound = [](QCheckBox *check, const QString &path, QGroupBox *group, bool &play, QString &file) {
        if (check->isChecked() && !path.trimmed().isEmpty()) {
            play = true;
            file = path;
        } else {
            play = false;
            if (check->isChecked())
                group->setEnabled(false);
        }
    };
    sound(m_lostSound, m_lostPath, m_lostGroup, s.lostPlaySound, s.lostSoundFile);
    s.lostSoundOnce = m_lostOnce->isChecked();
    s.restoredShowWindow = m_restoredWindow->isChecked();
    sound(m_restoredSound, m_restoredPath, m_restoredGroup, s.restoredPlaySound, s.restoredSoundFile);
    s.restoredSoundOnce = m_restoredOnce->isChecked();

    // 8. the e-mail
    if (m_mail->isChecked() && m_addressList->count() > 0) {
        QStringList addresses;
        for (int i = 0; i < m_addressList->count(); ++i)
            addresses << m_addressList->item(i)->text();
        s.restoredSendMail = true;
        s.restoredMailList = joinCommaList(addresses);
    } else {
        s.restoredSendMail = false;
        if (m_mail->isChecked())
            m_mailGroup->setEnabled(false);
    }

    // 9. the link look: settings, lines and overview together; Cancel keeps it from now on
    const BgrColor color = toBgr(m_penColor);
    const int width = m_width->value();
    if (color != s.linkColor || width != s.linkWidth) {
        if (m_scene) {
            m_scene->applyLinkPen(color, width);
        } else {
            s.linkColor = color;
            s.linkWidth = width;
        }
    }
    m_appliedColor = color;
    m_appliedWidth = width;

    // 10. the thread limits
    if (m_advancedEdited) {
        if (m_allow->isChecked()) {
            const QString refusal = IntervalRules::threadLimitRefusal(m_portThreads->text(), m_searchThreads->text());
            if (refusal.isEmpty()) {
                s.portCheckThreadLimit = m_portThreads->text().trimmed().toInt();
                s.searchThreadLimit = m_searchThreads->text().trimmed().toInt();
            } else {
                Prompts::instance().message(this, refusal);
                error = true;
            }
        } else {
            Prompts::instance().message(this, AdvancedNoticeText);
            error = true;
        }
        m_allow->setChecked(false);
        m_advancedEdited = false;
    }

    // 11.
    m_project.setModified(true);
    return error;
}

void TProperties::okClicked()
{
    if (!applyChanges())
        accept();
}
