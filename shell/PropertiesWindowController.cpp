/*
 * Builds a small tool window with file details and a histogram, and keeps it in step with the
 * viewer's current file. Notifications on the main thread drive the text rows directly, while
 * pixel counting runs on a queue and hands its result back to the main thread. The wish to have
 * the window open (m_showStatus) is kept apart from its real visibility, so the window can vanish
 * with the viewer and return. The window may be destroyed before this controller, so code that
 * reaches its widgets must check m_window first.
 */
#include "shell/PropertiesWindowController.h"

#include "foundation/ImageScaleType.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBExifInfoFormat.h"
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBTiledImageView.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "shell/PropertiesExifInfoItemController.h"
#include "shell/ZBGrayHistogramView.h"
#include "viewer/navigate/NavigateController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

const QString kNone = QStringLiteral("--");

// Layout of the window, in points (y down).
constexpr int kWindowWidth = 260;
constexpr int kMargin = 8;
constexpr int kTitleHeight = 26;
constexpr int kBoxInset = 6;
constexpr int kBoxGap = 8;
constexpr int kHistogramHeight = 110;

// Accepts a path stored in the variant either as a ZBPathString or as something convertible to a
// string; a missing entry ends up as an empty string.
ZBPathString pathOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<ZBPathString>())
        return value.value<ZBPathString>();
    return ZBPathString(value.toString());
}

// A plain image view for the split line.
class SplitLineView : public QWidget {
public:
    explicit SplitLineView(QWidget *parent) : QWidget(parent) {}
    QImage image;

protected:
    // The image is stretched over the whole widget, whatever its own size.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!image.isNull())
            p.drawImage(QRectF(rect()), image);
    }
};

}

PropertiesWindowController::PropertiesWindowController(NavigateController *navigate, QObject *parent)
    : QObject(parent), m_navigate(navigate)
{
    QWidget *owner = nullptr;
    if (AppDelegate *delegate = AppDelegate::sharedDelegate())
        if (MainWndController *main = delegate->mainWndController())
            owner = main->getCurWindow();
    // With an owner, Qt deletes this window together with the main window. m_window is a QPointer
    // and turns null then, but the plain pointers to the child widgets do not.
    m_window = new QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_window->setObjectName(QStringLiteral("PropertiesWindow"));
    // Showing the window leaves the focus in the main window, so the viewer goes on receiving the
    // keys.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Closing only hides the window; the same widgets are used again at the next show.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor(38, 38, 38));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    // Lets eventFilter() see a close that comes from the window itself, so that the show status
    // follows it.
    m_window->installEventFilter(this);

    m_txtTitle = new QLabel(m_window);
    m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
    m_txtTitle->setTextFormat(Qt::PlainText);
    m_txtTitle->setAlignment(Qt::AlignCenter);
    m_nineSliceImageViewThumbBkgrd = new ZBNineSliceImageView(m_window);
    m_viewBaseFileInfoContainer = new QWidget(m_nineSliceImageViewThumbBkgrd);
    m_viewBaseFileInfoContainer->setObjectName(QStringLiteral("viewBaseFileInfoContainer"));
    m_tiledImageViewExifInfo = new ZBTiledImageView(m_window);
    m_viewExifInfoContainer = new QWidget(m_tiledImageViewExifInfo);
    m_viewExifInfoContainer->setObjectName(QStringLiteral("viewExifInfoContainer"));
    m_imageViewExifSplitLine = new SplitLineView(m_tiledImageViewExifInfo);
    m_viewGrayHistogram = new ZBGrayHistogramView(m_window);
    m_viewGrayHistogram->setObjectName(QStringLiteral("viewGrayHistogram"));
    awakeFromNib();
    // Its first place, until the user moves it: beside the main window's right edge.
    if (owner) {
        // Places the window inside the frame, 20 points in from its right edge: with frame.right()
        // at 1279 and a width of 260 the left edge lands at 999.
        const QRect frame = owner->frameGeometry();
        m_window->move(frame.right() - m_window->width() - 20, frame.top() + 60);
    }
}

PropertiesWindowController::~PropertiesWindowController()
{
    // The order matters. Without observers no notification can start another job, and the queue
    // must be finished while the members its jobs capture through this still exist.
    registNotifications(false);
    m_operationQueueGrayHistogram.reset();   // cancels and waits for running jobs
    // Does nothing if the main window has already taken this window with it, because the pointer
    // is null then.
    delete m_window.data();
}

void PropertiesWindowController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The observers below are added only when setObserving() returns true; the handlers capture
    // this, so they must be gone before the object is.
    if (!center.setObserving(this, m_registered, regist))
        return;
    center.addObserver(this, QStringLiteral("didLoadCurrentFileInfo"), nullptr,
                       [this](const Notification &) { updateFileInfo(); });
    center.addObserver(this, QStringLiteral("didLoadImage"), nullptr,
                       [this](const Notification &n) { didLoadImage(n); });
    center.addObserver(this, QStringLiteral("didRenameCurrentFile"), nullptr,
                       [this](const Notification &) { updateFileName(); });
    center.addObserver(this, QStringLiteral("didChangeCurFile"), nullptr,
                       [this](const Notification &n) { didChangeCurFile(n); });
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { didChangeMainShowMode(n); });
}

QString PropertiesWindowController::infoDisplayNameByType(int fileInfoType)
{
    const QString name = AppDelegate::fileInfoDisplayNameByType(fileInfoType);
    if (name.isEmpty())
        return name;
    return Resources::string(QStringLiteral("IDS_TextWithColon_Fmt")).arg(name);
}

// Works in two passes. The first creates the rows and measures their names, the second places
// everything, because the final width is known only once the longest name has been measured.
void PropertiesWindowController::awakeFromNib()
{
    registNotifications(true);
    const QString title = Resources::string(QStringLiteral("IDS_Info"));
    m_window->setWindowTitle(title);
    m_txtTitle->setText(title);
    const QColor textColor = QColor::fromRgbF(0.9019607843137255f, 0.9019607843137255f, 0.9019607843137255f, 1.0f);
    QPalette titlePalette = m_txtTitle->palette();
    titlePalette.setColor(QPalette::WindowText, textColor);
    m_txtTitle->setPalette(titlePalette);
    m_nineSliceImageViewThumbBkgrd->setBackgroundImageRep(
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(QStringLiteral("bg_picexif"), QPointF(9, 9),
                                                                        QPointF(9, 9)));
    m_tiledImageViewExifInfo->setTileImage(Resources::image(QStringLiteral("bg_exifinfo")));
    static_cast<SplitLineView *>(m_imageViewExifSplitLine)->image = Resources::image(QStringLiteral("bg_exifsplitline"));

    // The box is 260 - 2 * 8 = 244 wide and the container inside it 244 - 2 * 6 = 232, before any
    // widening.
    const int boxWidth = kWindowWidth - 2 * kMargin;
    const int containerWidth = boxWidth - 2 * kBoxInset;
    const double splitWidth = 1;

    // Base box: types 0 to 3.
    const double w0 = containerWidth;
    double h0 = 0, m0 = w0;
    for (int type = 0; type <= 3; ++type) {
        auto *row = PropertiesExifInfoItemController::propertiesExifInfoItemController(m_viewBaseFileInfoContainer);
        row->setSpacePixels(5);
        row->setTextColor(textColor);
        row->setItemMinWidth(w0);
        row->setInfoValueMinWidth(kBaseValueMinWidth);
        row->setInfoValueLineBreakMode(Qt::ElideRight);
        row->setExifInfoName(true, infoDisplayNameByType(type));
        // The values are still empty here, so the least value width decides the result. Later
        // values never widen the window; they are cut to fit instead.
        m0 = std::max(m0, row->calcItemWidthWithExifInfoNameWidth(nullptr));
        h0 += row->height();
        m_dictInfoItems.insert(type, row);
    }
    // EXIF box: types 4 to 18.
    const double w1 = containerWidth;
    double h1 = 0, m1 = w1, n = 0;
    for (int type = 4; type <= 18; ++type) {
        auto *row = PropertiesExifInfoItemController::propertiesExifInfoItemController(m_viewExifInfoContainer);
        // The gap holds the split line with 5 points on either side: 5 + 1 + 5 = 11.
        row->setSpacePixels(splitWidth + 10);
        row->setTextColor(textColor);
        row->setItemMinWidth(w1);
        row->setInfoValueMinWidth(kExifValueMinWidth);
        row->setInfoValueLineBreakMode(Qt::ElideRight);
        row->setExifInfoName(true, Qt::AlignRight);
        row->setExifInfoName(true, infoDisplayNameByType(type));
        double labelWidth = 0;
        m1 = std::max(m1, row->calcItemWidthWithExifInfoNameWidth(&labelWidth));
        // The widest name sets the column for all rows of this box, so their values start at the
        // same x.
        n = std::max(n, labelWidth);
        h1 += row->height();
        m_dictInfoItems.insert(type, row);
    }
    // Widened once, so that every label fits beside the least value width.
    const int widen = int(std::ceil(std::max(std::max(m0 - w0, 0.0), m1 - w1)));
    // Window, boxes and containers all grow by the same amount, which leaves margins and insets
    // unchanged. If the widest row needs 250 instead of 232, widen is 18, the window gets 278 and
    // innerWidth is 250.
    const int width = kWindowWidth + widen;
    const int innerWidth = containerWidth + widen;

    int y = kMargin;
    m_txtTitle->setGeometry(kMargin, y, width - 2 * kMargin, kTitleHeight - kMargin);
    y = kTitleHeight;
    const int baseBoxHeight = int(h0) + 2 * kBoxInset;
    m_nineSliceImageViewThumbBkgrd->setGeometry(kMargin, y, boxWidth + widen, baseBoxHeight);
    m_viewBaseFileInfoContainer->setGeometry(kBoxInset, kBoxInset, innerWidth, int(h0));
    y += baseBoxHeight + kBoxGap;
    const int exifBoxHeight = int(h1) + 2 * kBoxInset;
    m_tiledImageViewExifInfo->setGeometry(kMargin, y, boxWidth + widen, exifBoxHeight);
    m_viewExifInfoContainer->setGeometry(kBoxInset, kBoxInset, innerWidth, int(h1));
    y += exifBoxHeight + kBoxGap;
    m_viewGrayHistogram->setGeometry(kMargin, y, boxWidth + widen, kHistogramHeight);
    y += kHistogramHeight + kMargin;
    // The height is the sum of the parts stacked above, and the fixed size keeps the user from
    // resizing a layout that is computed only once.
    m_window->setFixedSize(width, y);

    // The rows stand as one block, top to bottom in type order.
    int top = 0;
    for (int type = 0; type <= 3; ++type) {
        PropertiesExifInfoItemController *row = m_dictInfoItems.value(type);
        // A name width of 0 lets each row use its own, so in this box the value follows directly
        // after its name.
        row->setItemFrame(QRect(0, top, innerWidth, row->height()), 0);
        top += row->height();
    }
    top = 0;
    for (int type = 4; type <= 18; ++type) {
        PropertiesExifInfoItemController *row = m_dictInfoItems.value(type);
        // The shared width n lines up the values, and the right-aligned names end next to the
        // split line.
        row->setItemFrame(QRect(0, top, innerWidth, row->height()), n);
        top += row->height();
    }
    const QPoint splitAt = m_viewExifInfoContainer->mapTo(m_tiledImageViewExifInfo, QPoint(int(n + 5), 0));
    m_imageViewExifSplitLine->setGeometry(splitAt.x(), kBoxInset, int(splitWidth), int(h1));

    m_viewGrayHistogram->setBackgroundImage(Resources::image(QStringLiteral("bg_info")), {3, 7}, {3, 7});
    for (int type = 0; type <= 18; ++type)
        setValue(type, kNone);
}

void PropertiesWindowController::setValue(int type, const QString &text)
{
    // The rows are children of the window. Once it is gone the pointers in m_dictInfoItems dangle,
    // so this check must come before the lookup.
    if (!m_window)
        return;
    if (PropertiesExifInfoItemController *row = m_dictInfoItems.value(type))
        row->setExifInfoName(false, text);
}

bool PropertiesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched, not consumed, so the close goes on as usual.
    if (watched == m_window && event->type() == QEvent::Close)
        windowsWillClose();
    return QObject::eventFilter(watched, event);
}

void PropertiesWindowController::hideWithoutChangeStatus()
{
    if (!m_window || !m_window->isVisible())
        return;
    // The status survives a close made for a show-mode change, so the window
    // comes back with the viewer.
    const bool keep = m_showStatus;
    // close() delivers the close event before it returns, and eventFilter() then clears
    // m_showStatus; that is why the status is saved before and put back after.
    m_window->close();
    m_showStatus = keep;
}

void PropertiesWindowController::windowsWillClose() { m_showStatus = false; }

// Shows the window only when it is wanted and the viewer is ready for it. Each early return leaves
// m_showStatus as it is, so a later change to the viewer mode can try again.
void PropertiesWindowController::showWithCheckStatus()
{
    if (!m_showStatus || !m_window)
        return;
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    MainWndController *main = delegate ? delegate->mainWndController() : nullptr;
    if (!main || main->showMode() != ShowModeViewer)
        return;
    if (m_navigate && !m_navigate->canDoAction(MainActionTypeProperties))
        return;
    // The main window has to be the active one; while a dialog or another program has the focus,
    // the window stays hidden.
    QWidget *key = QApplication::activeWindow();
    if (!key || key != main->getCurWindow())
        return;
    m_window->show();
    m_window->raise();
}

void PropertiesWindowController::show()
{
    if (m_showStatus)
        return;
    // Set first, because showWithCheckStatus() and updateFileInfo() both return at once while the
    // status is false. It stays true even if the window cannot be shown now.
    m_showStatus = true;
    showWithCheckStatus();
    updateFileInfo();
    beginUpdateGrayHistogram();
}

void PropertiesWindowController::hide()
{
    if (!m_showStatus)
        return;
    hideWithoutChangeStatus();
    // hideWithoutChangeStatus() puts the old status back, so it has to be cleared after that call.
    m_showStatus = false;
}

// Also used alone after a rename, where just the name row needs to change.
void PropertiesWindowController::updateFileName()
{
    if (!m_showStatus)
        return;
    const ZBNavFileInfoPtr info = m_navigate ? m_navigate->curFileInfo() : nullptr;
    setValue(0, info ? QFileInfo(info->filePath().path()).fileName() : kNone);
}

// Fills the rows from the header of the current file. It does nothing while the window is not
// wanted, which is why show() calls it again.
void PropertiesWindowController::updateFileInfo()
{
    if (!m_showStatus)
        return;
    updateFileName();
    const ZBNavFileInfoPtr info = m_navigate ? m_navigate->curFileInfo() : nullptr;
    const ZBFileImgBaseInfoPtr header = info ? info->imgBaseInfo() : nullptr;
    // A file that vanished since its header was read shows its name only.
    if (!header || !ZBPathTools::isRegularFile(info->filePath().path())) {
        for (int type = 1; type <= 18; ++type)
            setValue(type, kNone);
        return;
    }
    const ZBExifInfoFormat format(header->properties());
    // A missing value and an empty one both appear as "--", so no row keeps text from the previous
    // file.
    auto show = [this](int type, const std::optional<QString> &value) {
        setValue(type, value && !value->isEmpty() ? *value : kNone);
    };
    std::optional<QString> taken = format.stringFromTakenTime();
    if (!taken) {
        // The file system's creation date, else its modification date where
        // the creation date is not recorded; in the user's time zone.
        const QFileInfo file(info->filePath().path());
        QDateTime date = file.birthTime();
        if (!date.isValid())
            date = file.lastModified();
        if (date.isValid())
            taken = ZBExifInfoFormat::stringFromDate(date, true);
    }
    show(2, taken);
    // The size is cut to whole pixels, so 4000 by 3000 reads "4000x3000".
    const QSizeF size = header->frameSize();
    show(1, QStringLiteral("%1x%2").arg(qint64(size.width())).arg(qint64(size.height())));
    // Clamped before the cast, as a negative size would become a huge unsigned number.
    show(3, ZBExifInfoFormat::stringFromFileSize(quint64(std::max<qint64>(0, header->fileSize()))));
    show(4, format.maker());
    show(5, format.model());
    show(18, format.lensModel());
    show(6, format.stringFromFNumber());
    show(7, format.stringFromExposureTime());
    show(9, format.stringFromExposureBias());
    show(10, format.stringFromFocalLength());
    show(8, format.stringFromISOWithISOPrefix(false));
    show(11, format.stringFromFlash());
    show(12, format.stringFromMeteringMode());
    show(13, format.stringFromExposureProgram());
    show(14, format.stringFromWhiteBalance());
    show(15, format.stringFromBrightness());
    show(16, format.stringFromContrast());
    show(17, format.stringFromSaturation());
}

void PropertiesWindowController::didChangeCurFile(const Notification &)
{
    // The text is replaced at once. Counts still running for the previous file are then cancelled
    // before one for the new file is started.
    updateFileInfo();
    if (m_operationQueueGrayHistogram)
        m_operationQueueGrayHistogram->cancelAllOperations();
    beginUpdateGrayHistogram();
}

void PropertiesWindowController::didChangeMainShowMode(const Notification &notification)
{
    // A missing "new" entry reads as 0 through toLongLong().
    if (notification.userInfo.value(QStringLiteral("new")).toLongLong() == ShowModeViewer)
        showWithCheckStatus();
    else
        hideWithoutChangeStatus();
}

// ---------------------------------------------------------------- histogram

void PropertiesWindowController::didLoadImage(const Notification &notification)
{
    if (!m_navigate || !m_navigate->curFilePath())
        return;
    const ZBPathString path = pathOf(notification.userInfo.value(QStringLiteral("filePath")));
    const qint64 type = notification.userInfo.value(QStringLiteral("ImageScaleType")).toLongLong();
    // Loads of files other than the current one are ignored.
    if (path != *m_navigate->curFilePath())
        return;
    // A decode stored for the screen sizes too (all sizes of a small file are
    // one image) replaces the image counted so far without a load of type 10
    // or 11: it starts a count as well, or the histogram would wait for a load
    // that never comes.
    const ZBImagePtr picked = curFileImageForGrayHistogramWithFailFlag(nullptr);
    // Compares against both the image already displayed and the one whose count was started last,
    // so repeated load notices for the same image do not queue the same work again. lock() yields
    // null if the started image no longer exists.
    const bool replaced = picked && picked != m_lastImageForGrayHistogram
                          && picked != m_startedImageForGrayHistogram.lock();
    if (type == 10 || type == 11 || replaced)
        beginUpdateGrayHistogram();
}

// Looks for type 10 first and tries type 11 only if the first is absent without having failed. The
// flag reports the last lookup made, and it stays false when there is no current file.
ZBImagePtr PropertiesWindowController::curFileImageForGrayHistogramWithFailFlag(bool *failFlag) const
{
    const ZBNavFileInfoPtr info = m_navigate ? m_navigate->curFileInfo() : nullptr;
    if (!info)
        return nullptr;
    bool failed = false;
    ZBImagePtr image = info->imageByType(ImageScaleType(10), &failed);
    if (!image && !failed)
        image = info->imageByType(ImageScaleType(11), &failed);
    if (failFlag)
        *failFlag = failed;
    return image;
}

void PropertiesWindowController::beginUpdateGrayHistogram()
{
    if (!m_window)   // gone with the main window
        return;
    bool failed = false;
    const ZBImagePtr image = curFileImageForGrayHistogramWithFailFlag(&failed);
    // Forgetting the last image along with clearing the view matters: if the same image becomes
    // available again, it must pass the comparison below and be counted anew.
    if (!image || failed) {
        m_viewGrayHistogram->setGrayHistogramDataInfos(ZBGrayHistogramDataInfos());
        m_lastImageForGrayHistogram = nullptr;
        return;
    }
    // The histogram of this image is already displayed. m_lastImageForGrayHistogram owns its
    // image, so the address cannot be reused by a different one while it is compared here.
    if (image == m_lastImageForGrayHistogram)
        return;
    // The queue is created with the first count and has at least one thread.
    if (!m_operationQueueGrayHistogram)
        m_operationQueueGrayHistogram = std::make_unique<OperationQueue>(std::max(1, QThread::idealThreadCount()));
    // Kept as a weak pointer, so remembering the started image does not hold its pixels in memory;
    // the job owns a reference of its own until it is done.
    m_startedImageForGrayHistogram = image;
    // Expires with this object. The posted block may run after the destructor, and this is how it
    // finds out without touching this.
    std::weak_ptr<bool> alive = m_alive;
    m_operationQueueGrayHistogram->addOperation(ZBBlockOperation::blockOperationWithBlock(
        [this, alive, image](ZBBlockOperation *operation) {
            // Handed to countPixels() so that a long count can stop partway when the file changes.
            auto cancelled = [operation] { return operation->isCancelled(); };
            std::optional<ZBGrayHistogramDataInfos> infos;
            const ZBBitmapPtr bitmap = image->preferredBitmap();
            // An image without a bitmap or pixel plane still goes through countPixels(), with null
            // data and zero sizes, so that it takes the same path to the view.
            if (bitmap && bitmap->bitmap()->pPlane[0])
                infos = ZBGrayHistogram::countPixels(bitmap->bitmap()->pPlane[0], bitmap->width(), bitmap->height(),
                                                     qint64(bitmap->bytesPerRow()), qint64(bitmap->bitsPerPixel()),
                                                     cancelled);
            else
                infos = ZBGrayHistogram::countPixels(nullptr, 0, 0, 0, 0, cancelled);
            // A cancelled count posts nothing, even if it had finished its numbers.
            if (!infos || operation->isCancelled())
                return;
            const ZBGrayHistogramDataInfos copy = *infos;
            // Widgets may be touched only on the main thread, so the job posts its result there.
            // The captured image says which picture the numbers belong to.
            std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock(
                [this, alive, copy, image] {
                    if (!alive.expired())
                        applyGrayHistogram(copy, image);
                },
                false);
        }));
}

void PropertiesWindowController::applyGrayHistogram(const ZBGrayHistogramDataInfos &infos, const ZBImagePtr &image)
{
    // A result for an image that is no longer the current file's is dropped.
    if (!m_window || !image || curFileImageForGrayHistogramWithFailFlag(nullptr) != image)
        return;
    m_viewGrayHistogram->setGrayHistogramDataInfos(infos);
    // Recorded only now that the numbers are on display, so a cancelled or dropped count does not
    // make beginUpdateGrayHistogram() skip this image later.
    m_lastImageForGrayHistogram = image;
}
