#pragma once
// The guide sheet shown on the main window at start-up until the user turns
// it off: a local page introducing the program, a "don't show again" box and
// a close button. Links on the page open in the user's browser, https only.
#include <QObject>
#include <QPointer>
#include <QUrl>

class QCheckBox;
class QPushButton;
class QTextBrowser;
class QWidget;
class ZBCustomWindow;
class ZBSpinningIndicator;

class GuideWindowController : public QObject {
    Q_OBJECT
public:
    explicit GuideWindowController(QWidget *parentWindow);
    ~GuideWindowController() override;

    ZBCustomWindow *window();
    // Begins the sheet on the parent window; the window is ordered out when it ends.
    void beginSheet();
    // The close button: ends the sheet.
    void close();
    // The box's click: ticked stops the guide at the next launches.
    void showGuideClicked();

    QTextBrowser *webView() const { return m_webView; }
    QCheckBox *showGuideButn() const { return m_showGuideButn; }
    QPushButton *closeButn() const { return m_closeButn; }
    ZBSpinningIndicator *waitingIndicator() const { return m_waitingIndicator; }

    // Whether the guide shows at start-up ("NSGuide"); absent counts as yes
    // and is stored as yes.
    static bool showGuide();
    static void setShowGuide(bool show);
    // The page shown (a file of the resources).
    static QUrl guidePageUrl();
    // Where a click on a link goes: https links to the browser, nothing else.
    static bool shouldOpenExternally(const QUrl &url);

signals:
    // A link the user chose, after it was handed to the browser.
    void linkOpened(const QUrl &url);

private:
    void windowDidLoad();
    void linkClicked(const QUrl &url);

    QPointer<QWidget> m_parentWindow;
    QPointer<ZBCustomWindow> m_window;
    QTextBrowser *m_webView = nullptr;
    QCheckBox *m_showGuideButn = nullptr;
    QPushButton *m_closeButn = nullptr;
    ZBSpinningIndicator *m_waitingIndicator = nullptr;
};
