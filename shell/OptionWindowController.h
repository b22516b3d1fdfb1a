#pragma once
// The preferences window: General (mouse wheel, zoom animation, keeping the
// zoom ratio, subfolders), File Information (the fields of the viewer's
// information line) and File Association (the image types that open with this
// program). The working state lives in OptionSettingsState; this class builds
// the controls, forwards clicks and draws the state.
#include "kit/ZBCustomWindow.h"
#include "shell/OptionSettingsState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class MainConfig;
class QPushButton;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ZBNormalCheckButton;
class ZBSimButtonBase;

class OptionWindowController : public QObject, public ZBCustomWindowDelegate {
    Q_OBJECT
public:
    struct Environment {
        MainConfig *config = nullptr;
        QStringList readableTypes;
        bool sandboxed = false;
        // Whether a type opens with this program now (the desktop's answer).
        OptionSettingsState::AssociationReader isOurs;
        // Makes this program the default of exactly these types; answers
        // why the desktop did not take them all (empty when it did).
        std::function<QString(const QStringList &types)> applyAssociations;
        // Whether the desktop knows this program (its desktop entry is
        // installed); without it the association rows cannot be set.
        std::function<bool()> desktopKnowsProgram;
    };

    OptionWindowController(Environment environment, QWidget *parentWindow);
    ~OptionWindowController() override;

    // The window, made on first use.
    ZBCustomWindow *optionWindow();
    // Tab 0 keeps the page; with associateAllFileTypes every row is checked
    // and Apply is enabled.
    void showWithTabType(OptionTabType tabType, bool associateAllFileTypes);
    void show() { showWithTabType(0, false); }
    void closeWindow();
    bool isVisible() const;

    void updateUI();
    void updateTabPage();
    void updateToolbar();
    void updateFileTypeAssociateState();
    void saveSettings();

    void okButtonClicked();
    void cancelButtonClicked();
    void applyButtonClicked();

    const OptionSettingsState &state() const { return m_state; }

    // Controls, for the window's users and tests.
    ZBNormalCheckButton *checkButtonForFileInfo(int fileInfoType) const { return m_fileInfoBtnAndTypeDict.value(fileInfoType); }
    ZBNormalCheckButton *chkEnableMouseWheel() const { return m_chkEnableMouseWheel; }
    ZBNormalCheckButton *rdoMouseWheelNavFile() const { return m_rdoMouseWheelNavFile; }
    ZBNormalCheckButton *rdoMouseWheelZoom() const { return m_rdoMouseWheelZoom; }
    ZBNormalCheckButton *chkEnableAnimationZoom() const { return m_chkEnableAnimationZoom; }
    ZBNormalCheckButton *chkKeepZoomRatio() const { return m_chkKeepZoomRatio; }
    ZBNormalCheckButton *chkViewPhotosInSubfolder() const { return m_chkViewPhotosInSubfolder; }
    QList<ZBNormalCheckButton *> associationRowButtons() const { return m_rowButtons; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnApply() const { return m_btnApply; }
    QToolButton *toolbarButton(OptionTabType tab) const { return m_tabButtons.value(tab); }
    QWidget *pageView(OptionTabType tab) const;

    // ZBCustomWindowDelegate: Esc closes like Cancel.
    bool customWindow(ZBCustomWindow *window, QKeyEvent *keyDown) override;
    // The window's own close button closes like Cancel.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // After a save that wrote changed settings ("didChangeOptionSetting" is posted too).
    void didChangeOptionSetting();

private:
    void windowDidLoad();
    QWidget *makeGeneralPage();
    QWidget *makeFileInfoPage();
    QWidget *makeFileAssociatePage();
    ZBNormalCheckButton *makeCheck(QWidget *parent, const QString &title, const QString &image,
                                   std::function<void()> onClick);
    void edited(bool changed);

    Environment m_env;
    QLabel *m_associationNote = nullptr;
    OptionSettingsState m_state;
    QPointer<QWidget> m_parentWindow;
    QPointer<ZBCustomWindow> m_window;
    QWidget *m_container = nullptr;
    QWidget *m_viewGeneralPage = nullptr;
    QWidget *m_viewFileInfoPage = nullptr;
    QWidget *m_viewFileAssocicatePage = nullptr;
    ZBNormalCheckButton *m_chkEnableMouseWheel = nullptr;
    ZBNormalCheckButton *m_rdoMouseWheelNavFile = nullptr;
    ZBNormalCheckButton *m_rdoMouseWheelZoom = nullptr;
    ZBNormalCheckButton *m_chkEnableAnimationZoom = nullptr;
    ZBNormalCheckButton *m_chkKeepZoomRatio = nullptr;
    ZBNormalCheckButton *m_chkViewPhotosInSubfolder = nullptr;
    QHash<int, ZBNormalCheckButton *> m_fileInfoBtnAndTypeDict;
    QList<ZBNormalCheckButton *> m_rowButtons;
    QHash<OptionTabType, QToolButton *> m_tabButtons;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnApply = nullptr;
};
