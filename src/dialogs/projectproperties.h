#pragma once

#include "model/colortext.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class AnalysisEngine;
class IntervalJog;
class MapScene;
class Project;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TextBox;

// The link look drawn as the window's preview: three lines on white.
class LinkPreview : public QWidget
{
    Q_OBJECT
public:
    explicit LinkPreview(QWidget *parent = nullptr);
    void setPen(const QColor &color, int width);
    QSize sizeHint() const override { return {260, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_width = 3;
};

// The project properties window: a summary of the project and the project-wide
// settings (analysis interval and mode, the connection-control actions, the link
// look, the thread limits). Most values reach the settings through "Apply" or
// "OK". The link look is a preview in the window until Apply, which gives it to
// the settings, the map's lines and the overview together. Made per opening and
// deleted when it closes.
class TProperties : public QDialog
{
    Q_OBJECT

public:
    enum Page { GeneralPage = 0, AnalysisPage, ConnectionPage, VisualPage, AdvancedPage };

    TProperties(Project &project, AnalysisEngine &engine, MapScene *scene, const QString &programFolder,
                QWidget *parent = nullptr);
    ~TProperties() override;

    void setPage(int page);
    int page() const;

    // Opens the program configuration window on its e-mail page ("Email configuration..."
    // and the mail question's OK). While unset the button is out of sight (set it before
    // the window shows, or call refreshMailMark() after).
    std::function<void(QWidget *parent)> openMailConfiguration;
    // Whether the outgoing mail account is configured (the "*" mark and the question follow it).
    void setMailAccountQuery(std::function<bool()> configured);
    // Shows or hides the "*" mark (and the "Email configuration..." button) after the mail
    // account or the opener may have changed.
    void refreshMailMark();

    // The live thread counts of the port checks and of the range search.
    void setPortThreads(int running);
    void setSearchThreads(int running);

    // Apply; true when it showed an error message (OK then keeps the window open).
    bool applyChanges();

    // The colour chooser of "Select..." (a person's dialog unless a test stands in).
    using ColorChooser = std::function<std::optional<QColor>(QWidget *parent, const QColor &initial)>;
    static ColorChooser &colorChooser();

    // The controls, for the tests and the screenshots.
    QTabWidget *pages() const { return m_pages; }
    QLabel *countLabel(int type, bool inTree) const;
    QLabel *totalLabel() const { return m_total; }
    QLabel *maximumLabel() const { return m_maximum; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *pathLabel() const { return m_path; }
    QLabel *sizeLabel() const { return m_size; }
    QRadioButton *modeRadio(int mode) const;
    TextBox *intervalBox() const { return m_interval; }
    QLabel *breakdownLabel() const { return m_breakdown; }
    IntervalJog *jog() const { return m_jog; }
    QCheckBox *lostWindowCheck() const { return m_lostWindow; }
    QCheckBox *lostSoundCheck() const { return m_lostSound; }
    QLineEdit *lostSoundBox() const { return m_lostSoundBox; }
    QGroupBox *lostSoundGroup() const { return m_lostGroup; }
    QPushButton *lostBrowseButton() const { return m_lostBrowse; }
    QRadioButton *lostOnceRadio() const { return m_lostOnce; }
    QRadioButton *lostLoopRadio() const { return m_lostLoop; }
    QCheckBox *restoredWindowCheck() const { return m_restoredWindow; }
    QCheckBox *restoredSoundCheck() const { return m_restoredSound; }
    QLineEdit *restoredSoundBox() const { return m_restoredSoundBox; }
    QGroupBox *restoredSoundGroup() const { return m_restoredGroup; }
    QPushButton *restoredBrowseButton() const { return m_restoredBrowse; }
    QRadioButton *restoredOnceRadio() const { return m_restoredOnce; }
    QRadioButton *restoredLoopRadio() const { return m_restoredLoop; }
    QCheckBox *mailCheck() const { return m_mail; }
    QGroupBox *mailGroup() const { return m_mailGroup; }
    QComboBox *addressBox() const { return m_addressBox; }
    QListWidget *addressList() const { return m_addressList; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *mailConfigurationButton() const { return m_mailConfig; }
    QLabel *mailMark() const { return m_mark; }
    QSpinBox *widthBox() const { return m_width; }
    QPushButton *selectColorButton() const { return m_selectColor; }
    QPushButton *defaultLookButton() const { return m_defaultLook; }
    LinkPreview *preview() const { return m_preview; }
    QColor previewColor() const { return m_penColor; }
    TextBox *portThreadsBox() const { return m_portThreads; }
    TextBox *searchThreadsBox() const { return m_searchThreads; }
    QPushButton *portDefaultButton() const { return m_portDefault; }
    QPushButton *searchDefaultButton() const { return m_searchDefault; }
    QCheckBox *allowCheck() const { return m_allow; }
    QLabel *portThreadsLabel() const { return m_portThreadsLabel; }
    QLabel *searchThreadsLabel() const { return m_searchThreadsLabel; }
    bool advancedEdited() const { return m_advancedEdited; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildAnalysisPage();
    QWidget *buildConnectionPage();
    QWidget *buildVisualPage();
    QWidget *buildAdvancedPage();
    QGroupBox *buildSoundGroup(QWidget *page, QLineEdit *&box, QPushButton *&browse, QRadioButton *&once,
                               QRadioButton *&loop);

    // FormShow: every box from the project, no user handler run.
    void FormShow();
    void fillGeneralPage();
    void fillConnectionPage();
    void showSoundFile(QLineEdit *box, const QString &path);
    void showPen();

    // The user's handlers.
    void modeClicked(int mode);
    void chooseUserDefined();
    void jogMoved(qint64 value);
    void browseSound(bool lost);
    void soundClicked(bool lost);
    void mailClicked(bool checked);
    void addAddress();
    void deleteAddress();
    void selectColor();
    void defaultLook();
    void okClicked();

    Project &m_project;
    AnalysisEngine &m_engine;
    MapScene *m_scene;
    QString m_programFolder;
    std::function<bool()> m_mailConfigured;
    bool m_filling = false;
    bool m_advancedEdited = false;
    // The sound files chosen in the window (the boxes show only their names).
    QString m_lostPath;
    QString m_restoredPath;
    // The link look: the one in force (opening or last Apply) and the preview's.
    BgrColor m_appliedColor = 0xC0C0C0;
    int m_appliedWidth = 3;
    QColor m_penColor;

    QTabWidget *m_pages = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_path = nullptr;
    QLabel *m_total = nullptr;
    QList<QLabel *> m_totals;
    QList<QLabel *> m_inTree;
    QLabel *m_size = nullptr;
    QLabel *m_maximum = nullptr;
    QButtonGroup *m_modes = nullptr;
    TextBox *m_interval = nullptr;
    QLabel *m_breakdown = nullptr;
    IntervalJog *m_jog = nullptr;
    QCheckBox *m_lostWindow = nullptr;
    QCheckBox *m_lostSound = nullptr;
    QGroupBox *m_lostGroup = nullptr;
    QLineEdit *m_lostSoundBox = nullptr;
    QPushButton *m_lostBrowse = nullptr;
    QRadioButton *m_lostOnce = nullptr;
    QRadioButton *m_lostLoop = nullptr;
    QCheckBox *m_restoredWindow = nullptr;
    QCheckBox *m_restoredSound = nullptr;
    QGroupBox *m_restoredGroup = nullptr;
    QLineEdit *m_restoredSoundBox = nullptr;
    QPushButton *m_restoredBrowse = nullptr;
    QRadioButton *m_restoredOnce = nullptr;
    QRadioButton *m_restoredLoop = nullptr;
    QCheckBox *m_mail = nullptr;
    QGroupBox *m_mailGroup = nullptr;
    QComboBox *m_addressBox = nullptr;
    QListWidget *m_addressList = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_mailConfig = nullptr;
    QLabel *m_mark = nullptr;
    QSpinBox *m_width = nullptr;
    QLabel *m_sample = nullptr;
    QPushButton *m_selectColor = nullptr;
    QPushButton *m_defaultLook = nullptr;
    LinkPreview *m_preview = nullptr;
    TextBox *m_portThreads = nullptr;
    TextBox *m_searchThreads = nullptr;
    QPushButton *m_portDefault = nullptr;
    QPushButton *m_searchDefault = nullptr;
    QCheckBox *m_allow = nullptr;
    QLabel *m_portThreadsLabel = nullptr;
    QLabel *m_searchThreadsLabel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};
