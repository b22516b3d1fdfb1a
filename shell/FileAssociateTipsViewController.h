#pragma once
// A band across the top of the main window offering to make this program the
// default viewer of every image type it reads. Shown until the user answers
// once: OK takes every readable type, Configure opens the File Association
// page with every row checked, the close button declines.
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;
class ZBButton;
class ZBNineSliceImageView;
class ZBNormalCustomButton;
class MainConfig;

class FileAssociateTipsViewController : public QObject {
    Q_OBJECT
public:
    struct Actions {
        MainConfig *config = nullptr;
        QString appName;
        std::function<void()> associateAll;              // OK
        std::function<void()> configure;                 // Configure
        std::function<int()> currentShowMode;            // the main window's show mode
    };

    explicit FileAssociateTipsViewController(Actions actions);
    ~FileAssociateTipsViewController() override;

    QWidget *parentView() const { return m_parentView; }
    void setParentView(QWidget *parentView) { m_parentView = parentView; }

    void show(bool show);
    bool isShown() const;
    void closeButtonClicked();
    void configButtonClicked();
    void okButtonClicked();
    void hideWithUpdateConfig();

    QWidget *view() const;
    ZBNormalCustomButton *btnOK() const { return m_btnOK; }
    ZBNormalCustomButton *btnConfig() const { return m_btnConfig; }
    ZBButton *btnClose() const { return m_btnClose; }
    QLabel *txtInfo() const { return m_txtInfo; }

    // Keeps the band along the top edge when the parent is resized.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    void registNotifications(bool regist);
    void layoutInParent();

    Actions m_actions;
    QPointer<QWidget> m_parentView;
    QPointer<ZBNineSliceImageView> m_nineSliceImageViewThumbBkgrd;
    ZBButton *m_btnClose = nullptr;
    QLabel *m_txtInfo = nullptr;
    ZBNormalCustomButton *m_btnConfig = nullptr;
    ZBNormalCustomButton *m_btnOK = nullptr;
    bool m_observing = false;
};
