#pragma once
// One row of a pop-up menu: a simulated button with a background colour, a
// check-mark or plain icon and a title, each by visual state. A row that its
// menu's delegate disables is drawn disabled but still sends its click (the
// delegate checks its own conditions).
#include "kit/ZBSimButtonBase.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <QLabel>
#include "kit/ZBPopMenuViewItem.h"

class ZBPopMenuItemView : public ZBSimButtonBase {
    Q_OBJECT
public:
    explicit ZBPopMenuItemView(QWidget *parent = nullptr);

    ZBPopMenuViewItem *popMenuViewItem() const { return m_popMenuViewItem; }
    void setPopMenuViewItem(ZBPopMenuViewItem *item) { m_popMenuViewItem = item; }
    QLabel *txtItemTitle() const { return m_txtItemTitle; }
    void setTxtItemTitle(QLabel *field);

    // Title from the data source, empty caches, the title field's colour as the normal colour.
    void awakeFromNib();
    // Each colour is stored only when valid.
    void setItemTitleNormalColor(const QColor &normal, const QColor &push);
    // Stored (as an RGB colour) when valid, as the Roll background.
    void setItemBkgrdRollColor(const QColor &color);

    // The width of the state-0 check mark when the data source names one, else of the state-0 icon.
    double buttonIconWidth();
    double itemWidthToFit();

    QColor bkColorByState(int state);
    QImage imageByState(int state, bool forCheckButton);
    QString itemTitle() const;
    QString buttonImageName() const { return iconImageName(false); }
    QString checkButtonImageName() const { return iconImageName(true); }
    QString iconImageName(bool check) const;
    // The state drawn: Disabled when the menu's delegate disables the row.
    int drawnState() const;

    void updateButtonUI() override;
    // The keyboard's highlight, shown as the pointer's.
    void setHighlighted(bool highlighted);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTitle();
    bool enabledByDelegate() const;

    QPointer<ZBPopMenuViewItem> m_popMenuViewItem;
    QPointer<QLabel> m_txtItemTitle;
    QHash<int, QColor> m_bkgrdColors;
    QHash<int, QImage> m_buttonImages;
    QHash<int, QImage> m_checkButtonImages;
    QColor m_itemTitleNormalColor;
    QColor m_itemTitlePushColor;
};
