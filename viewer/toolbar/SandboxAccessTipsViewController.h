#pragma once
// The tip the viewer's toolbar shows when the folder of the opened file could
// not be read: OK asks the delegate to open the folder panel (so the user
// grants access), Cancel hides the tip.
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;
class SandboxAccessTipsViewController;
class ZBNineSliceImageView;
class ZBNormalCustomButton;

class SandboxAccessTipsViewControllerDelegate {
public:
    virtual ~SandboxAccessTipsViewControllerDelegate() = default;
    // True when the request was carried out; the tip then hides.
    virtual bool okWasClickedForSandboxAccessTipsViewController(SandboxAccessTipsViewController *) { return false; }
};

class SandboxAccessTipsViewController : public QObject {
    Q_OBJECT
public:
    SandboxAccessTipsViewController();
    ~SandboxAccessTipsViewController() override;

    void showTips();
    void hideTips();
    void showHideTipsByCheckingStatus();
    void okButtonClicked();
    void cancelButtonClicked();

    bool showStatus() const { return m_showStatus; }
    SandboxAccessTipsViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(SandboxAccessTipsViewControllerDelegate *delegate) { m_delegate = delegate; }
    QWidget *parentView() const { return m_parentView; }
    void setParentView(QWidget *parentView) { m_parentView = parentView; }

    QWidget *view() const;
    ZBNormalCustomButton *btnOK() const { return m_btnOK; }
    ZBNormalCustomButton *btnCancel() const { return m_btnCancel; }
    QLabel *txtTips() const { return m_txtTips; }

private:
    void awakeFromNib();

    QPointer<ZBNineSliceImageView> m_view;
    QLabel *m_txtTips = nullptr;
    ZBNormalCustomButton *m_btnOK = nullptr;
    ZBNormalCustomButton *m_btnCancel = nullptr;
    SandboxAccessTipsViewControllerDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_parentView;
    bool m_showStatus = false;
};
