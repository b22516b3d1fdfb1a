#pragma once
// The one-time tip over the main window that explains the viewer's heart
// button and the favorites box: a dimming overlay with two texts, each
// against a pointer line aimed at its control, and a close button. A click
// anywhere asks the delegate to close it; the tip stays until it is hidden.
#include "kit/ZBBkgrdImageTextView.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class LoveIntroTipsViewController;
class QLabel;
class ZBButton;
class ZBImageView;

class LoveIntroTipsViewControllerDelegate {
public:
    virtual ~LoveIntroTipsViewControllerDelegate() = default;
    virtual void closeClickedOnLoveIntroTipsViewController(LoveIntroTipsViewController *) {}
};

class LoveIntroTipsViewController : public QObject, private ZBOverlapIntroTipsViewDelegate {
    Q_OBJECT
public:
    LoveIntroTipsViewController();
    ~LoveIntroTipsViewController() override;

    void showTips();
    void hideTips();
    void showHideTipsByCheckingStatus();
    void closeButtonClicked();
    void performHide();
    bool showStatus() const { return m_showStatus; }

    QWidget *parentView() const { return m_parentView; }
    void setParentView(QWidget *parentView) { m_parentView = parentView; }
    LoveIntroTipsViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(LoveIntroTipsViewControllerDelegate *delegate) { m_delegate = delegate; }
    // Where the heart button and the favorites box are, in the parent's
    // coordinates; the pointer lines aim at them.
    void setTargets(const QRect &favoriteButton, const QRect &favoritesBox);

    ZBOverlapIntroTipsView *view() const { return m_view; }
    QLabel *txtTipsLeft() const { return m_txtTipsLeft; }
    QLabel *txtTipsRight() const { return m_txtTipsRight; }
    ZBButton *btnClose() const { return m_btnClose; }

private:
    void awakeFromNib();
    void layoutTips();
    void mouseDownOnOverlapIntroTipsView(ZBOverlapIntroTipsView *) override { performHide(); }

    QPointer<ZBOverlapIntroTipsView> m_view;
    ZBButton *m_btnClose = nullptr;
    QLabel *m_txtTipsLeft = nullptr;
    QLabel *m_txtTipsRight = nullptr;
    ZBImageView *m_imageViewLeftLine = nullptr;
    ZBImageView *m_imageViewRightLine = nullptr;
    QPointer<QWidget> m_parentView;
    LoveIntroTipsViewControllerDelegate *m_delegate = nullptr;
    bool m_showStatus = false;
    QRect m_favoriteButton, m_favoritesBox;
};
