#pragma once
// The tip shown on the first entry ever into the favorites: a dimmed layer
// over the main window with a line of text on how to go back to the photos,
// and a close button. A click on the layer or the button tells the delegate.
#include <QPointer>
#include <QWidget>

class FavoriteIntroTipsViewController;
class QLabel;
class ZBButton;

class FavoriteIntroTipsViewControllerDelegate {
public:
    virtual ~FavoriteIntroTipsViewControllerDelegate() = default;
    virtual void closeClickedOnFavoriteIntroTipsViewController(FavoriteIntroTipsViewController *) {}
};

class FavoriteIntroTipsViewController {
public:
    FavoriteIntroTipsViewController();
    ~FavoriteIntroTipsViewController();

    void showTips();
    void hideTips();
    void performHide();
    bool showStatus() const { return m_showStatus; }
    QWidget *parentView() const { return m_parentView; }
    void setParentView(QWidget *view) { m_parentView = view; }
    void setDelegate(FavoriteIntroTipsViewControllerDelegate *delegate) { m_delegate = delegate; }
    QWidget *view() const { return m_view; }
    ZBButton *btnClose() const { return m_btnClose; }
    QLabel *txtTipsExitFavorite() const { return m_text; }

private:
    void showHideTipsByCheckingStatus();

    QPointer<QWidget> m_view;
    ZBButton *m_btnClose = nullptr;
    QLabel *m_text = nullptr;
    QPointer<QWidget> m_parentView;
    FavoriteIntroTipsViewControllerDelegate *m_delegate = nullptr;
    bool m_showStatus = false;
};
