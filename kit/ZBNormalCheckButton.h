#pragma once
// A check box or radio button: a state image at its own size left of a title
// field. The images are named by suffix after a base name ("icon_chck",
// "icon_rado"): "_ON" whenever the box is checked, then "_ROLL", "_PUSH" or
// "_DISABLE", with the fall-backs of the state-image buttons. Images are looked
// up again on every draw. The button never checks itself: its action's
// handler sets the state.
#include "kit/ZBSimButtonBase.h"

#include <QColor>
#include <QImage>
#include <QPointer>

class QLabel;

class ZBNormalCheckButton : public ZBSimButtonBase {
    Q_OBJECT
public:
    // Comes with a white title field right of a 16-point image.
    explicit ZBNormalCheckButton(QWidget *parent = nullptr);

    QLabel *textButtonTitle() const { return m_textButtonTitle; }
    void setTextButtonTitle(QLabel *field);
    // Keeps the title field's colour as its normal colour.
    void awakeFromNib();

    // The check state, 0 off or 1 on; setting it always redraws.
    int state() const override { return m_checkState; }
    void setState(int state) override;

    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName);
    int iconLeftMargin() const { return m_iconLeftMargin; }
    void setIconLeftMargin(int margin) { m_iconLeftMargin = margin; }
    QColor buttonTitleNormalColor() const { return m_buttonTitleNormalColor; }

    // A visual state 0 to 3, with the On images when checked.
    QImage imageByState(int visualState) const;
    QImage imageByState_(int combinedState) const;
    // The state whose image stands in for a missing one (-1: none).
    static int imageFallbackState(int combinedState);
    // Where the image of that size is drawn, in this view.
    QRectF imageRect(const QSizeF &imageSize) const;

    // Sets the title and widens the button to fit it.
    void setTitle(const QString &title);
    QString title() const;
    // Width: the title field's x + its rounded text width + 9; height kept.
    void updateButtonFrame();
    // That width for a title field at x whose text is titleWidth wide (rounded half away from zero).
    static int buttonWidthForTitle(qreal fieldX, qreal titleWidth);

    void updateButtonUI() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QLabel> m_textButtonTitle;
    int m_checkState = 0;
    QString m_imageName;
    int m_iconLeftMargin = 15;
    QColor m_buttonTitleNormalColor;
};
