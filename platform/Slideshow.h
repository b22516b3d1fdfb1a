#pragma once
// The full-screen slideshow: plays the items of a data source one after the
// other with an auto-play delay, from a start index, optionally paused at
// first and wrapping around after the last item. Esc ends it, Space pauses
// and resumes, the Left and Right arrows step. Only the images mode exists.
// Main thread only; timed by Clock::current().
#include "platform/Clock.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

class SlideshowDataSource {
public:
    virtual ~SlideshowDataSource() = default;
    virtual qsizetype numberOfSlideshowItems() const = 0;
    virtual QUrl slideshowItemAtIndex(qsizetype index) const = 0;
    virtual QString nameOfSlideshowItemAtIndex(qsizetype index) const = 0;
};

// Option keys of runSlideshowWithDataSource.
inline const QString SlideshowModeImages = QStringLiteral("images");
inline const QString SlideshowModeOptionStartPaused = QStringLiteral("startPaused");
inline const QString SlideshowModeOptionStartIndex = QStringLiteral("startIndex");
inline const QString SlideshowModeOptionWrapAround = QStringLiteral("wrapAround");

class SlideshowWindow;

class Slideshow {
public:
    static Slideshow &sharedSlideshow();
    // A decoded picture turned upright by its EXIF orientation (1 to 8; any
    // other value leaves it as it is), as the viewer shows it.
    static QImage orientedImage(const QImage &image, int exifOrientation);
    // The picture of a slide: the file decoded to fit the box, upright.
    static QImage slideImage(const QUrl &url, const QSize &box);

    Slideshow();
    ~Slideshow();
    Slideshow(const Slideshow &) = delete;
    Slideshow &operator=(const Slideshow &) = delete;

    double autoPlayDelay() const { return m_autoPlayDelay; }
    void setAutoPlayDelay(double seconds) { m_autoPlayDelay = seconds > 0 ? seconds : 0.1; }

    // Starts (or restarts) with the data source (not retained). A mode other
    // than "images" or an empty source does nothing.
    void runSlideshowWithDataSource(SlideshowDataSource *dataSource, const QString &mode, const QVariantMap &options);
    void stopSlideshow();

    bool isRunning() const { return m_dataSource != nullptr; }
    SlideshowDataSource *dataSource() const { return m_dataSource; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    qsizetype indexOfCurrentSlideshowItem() const { return m_index; }
    bool wrapAround() const { return m_wrap; }

    // One step; at the end without wrap the show stops at the last item (paused).
    void goForward();
    void goBackward();

    // The keys of the show: Esc, Space, Left, Right (Qt key codes). True when handled.
    bool handleKey(int qtKey);

    // Without a window the show only keeps its state (tests on the offscreen
    // platform set this to false); default true.
    void setShowsWindow(bool shows) { m_showsWindow = shows; }
    QWidget *window() const;
    // The image of the current item, as shown.
    QImage currentImage() const { return m_image; }

    // Called with the item index each time an item is shown.
    void setItemShownObserver(std::function<void(qsizetype)> observer) { m_observer = std::move(observer); }

private:
    void showCurrent();
    void scheduleNext();
    void stopTimer();

    SlideshowDataSource *m_dataSource = nullptr;
    double m_autoPlayDelay = 1.5;
    qsizetype m_index = 0;
    bool m_paused = false;
    bool m_wrap = false;
    bool m_showsWindow = true;
    Clock *m_clock = nullptr;
    std::weak_ptr<void> m_clockLifetime;
    Clock::TimerId m_timer = 0;
    QImage m_image;
    QPointer<SlideshowWindow> m_window;
    std::function<void(qsizetype)> m_observer;
};
