/*
 * Shows the bundled help page in a sheet over the parent window and keeps the setting that says
 * whether to show it. The window is built on the first call of window() and reused for later
 * sheets. Links are not followed by the text view: each one goes to linkClicked, which loads pages
 * of the help folder in place, hands https addresses to the desktop and ignores the rest. Closing
 * ends the sheet, and the callback given in beginSheet hides the window.
 */
#include "shell/GuideWindowController.h"
#include "foundation/ZBPathString.h"

#include "kit/ZBCustomWindow.h"
#include "kit/ZBSpinningIndicator.h"
#include "platform/Resources.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kNSGuide = QStringLiteral("NSGuide");

} // namespace

GuideWindowController::GuideWindowController(QWidget *parentWindow) : m_parentWindow(parentWindow) {}

GuideWindowController::~GuideWindowController()
{
    delete m_window;
}

// Has a side effect: when no value is stored yet, it stores true and returns it. A stored false is
// a valid value and goes to the last line.
bool GuideWindowController::showGuide()
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QVariant v = defaults.objectForKey(kNSGuide);
    if (!v.isValid() || v.isNull()) {
        setShowGuide(true);
        return true;
    }
    return defaults.boolForKey(kNSGuide);
}

void GuideWindowController::setShowGuide(bool show)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(show, kNSGuide);
    defaults.synchronize();
}

QUrl GuideWindowController::guidePageUrl()
{
    const QString path = Resources::filePath(QStringLiteral("help/index.html"));
    // An empty URL means the page was not found; windowDidLoad tests for that before loading.
    return path.isEmpty() ? QUrl() : ZBPathString::fileURLWithPath(path);
}

bool GuideWindowController::shouldOpenExternally(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

ZBCustomWindow *GuideWindowController::window()
{
    if (!m_window)
        windowDidLoad();
    return m_window;
}

void GuideWindowController::windowDidLoad()
{
    m_window = new ZBCustomWindow(m_parentWindow, Qt::Dialog);
    m_window->setWindowTitle(Resources::string(QStringLiteral("IDS_MENU_Help")));
    // Set on the window before its children are made, so that they inherit it: Base and Text
    // colour the text view, Button and ButtonText the close button.
    QPalette grey = m_window->palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    grey.setColor(QPalette::WindowText, Qt::white);
    grey.setColor(QPalette::Base, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    grey.setColor(QPalette::Text, QColor(232, 232, 232));
    grey.setColor(QPalette::Button, QColor(58, 58, 62));
    grey.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    m_window->setPalette(grey);
    m_window->setAutoFillBackground(true);
    m_window->resize(640, 520);

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(16, 16, 16, 12);
    m_webView = new QTextBrowser(m_window);
    m_webView->setFrameShape(QFrame::NoFrame);
    // Stops the view from navigating on its own while anchorClicked is still emitted. Without this
    // a click would load its target before linkClicked could decide.
    m_webView->setOpenLinks(false);
    m_webView->setOpenExternalLinks(false);
    connect(m_webView, &QTextBrowser::anchorClicked, this, &GuideWindowController::linkClicked);
    layout->addWidget(m_webView, 1);

    auto *row = new QHBoxLayout;
    m_showGuideButn = new QCheckBox(Resources::string(QStringLiteral("IDS_AC_DONTSHOWAGAIN")), m_window);
    QPalette white = m_showGuideButn->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_showGuideButn->setPalette(white);
    m_showGuideButn->setChecked(false);
    // clicked is emitted for user actions only, so the setChecked call above does not write the
    // setting.
    connect(m_showGuideButn, &QCheckBox::clicked, this, &GuideWindowController::showGuideClicked);
    row->addWidget(m_showGuideButn);
    row->addStretch(1);
    m_waitingIndicator = new ZBSpinningIndicator(m_window);
    row->addWidget(m_waitingIndicator);
    m_closeButn = new QPushButton(Resources::string(QStringLiteral("IDS_AC_Close")), m_window);
    m_closeButn->setDefault(true);
    connect(m_closeButn, &QPushButton::clicked, this, &GuideWindowController::close);
    row->addWidget(m_closeButn);
    layout->addLayout(row);

    // A local page loads at once; the indicator turns only while it does.
    m_waitingIndicator->startAnimation();
    const QUrl page = guidePageUrl();
    // Without a page the view stays empty, but the window still opens and can be closed.
    if (page.isValid())
        m_webView->setSource(page);
    m_waitingIndicator->stopAnimation();
    m_waitingIndicator->hide();
}

void GuideWindowController::beginSheet()
{
    // window() builds the window if needed, so this works as the first call. The callback runs
    // later, hence its own test of m_window; the sheet's result is not used.
    window()->beginSheet(m_parentWindow, [this](int) {
        if (m_window)
            m_window->hide();
    });
}

void GuideWindowController::close()
{
    // Does not build a window just to close it.
    if (m_window)
        m_window->endSheet();
}

void GuideWindowController::showGuideClicked()
{
    // Ticked means "don't show again".
    setShowGuide(!m_showGuideButn->isChecked());
}

void GuideWindowController::linkClicked(const QUrl &url)
{
    // Links may be relative to the page on display: "keys.html" clicked in help/index.html becomes
    // help/keys.html.
    const QUrl resolved = m_webView->source().resolved(url);
    if (resolved.isLocalFile()) {
        // Pages of our own help folder stay in the sheet.
        const QString helpDir = QFileInfo(QFileInfo(ZBPathString::pathWithFileURL(guidePageUrl())).absolutePath()).canonicalFilePath();
        // The canonical path has ".." and symbolic links resolved, so a link leading out of the
        // folder shows its real place. It is empty for a file that does not exist.
        const QString target = QFileInfo(ZBPathString::pathWithFileURL(resolved)).canonicalFilePath();
        // The added slash makes the match end at a folder boundary: with /a/help as the folder,
        // /a/help2/x.html does not match.
        if (!target.isEmpty() && target.startsWith(helpDir + QLatin1Char('/')))
            m_webView->setSource(resolved);
        // A local file outside the help folder is dropped here and never reaches the desktop's
        // opener.
        return;
    }
    if (!shouldOpenExternally(resolved))
        return;
    QDesktopServices::openUrl(resolved);
    // Emitted whether or not the desktop managed to open the address, as the result of openUrl is
    // not looked at.
    emit linkOpened(resolved);
}
