// The start-up guide sheet on the real main window.
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/GuideWindowController.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "kit/ZBCustomWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

const QString kNSGuide = QStringLiteral("NSGuide");

// Sets the default for one test and leaves it false afterwards, so a main window started later
// does not open the guide. It must be declared before the MainInterface: launch reads the value,
// and the reset then comes after the window is destroyed.
struct GuideDefault {
    explicit GuideDefault(const QVariant &v) { UserDefaults::standardUserDefaults().setObject(v, kNSGuide); }
    ~GuideDefault() { UserDefaults::standardUserDefaults().setBool(false, kNSGuide); }
};

TEST(GuideSheet, FirstStartShowsTheGuideAndTheBoxStopsIt)
{
    GuideDefault absent{QVariant()};
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    // The guide is not expected the moment launch returns, so its controller is polled for up to
    // three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(ui.mainWndController()->guideWindowController() != nullptr, 3000);
    GuideWindowController *guide = ui.mainWndController()->guideWindowController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(guide->window()));
    EXPECT_TRUE(guide->window()->sheetRunning());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(kNSGuide));
    EXPECT_TRUE(guide->webView()->toPlainText().contains("Vitrine"));
    EXPECT_FALSE(guide->showGuideButn()->isChecked());
    if (!qEnvironmentVariableIsEmpty("VITRINE_SCREENSHOT_DIR")) {
        QDir().mkpath(qEnvironmentVariable("VITRINE_SCREENSHOT_DIR"));
        guide->window()->grab().save(qEnvironmentVariable("VITRINE_SCREENSHOT_DIR") + "/guide-sheet.png");
    }

    // The box means "do not show again", so ticking it stores false and clearing it stores true.
    // Three clicks from the unticked state end ticked, with false stored for the second start
    // below.
    guide->showGuideButn()->click();
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(kNSGuide));
    guide->showGuideButn()->click();
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(kNSGuide));
    guide->showGuideButn()->click();

    guide->closeButn()->click();
    EXPECT_FALSE(guide->window()->isVisible());
    EXPECT_FALSE(guide->window()->sheetRunning());

    // The next start reads the ticked box: no guide.
    MainInterface next;
    next.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next.window()));
    // An absence cannot be waited for, so the guide gets 800 ms in which it could appear.
    QTest::qWait(800);
    EXPECT_EQ(next.mainWndController()->guideWindowController(), nullptr);
}

TEST(GuideSheet, OnlyHttpsLinksLeaveTheSheet)
{
    EXPECT_TRUE(GuideWindowController::shouldOpenExternally(QUrl("https://example.org/help")));
    // "https:relative" has the right scheme but no host, so the scheme alone does not let a link
    // out.
    for (const char *url : {"http://example.org/", "file:///etc/passwd", "javascript:alert(1)", "ftp://x/y",
                            "https:relative", "mailto:a@b.c"})
        EXPECT_FALSE(GuideWindowController::shouldOpenExternally(QUrl(url))) << url;
    EXPECT_TRUE(GuideWindowController::guidePageUrl().isLocalFile());
}

} // namespace
