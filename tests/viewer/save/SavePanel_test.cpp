// The Save As panel: the proposed name and type, the name following the
// chosen format, the save parameters, and the writability probe that never
// truncates, follows a dangling link or leaves a file behind.
#include "viewer/save/ZBMultiFileTypeSavePanelController.h"
#include "viewer/save/ZBSavePanelWrapper.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "shell/AppDelegate.h"
#include "support/FoundationTestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Drives the Save As panel without a user. runPanel installs a modal runner in ZBSavePanelWrapper,
// starts the panel and gathers what the completion callback delivers in a PanelRun. The runner
// receives the dialog and its controller, so a test can read the proposals, work the menus and
// select a file before its return value stands in for the user's answer. Other tests call the name
// check, the writability probe, the save parameters or the sheet wrapper directly. The count of
// Esc holders lives in a shared object, so it has to be back at zero once a panel ends.
struct PanelRun {
    bool called = false;
    // Counts the callbacks, since a second one would leave the flag above unchanged.
    int calls = 0;
    bool ok = false;
    QUrl url;
    SaveParameters parameters;
};

// Runs the panel with a runner that looks at it, may change it, and answers.
PanelRun runPanel(const QUrl &source, const QUrl &folder, const std::function<int(QFileDialog &, ZBMultiFileTypeSavePanelController &)> &runner)
{
    PanelRun run;
    auto panel = ZBMultiFileTypeSavePanelController::multiFileTypeSavePanelController();
    // The lambda refers to the runner and the local panel, so it is valid only until this function
    // returns.
    ZBSavePanelWrapper::setModalRunnerForTesting([&](QFileDialog &d) { return runner(d, *panel); });
    // The callback fills a local, so the result is complete only because the panel answers before
    // this call returns.
    panel->beginSheetModalForWindow(nullptr, source, folder, [&](bool ok, const QUrl &url, const SaveParameters &p) {
        ++run.calls;
        run.called = true;
        run.ok = ok;
        run.url = url;
        run.parameters = p;
    });
    // The runner is set through a static function and would otherwise stay in place for later
    // panels, with references to locals that are gone.
    ZBSavePanelWrapper::setModalRunnerForTesting(nullptr);
    return run;
}

TEST(SavePanelNames, ExtensionFollowsTheChosenType)
{
    struct Case { const char *name; const char *ext; bool replace; const char *expected; };
    // A known extension is replaced, any other is kept and the new one added: photo.jpg becomes
    // photo.png, but notes.old becomes notes.old.png. In this table tif and jpeg count as other,
    // hence photo.tif.jpg. A matching extension keeps its case, an empty name stays empty, and
    // without the replace flag photo.jpg is left alone even for png.
    const Case cases[] = {
        {"photo.jpg", "png", true, "photo.png"},
        {"photo.jpg", "png", false, "photo.jpg"},
        {"IMG_1.JPG", "jpg", true, "IMG_1.JPG"},
        {"notes.old", "png", true, "notes.old.png"},
        {"photo.tif", "jpg", true, "photo.tif.jpg"},
        {"photo.jpeg", "jpg", true, "photo.jpeg.jpg"},
        {"noext", "tiff", true, "noext.tiff"},
        {".hidden", "bmp", true, ".hidden.bmp"},
        {"", "jpg", true, ""},
        {"-rf $HOME %s \"q\".jpg", "png", true, "-rf $HOME %s \"q\".png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZBMultiFileTypeSavePanelController::checkWantedFileName(c.name, c.ext, c.replace), c.expected)
            << c.name << " -> " << c.ext;
}

TEST(SavePanelRun, ProposesAFreeNameAndTheSourceType)
{
    QTemporaryDir src, dst;
    // The only file in either folder. The sources are never created, so name and type are proposed
    // from the path alone, and only scan.png collides and becomes scan_1.png.
    filetest::touch(dst.filePath("scan.png"), "x");
    struct Case { const char *source; bool withFolder; const char *name; const char *type; const char *firstType; };
    const Case cases[] = {
        {"IMG_1.JPG", true, "IMG_1.JPG", "image/jpeg", "jpg"},
        {"scan.png", true, "scan_1.png", "image/png", "png"},
        {"anim.gif", true, "anim.jpg", "image/jpeg", "jpg"},
        {"photo.jpeg", true, "photo.jpeg.jpg", "image/jpeg", "jpg"},
        {"page.tif", true, "page.tif.jpg", "image/jpeg", "jpg"},
        {"scan.png", false, "scan.png", "image/png", "png"},   // no folder: not made unique
    };
    for (const Case &c : cases) {
        QString name, type, first, directory;
        const PanelRun run = runPanel(QUrl::fromLocalFile(src.filePath(c.source)),
                                      c.withFolder ? QUrl::fromLocalFile(dst.path()) : QUrl(),
                                      [&](QFileDialog &d, ZBMultiFileTypeSavePanelController &p) {
                                          // The values are copied out while the panel is running
                                          // and compared after it has ended.
                                          name = p.nameFieldString();
                                          type = p.imageSaveParamController()->saveType();
                                          first = p.allowedFileTypes().value(0);
                                          directory = d.directory().absolutePath();
                                          // Cancelling must still bring exactly one callback, with
                                          // ok false and an empty URL.
                                          return int(QDialog::Rejected);
                                      });
        EXPECT_EQ(name, c.name) << c.source;
        EXPECT_EQ(type, c.type) << c.source;
        EXPECT_EQ(first, c.firstType) << c.source;
        if (c.withFolder) {
            EXPECT_EQ(directory, QDir(dst.path()).absolutePath());
        }
        EXPECT_EQ(run.calls, 1);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.url.isEmpty());
    }
}

TEST(SavePanelRun, FormatMenuChangesNameOptionsAndParameters)
{
    QTemporaryDir src, dst;
    const PanelRun run = runPanel(
        QUrl::fromLocalFile(src.filePath("IMG_1.jpg")), QUrl::fromLocalFile(dst.path()),
        [&](QFileDialog &d, ZBMultiFileTypeSavePanelController &p) {
            ZBImageSaveParamController *params = p.imageSaveParamController();
            // Taken before a menu is touched, so it shows the defaults: no TIFF entries and a
            // quality of 0.9.
            const SaveParameters fresh = params->saveParameters();
            EXPECT_EQ(fresh.value("{TIFF}").toMap(), QVariantMap());
            EXPECT_NEAR(fresh.value("LossyCompressionQuality").toDouble(), 0.9, 1e-6);
            EXPECT_EQ(params->saveTab(), 1);
            auto *format = d.findChild<QComboBox *>("formatMenu");
            auto *compression = d.findChild<QComboBox *>("compressionMenu");
            EXPECT_TRUE(format && compression);
            // The lambda returns an int, so a fatal ASSERT, which returns nothing, cannot be used;
            // leaving by hand avoids the null pointers below.
            if (!format || !compression)
                return int(QDialog::Rejected);
            format->setCurrentIndex(format->findData("image/tiff"));
            // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so
            // the signal is emitted by hand.
            emit format->activated(format->currentIndex());
            EXPECT_EQ(p.nameFieldString(), "IMG_1.tiff");
            EXPECT_EQ(params->saveTab(), 3);
            EXPECT_EQ(p.allowedFileTypes().value(0), "tiff");
            // Looks the entry up by its stored value 5, not by its position in the menu.
            compression->setCurrentIndex(compression->findData(5));
            emit compression->activated(compression->currentIndex());
            EXPECT_EQ(params->saveCompression(), 5);
            format->setCurrentIndex(format->findData("image/png"));
            emit format->activated(format->currentIndex());
            // The name goes from IMG_1.tiff to IMG_1.png: an extension set by the menu is
            // replaced, not added to.
            EXPECT_EQ(p.nameFieldString(), "IMG_1.png");
            EXPECT_EQ(params->saveTab(), 0);
            // Back to JPEG for the final answer. The compression chosen under TIFF must survive
            // the change and is still 5 in the parameters handed over.
            format->setCurrentIndex(format->findData("image/jpeg"));
            emit format->activated(format->currentIndex());
            // The slider counts in percent: 35 arrives in the parameters as 0.35.
            d.findChild<QSlider *>("jpegQuality")->setValue(35);
            // Esc belongs to the panel while it runs.
            EXPECT_GT(ZBEventMonitorCenter::eventMonitorCenter().ignoreEscKeyCount(), 0);
            d.selectFile(QDir(dst.path()).filePath(p.nameFieldString()));
            return int(QDialog::Accepted);
        });
    EXPECT_EQ(ZBEventMonitorCenter::eventMonitorCenter().ignoreEscKeyCount(), 0);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.url, QUrl::fromLocalFile(QDir(dst.path()).filePath("IMG_1.jpg")));
    EXPECT_EQ(run.parameters.value("{TIFF}").toMap().value("Compression").toInt(), 5);
    EXPECT_NEAR(run.parameters.value("LossyCompressionQuality").toDouble(), 0.35, 1e-6);
    EXPECT_FALSE(QFile::exists(run.url.toLocalFile())) << "the probe left its file behind";
}

TEST(SavePanelWrapper, ASheetHoldsEscUntilItEnds)
{
    QWidget window;
    auto *panel = new QFileDialog(&window);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    int got = -1, countInHandler = -1;
    // The wrapper is a temporary, destroyed at the end of this statement while the sheet is still
    // open, so the handler must work without it.
    ZBSavePanelWrapper().savePanelBeginSheetModalForWindow(panel, &window, [&](int r) {
        got = r;
        // Read inside the handler to check the order: Esc is released before the handler runs, so
        // the count is already 0 there.
        countInHandler = ZBEventMonitorCenter::eventMonitorCenter().ignoreEscKeyCount();
    });
    EXPECT_EQ(ZBEventMonitorCenter::eventMonitorCenter().ignoreEscKeyCount(), 1);
    panel->reject();
    EXPECT_EQ(got, int(QDialog::Rejected));
    EXPECT_EQ(countInHandler, 0);
    // Deleting a panel that has ended must not release Esc a second time, which would upset the
    // count.
    delete panel;
    EXPECT_EQ(ZBEventMonitorCenter::eventMonitorCenter().ignoreEscKeyCount(), 0);
}

TEST(SavePanelParameters, CompressionReadsOnlyKnownValues)
{
    ZBImageSaveParamController p;
    EXPECT_EQ(p.saveCompression(), 1);
    for (int c : {1, 5, 32773}) {
        p.setSaveCompression(c);
        EXPECT_EQ(p.saveCompression(), c);
    }
    // 7 is not among the known values, so the getter answers 1, while the parameter map still
    // carries 7.
    p.setSaveCompression(7);
    EXPECT_EQ(p.saveCompression(), 1);
    EXPECT_EQ(p.saveParameters().value("{TIFF}").toMap().value("Compression").toInt(), 7) << "stored as given";
}

TEST(SavePanelProbe, NeverTruncatesFollowsOrLeavesFiles)
{
    QTemporaryDir dir;
    // Starts as true, so the false expected after the first probe proves that the function wrote
    // it.
    bool exists = true;
    // Quotes, a space, a dollar sign and a percent sign check that the name is used literally.
    const QString fresh = dir.filePath("new \"name\" $x %d.jpg");
    EXPECT_TRUE(ZBMultiFileTypeSavePanelController::fileWriteable(fresh, &exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(QFile::exists(fresh));

    const QString existing = dir.filePath("old.jpg");
    filetest::touch(existing, "keep me");
    EXPECT_TRUE(ZBMultiFileTypeSavePanelController::fileWriteable(existing, &exists));
    EXPECT_TRUE(exists);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Opening the file for writing with truncation would have emptied it, so the content is
    // compared and not just the file's presence.
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));

    // A dangling link: taken, and its target is never created.
    const QString target = dir.filePath("elsewhere.jpg");
    const QString link = dir.filePath("link.jpg");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(ZBMultiFileTypeSavePanelController::fileWriteable(link, &exists));
    // QFile::exists follows links and would say false for this one, so the probe has to look at
    // the link itself to report the name as taken.
    EXPECT_TRUE(exists);
    EXPECT_FALSE(QFile::exists(target));

    // A folder in place of the file, and a missing folder.
    QDir(dir.path()).mkdir("folder.jpg");
    EXPECT_FALSE(ZBMultiFileTypeSavePanelController::fileWriteable(dir.filePath("folder.jpg"), &exists));
    EXPECT_FALSE(ZBMultiFileTypeSavePanelController::fileWriteable(dir.filePath("no/such/x.jpg"), &exists));
    // Belongs to the missing folder: the path cannot be written, yet nothing is there, so false
    // from the probe does not imply that something exists.
    EXPECT_FALSE(exists);
}

TEST(SavePanelRun, AnUnwritableChoiceIsRefusedWithoutCallingBackTwice)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("taken.jpg");   // a folder where the file would go
    const PanelRun run = runPanel(QUrl::fromLocalFile(dir.filePath("a.jpg")), QUrl::fromLocalFile(dir.path()),
                                  [&](QFileDialog &d, ZBMultiFileTypeSavePanelController &) {
                                      // The runner accepts the folder as if the user had confirmed
                                      // it, so the refusal has to come from the panel after the
                                      // dialog is done. It reaches the caller as a single callback
                                      // with ok false.
                                      d.selectFile(dir.filePath("taken.jpg"));
                                      return int(QDialog::Accepted);
                                  });
    EXPECT_EQ(run.calls, 1);
    EXPECT_FALSE(run.ok);
}

} // namespace
