/*
 * Builds the preferences window on first use and keeps it for later showings, hiding it instead of
 * destroying it. A click on an option goes to m_state, and the update methods then copy the state
 * back to the controls, so m_state is the one place to read settings from. showWithTabType builds
 * the window if needed, lets the state reload, then refreshes and shows it. Apply and OK go
 * through saveSettings, which applies associations and announces written settings; Cancel, Esc and
 * the window's close button drop the edits.
 */
#include "shell/OptionWindowController.h"

#include "kit/ZBAlertSheet.h"

#include "foundation/MainConfig.h"
#include "kit/ZBDarkPalette.h"
#include "kit/ZBNormalCheckButton.h"
#include "platform/Event.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Resources::text;

constexpr int kRowHeight = 24;

constexpr int kTabIconSize = 28;

// The icons come from the theme or the style with margins of their own; each
// is cut to its drawn part and centred at one size, so the row lines up.
QIcon uniformIcon(const QIcon &icon)
{
    const qreal dpr = qApp->devicePixelRatio();
    const int side = int(kTabIconSize * dpr);
    const QImage source = icon.pixmap(QSize(kTabIconSize, kTabIconSize), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
    QRect drawn;
    // Finds the bounding box of the visible pixels; an alpha of 16 or less counts as empty, so a
    // faint edge does not widen it.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (qAlpha(source.pixel(x, y)) > 16)
                drawn |= QRect(x, y, 1, 1);
    // A missing or fully transparent picture has nothing to cut, so the icon goes back as it came.
    if (drawn.isEmpty())
        return icon;
    // At ratio 1 the picture is fitted to a 24 pixel square on a 28 pixel canvas: a part of 20 x
    // 10 becomes 24 x 12 and is drawn at (2, 8).
    const int inner = int((kTabIconSize - 4) * dpr);
    const QImage part = source.copy(drawn).scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage((side - part.width()) / 2, (side - part.height()) / 2, part);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(canvas);
    // Marks the pixels as dense: at ratio 2 the canvas has 56 per side, which must still count as
    // 28 logical ones.
    pixmap.setDevicePixelRatio(dpr);
    return QIcon(pixmap);
}

QIcon tabIcon(OptionTabType tab)
{
    QStyle *style = QApplication::style();
    switch (tab) {
    case 1: return uniformIcon(QIcon::fromTheme(QStringLiteral("preferences-system"), style->standardIcon(QStyle::SP_ComputerIcon)));
    case 2: return uniformIcon(QIcon::fromTheme(QStringLiteral("dialog-information"), style->standardIcon(QStyle::SP_MessageBoxInformation)));
    default: return uniformIcon(QIcon::fromTheme(QStringLiteral("emblem-symbolic-link"), style->standardIcon(QStyle::SP_FileLinkIcon)));
    }
}

const char *tabLabelKey(OptionTabType tab)
{
    switch (tab) {
    case 1: return "IDS_General";
    case 2: return "IDS_FileInformation";
    default: return "IDS_FileAssociation";
    }
}

} // namespace

// m_state is built from m_env, not from the moved-from argument; this relies on m_env being
// declared before m_state in the class.
OptionWindowController::OptionWindowController(Environment environment, QWidget *parentWindow)
    : m_env(std::move(environment)), m_state(m_env.readableTypes, m_env.sandboxed), m_parentWindow(parentWindow)
{
}

OptionWindowController::~OptionWindowController()
{
    // The pointer is guarded and reads null if the window was destroyed first. The delegate is
    // cleared before the delete, so the dying window cannot call into a controller that is itself
    // being destroyed.
    if (m_window) {
        m_window->setCustomWindowDelegate(nullptr);
        delete m_window;
    }
}

ZBCustomWindow *OptionWindowController::optionWindow()
{
    if (!m_window)
        windowDidLoad();
    return m_window;
}

bool OptionWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

// Null for any other tab, and for every tab until the window is built.
QWidget *OptionWindowController::pageView(OptionTabType tab) const
{
    switch (tab) {
    case 1: return m_viewGeneralPage;
    case 2: return m_viewFileInfoPage;
    case 3: return m_viewFileAssocicatePage;
    default: return nullptr;
    }
}

ZBNormalCheckButton *OptionWindowController::makeCheck(QWidget *parent, const QString &title, const QString &image,
                                                       std::function<void()> onClick)
{
    auto *button = new ZBNormalCheckButton(parent);
    button->resize(button->width(), kRowHeight);
    button->setImageName(image);
    button->setTitle(title);
    button->setMinimumSize(button->size());
    // Tab reaches every option; Space sets it.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAction([onClick = std::move(onClick)](ZBSimButtonBase *) { onClick(); });
    return button;
}

QWidget *OptionWindowController::makeGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(6);
    // Moves the title to x = 21 and takes the minimum size again, because the one set in makeCheck
    // belongs to the earlier frame. The two radio buttons are left out of this.
    auto leftAligned = [](ZBNormalCheckButton *b) {
        b->setIconLeftMargin(0);
        if (b->textButtonTitle())
            b->textButtonTitle()->move(16 + 5, 0);
        b->updateButtonFrame();
        b->setMinimumSize(b->size());
        return b;
    };
    m_chkEnableMouseWheel = leftAligned(makeCheck(page, text("IDS_MouseWheelSettings"), "icon_chck",
                                                  [this] { edited(m_state.toggleMouseWheelEnabled()); }));
    // The two radios are one bool seen from both sides: this one chooses false, the next one true,
    // and updateUI checks exactly one of them.
    m_rdoMouseWheelNavFile = makeCheck(page, text("IDS_PageTurn"), "icon_rado",
                                       [this] { edited(m_state.chooseWheelZoom(false)); });
    m_rdoMouseWheelZoom = makeCheck(page, text("IDS_ZoomInOut"), "icon_rado",
                                    [this] { edited(m_state.chooseWheelZoom(true)); });
    m_chkEnableAnimationZoom = leftAligned(makeCheck(page, text("IDS_EnableZoomAnimation"), "icon_chck",
                                                     [this] { edited(m_state.toggleAnimationZoom()); }));
    m_chkKeepZoomRatio = leftAligned(makeCheck(page, text("IDS_KeepZoomRatio"), "icon_chck",
                                               [this] { edited(m_state.toggleKeepZoomRatio()); }));
    m_chkViewPhotosInSubfolder = leftAligned(makeCheck(page, text("IDS_ViewPhotosInSubfolder"), "icon_chck",
                                                       [this] { edited(m_state.toggleViewPhotosInSubfolder()); }));
    for (ZBNormalCheckButton *b : {m_chkEnableMouseWheel, m_rdoMouseWheelNavFile, m_rdoMouseWheelZoom})
        layout->addWidget(b);
    layout->addSpacing(10);
    for (ZBNormalCheckButton *b : {m_chkEnableAnimationZoom, m_chkKeepZoomRatio, m_chkViewPhotosInSubfolder})
        layout->addWidget(b);
    layout->addStretch(1);
    return page;
}

QWidget *OptionWindowController::makeFileInfoPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    const QList<int> &types = OptionSettingsState::fileInfoTypesShown();
    // Rounds up so that the first column takes an odd one: 10 types give (10 + 1) / 2 = 5 per
    // column, and index 7 lands in row 7 % 5 = 2, column 7 / 5 = 1.
    const int perColumn = int((types.size() + 1) / 2);
    for (int i = 0; i < types.size(); ++i) {
        const int type = types.at(i);
        ZBNormalCheckButton *b = makeCheck(page, AppDelegate::fileInfoDisplayNameByType(type), "icon_chck",
                                           [this, type] { edited(m_state.toggleFileInfo(type)); });
        m_fileInfoBtnAndTypeDict.insert(type, b);
        grid->addWidget(b, i % perColumn, i / perColumn, Qt::AlignLeft);
    }
    // The empty row below the last button takes the spare height, which keeps the buttons together
    // at the top.
    grid->setRowStretch(perColumn, 1);
    return page;
}

QWidget *OptionWindowController::makeFileAssociatePage()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(12, 12, 12, 12);
    m_associationNote = new QLabel(page);
    m_associationNote->setWordWrap(true);
    m_associationNote->hide();
    outer->addWidget(m_associationNote);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);
    const QList<OptionFileAssociateItemInfo> &rows = m_state.rows();
    // Button i stands for row i, both in the click and in updateFileTypeAssociateState, so the
    // buttons must be appended in row order and the rows must not be reordered afterwards.
    for (int i = 0; i < rows.size(); ++i) {
        // edited redraws only the other two pages and Apply, so the click refreshes the
        // association rows as well.
        ZBNormalCheckButton *b = makeCheck(list, rows.at(i).dispName(), "icon_chck", [this, i] {
            edited(m_state.clickAssociationRow(i));
            updateFileTypeAssociateState();
        });
        m_rowButtons.append(b);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    return page;
}

void OptionWindowController::windowDidLoad()
{
    m_window = new ZBCustomWindow(m_parentWindow, Qt::Dialog);
    m_window->setMouseDownMoveable(true);
    m_window->setWindowTitle(text("IDS_Preferences"));
    m_window->setCustomWindowDelegate(this);
    // Closing must only hide the window, since the controls are kept by plain pointers and used
    // again at the next showing.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->installEventFilter(this);
    m_window->setPalette(ZBDarkPalette::panelPalette(m_window->palette()));
    m_window->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);

    // The toolbar: one item per page.
    auto *toolbar = new QWidget(m_window);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(12, 8, 12, 8);
    tools->setSpacing(4);
    auto *group = new QButtonGroup(toolbar);
    group->setExclusive(true);
    // In the sandbox there is no item for page 3, although its view is still built below.
    for (OptionTabType tab : m_state.toolbarTabs()) {
        auto *item = new QToolButton(toolbar);
        item->setText(text(tabLabelKey(tab)));
        item->setIcon(tabIcon(tab));
        item->setIconSize(QSize(kTabIconSize, kTabIconSize));
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setCheckable(true);
        item->setAutoRaise(true);
        item->setMinimumWidth(96);
        group->addButton(item);
        connect(item, &QToolButton::clicked, this, [this, tab] {
            m_state.chooseTab(tab, m_env.config);
            updateTabPage();
            updateToolbar();
        });
        m_tabButtons.insert(tab, item);
        tools->addWidget(item);
    }
    tools->addStretch(1);
    layout->addWidget(toolbar);

    m_container = new QWidget(m_window);
    m_container->setAutoFillBackground(true);
    QPalette inner = m_container->palette();
    inner.setColor(QPalette::Window, QColor(30, 30, 33));
    m_container->setPalette(inner);
    m_container->setMinimumSize(480, 300);
    auto *containerLayout = new QVBoxLayout(m_container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container, 1);

    m_viewGeneralPage = makeGeneralPage();
    m_viewFileInfoPage = makeFileInfoPage();
    m_viewFileAssocicatePage = makeFileAssociatePage();
    // The pages were made without a parent; the container owns them from here. The explicit hide
    // matters: otherwise they would appear together with the container, and updateTabPage would
    // take them for already shown.
    for (QWidget *page : {m_viewGeneralPage, m_viewFileInfoPage, m_viewFileAssocicatePage}) {
        page->setParent(m_container);
        page->hide();
    }

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 0);
    buttons->addStretch(1);
    m_btnCancel = new QPushButton(text("IDS_Cancel"), m_window);
    m_btnApply = new QPushButton(text("IDS_Apply"), m_window);
    m_btnOK = new QPushButton(text("IDS_OK"), m_window);
    m_btnOK->setDefault(true);
    connect(m_btnCancel, &QPushButton::clicked, this, &OptionWindowController::cancelButtonClicked);
    connect(m_btnApply, &QPushButton::clicked, this, &OptionWindowController::applyButtonClicked);
    connect(m_btnOK, &QPushButton::clicked, this, &OptionWindowController::okButtonClicked);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnOK);
    layout->addLayout(buttons);

    updateFileTypeAssociateState();
    // The stored page is loaded once, during the build, so that a page asked for in
    // showWithTabType is set later and wins.
    m_state.loadStoredTab(m_env.config);
    updateTabPage();
    updateToolbar();
}

void OptionWindowController::updateTabPage()
{
    QWidget *page = pageView(m_state.curOptionTabType());
    // isVisibleTo asks whether the page would show once the container does, so the test works
    // while the window is still hidden; a page already in place is left alone.
    if (!page || !m_container || page->isVisibleTo(m_container))
        return;
    for (QWidget *other : {m_viewGeneralPage, m_viewFileInfoPage, m_viewFileAssocicatePage})
        if (other && other != page) {
            m_container->layout()->removeWidget(other);
            other->hide();
        }
    m_container->layout()->addWidget(page);
    page->show();
}

void OptionWindowController::updateToolbar()
{
    // The exclusive button group unchecks the previous item. A tab without an item looks up as
    // null and changes nothing.
    if (QToolButton *item = m_tabButtons.value(m_state.curOptionTabType()))
        item->setChecked(true);
}

void OptionWindowController::updateFileTypeAssociateState()
{
    const QList<OptionFileAssociateItemInfo> &rows = m_state.rows();
    // The desktop sets defaults only for a program it knows.
    const bool known = !m_env.desktopKnowsProgram || m_env.desktopKnowsProgram();
    // Without a desktopKnowsProgram callback the program counts as known, so the rows stay enabled
    // and the note stays hidden.
    for (int i = 0; i < m_rowButtons.size() && i < rows.size(); ++i) {
        m_rowButtons.at(i)->setState(rows.at(i).associated() ? 1 : 0);
        m_rowButtons.at(i)->setEnabled(known);
    }
    if (m_associationNote) {
        m_associationNote->setText(known ? QString() : text("IDS_FileAssociationNotInstalled"));
        m_associationNote->setVisible(!known);
    }
}

void OptionWindowController::updateUI()
{
    // Before the window is built the control pointers used below are null.
    if (!m_window)
        return;
    const OptionSettingsState::Values &v = m_state.values();
    m_chkEnableMouseWheel->setState(v.mouseWheelEnabled);
    m_chkEnableAnimationZoom->setState(v.animationZoom);
    m_chkKeepZoomRatio->setState(v.keepZoomRatio);
    m_chkViewPhotosInSubfolder->setState(v.viewPhotosInSubfolder);
    // With the mouse wheel option off the radios are disabled but still show which mode is chosen.
    m_rdoMouseWheelNavFile->setEnabled(m_state.radiosEnabled());
    m_rdoMouseWheelZoom->setEnabled(m_state.radiosEnabled());
    m_rdoMouseWheelNavFile->setState(!v.zoomWhileMouseWheel);
    m_rdoMouseWheelZoom->setState(v.zoomWhileMouseWheel);
    for (auto it = m_fileInfoBtnAndTypeDict.constBegin(); it != m_fileInfoBtnAndTypeDict.constEnd(); ++it)
        it.value()->setState(m_state.fileInfoShown(it.key()) ? 1 : 0);
    m_btnApply->setEnabled(m_state.dirty());
}

// Redraws even when the state reports no change, so that a radio clicked while already chosen is
// set from the state again.
void OptionWindowController::edited(bool)
{
    updateUI();
}

void OptionWindowController::saveSettings()
{
    QString associationFailure;
    // save calls the lambda before it returns, so associationFailure is already filled in when it
    // is tested below.
    const OptionSettingsState::SaveResult result =
        m_state.save(m_env.config, [this, &associationFailure](const QStringList &types) {
            if (m_env.applyAssociations)
                associationFailure = m_env.applyAssociations(types);
        });
    if (result.appliedAssociations) {
        // The rows show what the desktop holds now, not what was asked for.
        m_state.rereadRows(m_env.isOurs);
        updateFileTypeAssociateState();
        if (!associationFailure.isEmpty())
            (new ZBAlertSheet())->beginAlertSheet(text("IDS_FileAssociationFailed"), text("IDS_OK"), QString(), QString(),
                                                  m_window, [](int) {}, associationFailure);
    }
    // Skipped when nothing was written, so a change of associations alone, without a config to
    // write to, announces nothing.
    if (result.wroteSettings) {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("didChangeOptionSetting"), this);
        emit didChangeOptionSetting();
    }
}

void OptionWindowController::closeWindow()
{
    if (m_window)
        m_window->hide();
    // Clears the marks but not the edited values; with a config, the next show reloads those
    // because the window is hidden by then.
    m_state.close();
}

void OptionWindowController::okButtonClicked()
{
    saveSettings();
    closeWindow();
}

void OptionWindowController::cancelButtonClicked()
{
    closeWindow();
}

void OptionWindowController::applyButtonClicked()
{
    saveSettings();
    updateUI();
}

void OptionWindowController::showWithTabType(OptionTabType tabType, bool associateAllFileTypes)
{
    // Read before anything is shown: the state reloads the settings only for a window that was
    // hidden.
    const bool wasVisible = isVisible();
    // Must come before m_state.show, because the first build loads the stored page and would
    // overwrite the one asked for.
    optionWindow();
    m_state.show(m_env.config, tabType, associateAllFileTypes, wasVisible, m_env.isOurs);
    updateTabPage();
    updateToolbar();
    updateFileTypeAssociateState();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    updateUI();
}

// Esc takes the same path as Cancel and answers true; every other key answers false and has no
// effect here.
bool OptionWindowController::customWindow(ZBCustomWindow *, QKeyEvent *keyDown)
{
    if (keyDown && keyDown->key() == Qt::Key_Escape) {
        cancelButtonClicked();
        return true;
    }
    return false;
}

bool OptionWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the window's own destruction passes through here, and
    // the guarded pointer must not be read as a window once it is half gone.
    if (event->type() == QEvent::Close && watched == m_window)
        m_state.close();
    // The event is passed on, so the window still closes after the state has dropped its marks.
    return QObject::eventFilter(watched, event);
}
