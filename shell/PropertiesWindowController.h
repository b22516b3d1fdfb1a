#pragma once
// The properties window: a tool window above the main window that lists the
// viewer's current file (name, resolution, date taken, size and the EXIF
// fields) and the RGB histogram of its screen-sized image. It shows only in
// the viewer and follows the current file through notifications; the
// histogram is counted on a queue of its own, and a result for an image that
// is no longer the current file's is dropped.
#include "foundation/ZBImage.h"
#include "shell/ZBGrayHistogram.h"
#include "viewer/navigate/NavPanelHooks.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class NavigateController;
class OperationQueue;
class PropertiesExifInfoItemController;
class ZBGrayHistogramView;
class ZBNineSliceImageView;
class ZBTiledImageView;
class QLabel;
struct Notification;

class PropertiesWindowController : public QObject, public NavPropertiesWindow {
    Q_OBJECT
public:
    // The viewer whose current file the window shows (may be null in tests).
    explicit PropertiesWindowController(NavigateController *navigate, QObject *parent = nullptr);
    ~PropertiesWindowController() override;

    QWidget *window() const override { return m_window; }
    void registNotifications(bool regist);
    PropertiesExifInfoItemController *infoItemByType(int fileInfoType) const { return m_dictInfoItems.value(fileInfoType); }
    // The row label: "<name>:" through "IDS_TextWithColon_Fmt"; an empty name stays empty.
    static QString infoDisplayNameByType(int fileInfoType);

    bool showStatus() const override { return m_showStatus; }
    void show() override;
    void hide() override;
    void showWithCheckStatus();
    void hideWithoutChangeStatus();
    void windowsWillClose();
    void closeButtonClicked() { hide(); }

    void updateFileName();
    void updateFileInfo();

    // ---- Histogram
    ZBImagePtr curFileImageForGrayHistogramWithFailFlag(bool *failFlag) const;
    void beginUpdateGrayHistogram();
    ZBGrayHistogramView *grayHistogramView() const { return m_viewGrayHistogram; }
    const ZBImagePtr &lastImageForGrayHistogram() const { return m_lastImageForGrayHistogram; }
    OperationQueue *operationQueueGrayHistogram() const { return m_operationQueueGrayHistogram.get(); }
    // Main thread: the result of a job that counted image.
    void applyGrayHistogram(const ZBGrayHistogramDataInfos &infos, const ZBImagePtr &image);

    // The least value widths of the two boxes and the window's width after set-up.
    static constexpr double kBaseValueMinWidth = 105;
    static constexpr double kExifValueMinWidth = 160;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    void didLoadImage(const Notification &notification);
    void didChangeCurFile(const Notification &notification);
    void didChangeMainShowMode(const Notification &notification);
    void setValue(int type, const QString &text);

    NavigateController *m_navigate = nullptr;
    QPointer<QWidget> m_window;
    QLabel *m_txtTitle = nullptr;
    ZBNineSliceImageView *m_nineSliceImageViewThumbBkgrd = nullptr;
    ZBTiledImageView *m_tiledImageViewExifInfo = nullptr;
    QWidget *m_viewBaseFileInfoContainer = nullptr;
    QWidget *m_viewExifInfoContainer = nullptr;
    QWidget *m_imageViewExifSplitLine = nullptr;
    ZBGrayHistogramView *m_viewGrayHistogram = nullptr;
    QHash<int, PropertiesExifInfoItemController *> m_dictInfoItems;
    bool m_showStatus = false;
    bool m_registered = false;
    ZBImagePtr m_lastImageForGrayHistogram;
    std::weak_ptr<ZBImage> m_startedImageForGrayHistogram;   // of the newest job
    std::unique_ptr<OperationQueue> m_operationQueueGrayHistogram;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
