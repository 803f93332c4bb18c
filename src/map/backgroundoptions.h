#pragma once

#include <QDialog>
#include <QImage>

class DigitBox;
class MapEditor;
class Overview;
class Project;
class QLabel;
class QPushButton;
class QRadioButton;

// The background options window (Topcionesplano): the map's size and an optional
// plan picture under the machines. It composes the background in a work picture
// of the full map size, shows a preview, and on Apply resizes the map and paints
// the composed background into it. The project reader and New project drive it
// in loading mode (no file dialog, no questions).
class BackgroundOptions : public QDialog
{
    Q_OBJECT

public:
    BackgroundOptions(Project &project, MapEditor *editor, Overview *overview, QWidget *parent = nullptr);

    // Shows the window modally (the Background commands).
    int showModal();
    // Loading mode: brings the window in line with the project (size, picture, mode) and applies it,
    // without a message box. A map size outside 800..9999 x 600..9999 is brought to the nearest limit;
    // a picture that cannot be read is dropped from the project, as a missing one is.
    void loadForProject();
    // What the last loadForProject could not do with the project's picture (for the live log):
    // the picture's path and why, in a few words; an empty path when all went well.
    struct PictureProblem {
        QString file;
        QString reason;
    };
    PictureProblem pictureProblem() const { return m_pictureProblem; }

    // The operations behind the controls.
    void showing();
    bool browse();                 // false when cancelled or when the picture could not be read
    bool loadImageFile(const QString &path);   // on failure, readError() says why
    QString readError() const { return m_readError; }
    void compose(int mode);
    void dropImage();              // "Clear image" and the main window's "Clear background image"
    void sizeBoxChanged();
    bool apply();                  // true unless the status line stopped it
    void ok();
    void cancel();
    void choosePersonalized();
    void chooseFit();
    void chooseImageOption();

    // What the window shows.
    QSize workSize() const { return m_workSize; }
    QImage workPicture() const;
    QImage previewPicture() const { return m_preview; }
    QSize previewSize() const { return m_preview.size(); }
    QString statusText() const;
    QString mapSizeText() const;
    QString imageSizeText() const;
    QString imageNameText() const;
    bool hasImage() const { return !m_loaded.isNull(); }
    DigitBox *widthBox() const { return m_width; }
    DigitBox *heightBox() const { return m_height; }
    QRadioButton *personalizedButton() const { return m_personalized; }
    QRadioButton *fitButton() const { return m_fit; }
    QRadioButton *maintainButton() const { return m_maintain; }
    QRadioButton *stretchButton() const { return m_stretch; }

    // The preview's size for a work picture of w x h.
    static QSize previewSizeFor(int w, int h);
    // Whether a picture of this size may be made now (the budget is checked before allocating).
    static bool fitsBudget(const QSize &size);

private:
    int currentMode() const;
    bool validateBoxes();          // into the status line
    void setStatus(const QString &text);
    void rebuildPreview();
    void showNoImageTexts();
    void setSizeLine(int w, int h);
    void setImageChoicesEnabled(bool on);
    void setSizeControlsEnabled(bool on);

    Project &m_project;
    MapEditor *m_editor;
    Overview *m_overview;
    bool m_loading = false;
    QString m_dialogFile;          // the image dialog's file name
    QImage m_loaded;               // the plan as read (null: none)
    QImage m_work;                 // the composed background (null: plain white)
    QSize m_workSize;
    QImage m_preview;

    struct Saved {
        QImage preview;
        QSize workSize;
        QImage work;
        QString width, height;
        bool personalized = true, fit = false, maintain = true, stretch = false;
        bool maintainEnabled = false, stretchEnabled = false;
    } m_saved;

    QLabel *m_previewLabel;
    QLabel *m_mapSizeLine;
    QLabel *m_imageSizeLine;
    QLabel *m_imageName;
    QLabel *m_status;
    QLabel *m_widthLabel;
    QLabel *m_heightLabel;
    QLabel *m_pixelsLabel;
    DigitBox *m_width;
    DigitBox *m_height;
    QRadioButton *m_personalized;
    QRadioButton *m_fit;
    QRadioButton *m_maintain;
    QRadioButton *m_stretch;
    bool m_composing = false;
    PictureProblem m_pictureProblem;
    QString m_readError;
};
