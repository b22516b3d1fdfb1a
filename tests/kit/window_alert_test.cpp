// Custom windows run as sheets with completion blocks, dragging by the
// background, the key delegate; the alert sheet's return codes, its plain-text
// message and the hub's Esc counter around it.
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBCustomWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown parent window with a sheet on it. The completion block notes each code and the state of
// the sheet at that moment, so a test can check the order of the ending steps.
struct SheetRig {
    SheetRig()
    {
        parent.resize(400, 300);
        parent.show();
        // The parent must really be on screen before a sheet is run on it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
        sheet = new ZBCustomWindow(&parent);
        sheet->resize(200, 100);
    }
    // Can be called again once a sheet has ended; the codes add up over the runs.
    void begin()
    {
        sheet->beginSheet(&parent, [this](int code) {
            codes << code;
            runningInBlock = sheet->sheetRunning();
            visibleInBlock = sheet->isVisible();
        });
    }
    QWidget parent;
    ZBCustomWindow *sheet;
    QList<int> codes;
    // Both flags start opposite to what a proper ending leaves, so a block that is not called
    // cannot pass for one.
    bool runningInBlock = false;
    bool visibleInBlock = true;
};

TEST(CustomWindow, SheetEndsWithItsCodeOnce)
{
    SheetRig r;
    r.begin();
    EXPECT_TRUE(r.sheet->sheetRunning());
    EXPECT_TRUE(r.sheet->isVisible());
    EXPECT_EQ(r.sheet->windowModality(), Qt::WindowModal);
    r.sheet->endSheetWithReturnCode(0);
    // The sheet has already ended, so this second call must neither reach the block nor change the
    // code.
    r.sheet->endSheetWithReturnCode(5);
    EXPECT_EQ(r.codes, QList<int>{0});
    // Inside the block the sheet still counts as running though it is already hidden; the running
    // state is cleared only after the block returns.
    EXPECT_TRUE(r.runningInBlock);
    EXPECT_FALSE(r.visibleInBlock);  // ordered out before the block
    EXPECT_FALSE(r.sheet->sheetRunning());
}

TEST(CustomWindow, CloseEndsARunningSheetWithOne)
{
    SheetRig r;
    r.begin();
    // Closing a running sheet is an ending with code 1, not just hiding the window.
    r.sheet->close();
    EXPECT_EQ(r.codes, QList<int>{1});
    EXPECT_FALSE(r.sheet->isVisible());
    // Not a sheet: close just closes.
    r.sheet->show();
    // No sheet is running, so the list must keep its single code.
    r.sheet->close();
    EXPECT_EQ(r.codes, QList<int>{1});
    EXPECT_FALSE(r.sheet->isVisible());
    // Closed from the window system while running as a sheet.
    r.begin();
    // The event goes straight to the window without a call to close(), and must end the sheet in
    // the same way.
    QCloseEvent event;
    QApplication::sendEvent(r.sheet, &event);
    EXPECT_EQ(r.codes, (QList<int>{1, 1}));
}

TEST(NormalCustomWindow, CloseButtonIsTitledAndEndsTheSheet)
{
    SheetRig r;
    auto *window = new ZBNormalCustomWindow(&r.parent);
    auto *button = new QPushButton(window);
    // Handing over the button gives it its title and its action; the test makes no connection of
    // its own.
    window->setBtnClose(button);
    EXPECT_EQ(button->text(), "Close");
    window->beginSheet(&r.parent, [&](int code) { r.codes << code; });
    button->click();
    EXPECT_EQ(r.codes, QList<int>{1});
    EXPECT_FALSE(window->isVisible());
}

TEST(CustomWindow, DragOnTheBackgroundMovesTheWindowExactly)
{
    ZBCustomWindow window;
    window.setMouseDownMoveable(true);
    window.setGeometry(100, 100, 200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Read after the window is exposed, because the window system may place it elsewhere than
    // asked.
    const QPoint start = window.pos();
    QWindow *w = window.windowHandle();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
    // From (20, 20) to (50, 8) is a move of (30, -12), which the window must follow without
    // changing size.
    QTest::mouseMove(w, QPoint(50, 8));
    EXPECT_EQ(window.pos(), start + QPoint(30, -12));
    EXPECT_EQ(window.size(), QSize(200, 120));
    // The window has moved under the pointer, so the same point on screen is now (20, 20) in
    // window coordinates.
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(50, 8) - QPoint(30, -12));
    // The button is up, so this move must not drag any more.
    QTest::mouseMove(w, QPoint(90, 90));
    EXPECT_EQ(window.pos(), start + QPoint(30, -12));
}

// Counts the keys offered to it; returning true keeps a key from the window's normal handling.
struct KeyDelegate : ZBCustomWindowDelegate {
    bool consume = false;
    int asked = 0;
    bool customWindow(ZBCustomWindow *, QKeyEvent *) override
    {
        ++asked;
        return consume;
    }
};

TEST(CustomWindow, KeyDelegateSeesKeysFirst)
{
    ZBCustomWindow window;
    auto *ok = new QPushButton("OK", &window);
    // Return presses the default button, so the clicks show whether a key got past the delegate.
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    KeyDelegate delegate;
    window.setCustomWindowDelegate(&delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    delegate.consume = true;
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    delegate.consume = false;
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);  // the window's normal handling pressed the default button
    // The delegate was asked both times, whether or not it took the key.
    EXPECT_EQ(delegate.asked, 2);
}

// Ends the sheet itself on Esc. Code 2 differs from the 1 that closing gives, so the test can tell
// which path ended it. Other keys pass on.
struct EscEndsWithTwo : ZBCustomWindowDelegate {
    bool customWindow(ZBCustomWindow *window, QKeyEvent *key) override
    {
        if (key->key() != Qt::Key_Escape)
            return false;
        window->endSheetWithReturnCode(2);
        return true;
    }
};

TEST(CustomWindow, EscNeverEndsASheetBehindItsOwnersBack)
{
    SheetRig r;
    auto *field = new QLineEdit(r.sheet);   // the key reaches the window from a focused child
    r.begin();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.sheet));
    field->setFocus();
    // Esc is tried from the focused field and on the sheet itself, since the two arrive by
    // different routes.
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(r.sheet, Qt::Key_Escape);
    EXPECT_TRUE(r.codes.isEmpty()) << "Esc is not a button of the sheet";
    EXPECT_TRUE(r.sheet->sheetRunning());
    EXPECT_TRUE(r.sheet->isVisible());
    // The sheet's own handling decides.
    EscEndsWithTwo delegate;
    r.sheet->setCustomWindowDelegate(&delegate);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(r.codes, QList<int>{2});
    EXPECT_FALSE(r.sheet->sheetRunning());
    // A panel that is not a sheet stays open on Esc unless its delegate closes it.
    r.sheet->setCustomWindowDelegate(nullptr);
    r.sheet->show();
    QTest::keyClick(r.sheet, Qt::Key_Escape);
    EXPECT_TRUE(r.sheet->isVisible());
}

// A shown document window for an alert, with ways to find the message box and its buttons. A fresh
// one is made for each alert whose buttons are checked.
struct AlertRig {
    AlertRig()
    {
        doc.resize(500, 300);
        doc.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&doc));
    }
    // Finds the box among the document window's children; null when no alert is there, so button()
    // may be called only while one is up.
    QMessageBox *box() const { return doc.findChild<QMessageBox *>(); }
    QAbstractButton *button(const QString &title) const
    {
        for (QAbstractButton *b : box()->buttons())
            if (b->text() == title)
                return b;
        return nullptr;
    }
    QWidget doc;
};

TEST(AlertSheet, ReturnCodesPerButton)
{
    // The codes go by the button's place in the call, not by its title: first 1, second 0, third
    // -1.
    const std::pair<const char *, int> cases[] = {{"Save", 1}, {"Cancel", 0}, {"Don't Save", -1}};
    for (auto [title, expected] : cases) {
        AlertRig r;
        QList<int> codes;
        (new ZBAlertSheet)->beginAlertSheet("Save changes?", "Save", "Cancel", "Don't Save", &r.doc,
                                            [&](int code) { codes << code; }, "The turn is not saved.");
        ASSERT_NE(r.box(), nullptr);
        EXPECT_EQ(r.box()->windowModality(), Qt::WindowModal);
        EXPECT_EQ(r.box()->buttons().size(), 3);
        r.button(title)->click();
        EXPECT_EQ(codes, QList<int>{expected}) << title;
    }
    // Missing alternate and other titles: a single button.
    AlertRig r;
    QList<int> codes;
    (new ZBAlertSheet)->beginAlertSheet("Done", "OK", QString(), QString(), &r.doc, [&](int c) { codes << c; }, {});
    EXPECT_EQ(r.box()->buttons().size(), 1);
    // With a single button, Esc gives that button's code, 1.
    QTest::keyClick(r.box(), Qt::Key_Escape);
    EXPECT_EQ(codes, QList<int>{1});
}

TEST(AlertSheet, MessageIsPlainTextAndShownAsTyped)
{
    AlertRig r;
    // Tags would vanish in rich text, and percent signs would be altered if the text went through
    // a format string, so either treatment would change what is shown.
    const QString title = "Cannot move \"100% <b>sure</b>.jpg\" to the Trash";
    const QString message = "%1 %s %@ <i>not italic</i>";
    (new ZBAlertSheet)->beginAlertSheet(title, "OK", QString(), QString(), &r.doc, nullptr, message);
    QStringList shown;
    for (QLabel *label : r.box()->findChildren<QLabel *>()) {
        // Labels without text, such as one holding an icon, have nothing to compare.
        if (label->text().isEmpty())
            continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown << label->text();
    }
    EXPECT_TRUE(shown.contains(title));
    EXPECT_TRUE(shown.contains(message));
    r.box()->buttons().first()->click();  // no block: nothing to call
}

TEST(AlertSheet, EscReachesTheAlertAndTheCounterIsBalanced)
{
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    // The hub is shared, so later counts are measured against this one and not against 0.
    const int before = hub.ignoreEscKeyCount();
    // Returning true swallows a key, and dispatchEvent then returns true; this is how the test
    // sees whether a key gets through.
    auto swallowKeys = hub.addLocalMonitorForEventsMatchingMask(Event::KeyDownMask, [](const Event &) { return true; });
    const Event esc = Event::keyEvent(Event::KeyDown, Event::KeyEscape, QString(QChar(0x1b)));
    EXPECT_TRUE(hub.dispatchEvent(esc));

    AlertRig r;
    QList<int> codes;
    // An impossible count, so a block that did not run cannot look like a restored counter.
    int countInBlock = -100;
    (new ZBAlertSheet)->beginAlertSheet("Delete?", "Delete", "Cancel", QString(), &r.doc,
                                        [&](int code) {
                                            codes << code;
                                            // The counter must be back before the block runs, so
                                            // that code in the block finds Esc handled as before
                                            // the alert.
                                            countInBlock = hub.ignoreEscKeyCount();
                                        },
                                        "photo.jpg");
    EXPECT_EQ(hub.ignoreEscKeyCount(), before + 1);
    EXPECT_FALSE(hub.dispatchEvent(esc));  // passes to the alert
    // Only Esc is let through while the alert is up; the monitor still swallows other keys.
    EXPECT_TRUE(hub.dispatchEvent(Event::keyEvent(Event::KeyDown, Event::KeyA, "a")));
    QTest::keyClick(r.box(), Qt::Key_Escape);
    EXPECT_EQ(codes, QList<int>{0});
    EXPECT_EQ(countInBlock, before);
    EXPECT_EQ(hub.ignoreEscKeyCount(), before);
    EXPECT_TRUE(hub.dispatchEvent(esc));
    // The hub outlives this test, so a monitor left in place would go on swallowing keys in later
    // ones.
    hub.removeMonitor(swallowKeys);

    // The document window closing under the alert also restores the counter.
    {
        // Destroyed at the end of the scope, with its alert still unanswered.
        QWidget doc;
        doc.show();
        (new ZBAlertSheet)->beginAlertSheet("Gone", "OK", QString(), QString(), &doc, [&](int c) { codes << c; }, {});
        EXPECT_EQ(hub.ignoreEscKeyCount(), before + 1);
    }
    // Objects marked with deleteLater go away only when such events are delivered. No event loop
    // runs here, so they are delivered by hand before the counter is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hub.ignoreEscKeyCount(), before);
    // The abandoned alert must not call its block, so the only code is still the 0 from Esc.
    EXPECT_EQ(codes, QList<int>{0});
}

}  // namespace
