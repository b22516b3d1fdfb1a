#pragma once
// A text link: a title field whose colour changes to the roll colour while
// the pointer is over it or it is pressed, with the pointing-hand cursor
// while enabled.
#include "kit/ZBSimButtonBase.h"

#include <QColor>
#include <QPointer>

class QLabel;

class ZBLinkButton : public ZBSimButtonBase {
    Q_OBJECT
public:
    // Comes with a title field over its bounds.
    explicit ZBLinkButton(QWidget *parent = nullptr);

    QLabel *textButtonTitle() const { return m_textButtonTitle; }
    void setTextButtonTitle(QLabel *field);
    // Keeps the title field's colour as the normal colour.
    void awakeFromNib();

    void setTitle(const QString &title);
    QString title() const;

    // No roll colour (invalid): the title colour never changes. Takes effect at the next state change.
    QColor rollTextColor() const { return m_rollTextColor; }
    void setRollTextColor(const QColor &color) { m_rollTextColor = color; }
    QColor normalTextColor() const { return m_normalTextColor; }

    // With a roll colour: the roll colour in Roll and Push, else the normal colour.
    void updateButtonUI() override;

protected:
    void resetCursorRects() override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QLabel> m_textButtonTitle;
    bool m_ownTitleLayout = false;
    QColor m_rollTextColor;
    QColor m_normalTextColor;
};
