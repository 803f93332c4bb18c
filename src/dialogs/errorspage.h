#pragma once

#include "model/alarmconfig.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class TextBox;

// Page 3, "Individual errors control": the eight error conditions of a machine,
// each with its limit boxes and its six action pictures, edited on a working
// copy of the machine's alarm configuration that Apply writes back.
class ErrorsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorsPage(QWidget *parent = nullptr);

    // The showing step: rows scrolled to the top and left, hint lines cleared,
    // the working copy and the nine limit boxes taken from a configuration, each row displayed.
    void showConfig(const AlarmConfig &config);

    AlarmConfig &working() { return m_working; }
    const AlarmConfig &working() const { return m_working; }
    // Shows row c from the working matrix: unchecked and six disabled "off" pictures
    // when column 0 is below 0; otherwise checked and each picture "on" or "off".
    void displayRow(int condition);
    void clearHints();

    // The limit boxes in conditionLimits order, and the label each one is known by.
    TextBox *limitBox(int index) const { return m_limits[size_t(index)]; }
    QString limitText(int index) const;
    static QString limitLabel(int index);
    QCheckBox *conditionBox(int condition) const { return m_checks[size_t(condition)]; }
    // Action pictures by matrix column 1..6.
    QToolButton *actionPicture(int condition, int column) const;
    QLabel *hintLine(int condition) const { return m_hints[size_t(condition)]; }
    QLabel *heading() const { return m_heading; }
    QScrollArea *rowsArea() const { return m_scroll; }
    // Which picture a button shows ("on" or "off").
    static bool showsOn(const QToolButton *picture);

    // The action configuration dialog of a sound (column 2), e-mail (3) or execute
    // (4) action, for one condition of this page's working copy. When the user
    // enables the action there, the dialog writes its data into working(), sets the
    // matrix value to 1 and calls displayRow. Until that dialog is registered, a
    // click on such an "off" picture does nothing.
    using ActionDialogOpener = std::function<void(ErrorsPage *page, int condition, int column)>;
    static ActionDialogOpener &actionDialogOpener();

    static QString actionHint(int column);
    static QString actionHintLine(int column);

signals:
    // The user checked or unchecked a condition (the project is marked at once).
    void conditionToggled(int condition, bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pictureClicked(int condition, int column);
    void checkClicked(int condition, bool on);

    AlarmConfig m_working;
    QLabel *m_heading;
    QScrollArea *m_scroll;
    std::array<QCheckBox *, ConditionCount> m_checks{};
    std::array<TextBox *, ConditionLimitCount> m_limits{};
    std::array<std::array<QToolButton *, 6>, ConditionCount> m_pictures{};
    std::array<QLabel *, ConditionCount> m_hints{};
};
