// The sandbox-access tip: shown once however often it is asked, hidden by
// Cancel or by an OK its delegate carried out.
#include "viewer/toolbar/SandboxAccessTipsViewController.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Delegate : SandboxAccessTipsViewControllerDelegate {
    bool answer = false;
    int asked = 0;
    bool okWasClickedForSandboxAccessTipsViewController(SandboxAccessTipsViewController *) override
    {
        ++asked;
        return answer;
    }
};

TEST(SandboxAccessTips, ShowOnceAndTheAnswersThatHideIt)
{
    QWidget parent;
    SandboxAccessTipsViewController tips;
    tips.setParentView(&parent);
    tips.showTips();
    tips.showTips();
    EXPECT_TRUE(tips.showStatus());
    EXPECT_EQ(parent.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).count(tips.view()), 1);

    // No delegate, or one that did not carry the request out: the tip stays.
    tips.okButtonClicked();
    EXPECT_TRUE(tips.showStatus());
    Delegate d;
    tips.setDelegate(&d);
    tips.okButtonClicked();
    EXPECT_EQ(d.asked, 1);
    EXPECT_TRUE(tips.showStatus());
    d.answer = true;
    tips.okButtonClicked();
    EXPECT_FALSE(tips.showStatus());
    EXPECT_EQ(tips.view()->parentWidget(), nullptr);

    tips.showTips();
    tips.cancelButtonClicked();
    EXPECT_FALSE(tips.showStatus());
    tips.hideTips();
    EXPECT_FALSE(tips.showStatus());
}

} // namespace
