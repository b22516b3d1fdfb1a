// The preferences window's working state: what marks it dirty, what a save
// writes, what a showing reads, which pages it offers.
#include "foundation/MainConfig.h"
#include "shell/OptionSettingsState.h"

#include <gtest/gtest.h>

namespace {

// Exercises the preferences state without a window, with a MainConfig as its store. show() loads
// values from the store and asks a callback which types are associated, edits then change only the
// working copy, and save() writes it back while close() drops it. The order of kReadable matters
// because rows are addressed by index: row 0 is image/jpeg and row 1 is image/png.
const QStringList kReadable{"image/jpeg", "image/png", "image/webp"};

struct Recorder {
    int applies = 0;
    QStringList last;
    std::function<void(const QStringList &)> fn()
    {
        // Captures this, so the Recorder has to outlive the callback it hands out.
        return [this](const QStringList &t) {
            ++applies;
            last = t;
        };
    }
};

TEST(OptionSettingsState, EditsAndWhatASaveDoes)
{
    struct Case {
        const char *name;
        std::function<void(OptionSettingsState &)> edit;
        // Serves twice: it is the expected dirty() after the edit and the expected wroteSettings
        // of the save that follows.
        bool dirty;
        bool applies;
    };
    // Dirtiness follows the act of editing, not a comparison with the store: two clicks on row 0
    // still count as a change, while choosing the radio that is already on does not.
    const QList<Case> cases = {
        {"nothing", [](OptionSettingsState &) {}, false, false},
        {"radio already on", [](OptionSettingsState &s) { s.chooseWheelZoom(s.values().zoomWhileMouseWheel); }, false, false},
        {"radio changed", [](OptionSettingsState &s) { s.chooseWheelZoom(!s.values().zoomWhileMouseWheel); }, true, false},
        {"a check box", [](OptionSettingsState &s) { s.toggleKeepZoomRatio(); }, true, false},
        {"a file-information box", [](OptionSettingsState &s) { s.toggleFileInfo(18); }, true, false},
        {"a type without a box", [](OptionSettingsState &s) { s.toggleFileInfo(4); }, false, false},
        {"a row", [](OptionSettingsState &s) { s.clickAssociationRow(0); }, true, true},
        {"a row twice", [](OptionSettingsState &s) { s.clickAssociationRow(0); s.clickAssociationRow(0); }, true, true},
    };
    for (const Case &c : cases) {
        MainConfig config;
        OptionSettingsState s(kReadable, false);
        s.show(&config, 0, false, false, [](const QString &t) { return t == "image/png"; });
        c.edit(s);
        EXPECT_EQ(s.dirty(), c.dirty) << c.name;
        Recorder r;
        const OptionSettingsState::SaveResult result = s.save(&config, r.fn());
        EXPECT_EQ(result.wroteSettings, c.dirty) << c.name;
        EXPECT_EQ(r.applies, c.applies ? 1 : 0) << c.name;
        EXPECT_FALSE(s.dirty()) << c.name;
    }
}

TEST(OptionSettingsState, SavedValuesReachTheStoreAndOtherMaskBitsStay)
{
    MainConfig config;
    // Starts at 17, bits 4 and 0. Toggling 0 clears its bit and toggling 2 sets one, so 20 is
    // expected; bit 4 has no box and must survive the save.
    config.setFilePropertyMask((1 << 4) | (1 << 0));
    OptionSettingsState s(kReadable, false);
    s.show(&config, 0, false, false, {});
    const bool wheel = config.mouseWheelEnabled();
    s.toggleMouseWheelEnabled();
    EXPECT_EQ(s.radiosEnabled(), !wheel);
    s.toggleFileInfo(0);
    s.toggleFileInfo(2);
    s.save(&config, {});
    EXPECT_EQ(config.mouseWheelEnabled(), !wheel);
    EXPECT_EQ(config.filePropertyMask(), qint64((1 << 4) | (1 << 2)));
}

TEST(OptionSettingsState, ShowingReadsTheStoreOnlyWhenHiddenAndRowsUnlessAssociatingAll)
{
    MainConfig config;
    OptionSettingsState s(kReadable, false);
    bool pngOurs = true;
    // Holds pngOurs by reference, so flipping the variable changes what the next showing reads.
    auto reader = [&](const QString &t) { return t == "image/png" && pngOurs; };
    s.show(&config, 0, false, false, reader);
    EXPECT_TRUE(s.rows().at(1).associated());
    s.toggleAnimationZoom();
    const bool edited = s.values().animationZoom;

    // Visible again: the edit stays, the rows are read again.
    pngOurs = false;
    // The fourth argument says that the window is already visible, the third asks to associate all
    // types.
    s.show(&config, 0, false, true, reader);
    EXPECT_EQ(s.values().animationZoom, edited);
    EXPECT_FALSE(s.rows().at(1).associated());

    // Associate all: every row checked and dirty; a later showing keeps them.
    s.show(&config, 3, true, true, reader);
    for (const auto &row : s.rows())
        EXPECT_TRUE(row.associated());
    EXPECT_TRUE(s.dirty());
    // The reader now answers false for every type, so rows that are still checked can only come
    // from the earlier associate-all request.
    s.show(&config, 0, false, true, reader);
    for (const auto &row : s.rows())
        EXPECT_TRUE(row.associated());

    // Closing forgets all of it; hidden, the store is read again.
    s.close();
    EXPECT_FALSE(s.dirty());
    EXPECT_FALSE(s.showedWithWantAssociatedFileTypes());
    s.show(&config, 0, false, false, reader);
    // The zoom edit was never saved, so the value must be back at the store's.
    EXPECT_EQ(s.values().animationZoom, config.animationZoom());
}

TEST(OptionSettingsState, PagesAndTheSandbox)
{
    MainConfig config;
    config.setCurOptionTabType(1);
    OptionSettingsState s(kReadable, false);
    s.loadStoredTab(&config);
    EXPECT_EQ(s.curOptionTabType(), 1);
    // Page 0 asks for no particular page and leaves the current one.
    s.show(&config, 0, false, false, {});
    EXPECT_EQ(s.curOptionTabType(), 1);
    s.show(&config, 3, false, false, {});
    EXPECT_EQ(s.curOptionTabType(), 3);
    EXPECT_EQ(config.curOptionTabType(), 1);   // a showing does not store its page
    s.chooseTab(2, &config);
    EXPECT_EQ(config.curOptionTabType(), 2);
    // There is no page 7, so the showing stays on page 2.
    s.show(&config, 7, false, false, {});
    EXPECT_EQ(s.curOptionTabType(), 2);
    EXPECT_EQ(s.toolbarTabs(), (QList<OptionTabType>{1, 2, 3}));

    // The second argument turns the sandbox on: page 3 is not offered and clicks on association
    // rows are refused.
    OptionSettingsState boxed(kReadable, true);
    EXPECT_EQ(boxed.toolbarTabs(), (QList<OptionTabType>{1, 2}));
    boxed.show(&config, 3, false, false, {});
    EXPECT_NE(boxed.curOptionTabType(), 3);
    EXPECT_FALSE(boxed.clickAssociationRow(0));
}

} // namespace
