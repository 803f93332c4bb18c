#pragma once

#include <QAbstractButton>

// A control-panel picture: one picture for each of its looks. The look follows the
// state the owner sets; while the mouse button is down it shows the pressed picture;
// disabled, it shows the disabled picture and takes no clicks.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    // The pictures are ":/pictures/shell/<base>-off.svg", "-on.svg", "-pressed.svg" and "-disabled.svg".
    PictureButton(const QString &name, const QString &base, QWidget *parent = nullptr);

    // The lit look (PlayON), or the normal one (PlayOFF).
    void setLit(bool lit);
    bool isLit() const { return m_lit; }
    // The picture now shown: "on", "off", "pressed" or "disabled".
    QString look() const;

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_base;
    bool m_lit = false;
};
