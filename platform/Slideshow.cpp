/*
 * Plays the items of a data source in a full-screen window. Starting and stepping lead to
 * showCurrent, which loads the picture, gives it to the window and tells the observer, and then to
 * scheduleNext, which times the next step unless the show is paused. A set m_dataSource marks the
 * show as running, so the source must stay alive until stopSlideshow. Keys reach the window and go
 * back to the show through handleKey.
 */
#include "platform/Slideshow.h"
#include "platform/imageio/FileSystemName.h"

#include "platform/imageio/ImageSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

class SlideshowWindow : public QWidget {
public:
    explicit SlideshowWindow(Slideshow *show) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_show(show)
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::BlankCursor);
    }
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        QSizeF size = m_image.size();
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        // 6000x4000 in a 1920x1080 window shrinks to 1620x1080; 800x600 would grow to 1440x1080,
        // so it is put back to its own size.
        if (size.width() > m_image.width() && size.height() > m_image.height())
            size = m_image.size();
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!m_show->handleKey(event->key()))
            QWidget::keyPressEvent(event);
    }

private:
    Slideshow *m_show;
    QImage m_image;
};

namespace {

// The item's picture, at most the screen's size, upright.
QImage loadSlide(const QUrl &url, const QSize &box)
{
    if (!url.isLocalFile())
        return {};
    auto source = imageio::ImageSource::createWithPath(imageio::pathFromFileUrl(url));
    if (!source)
        return {};
    // One limit for both sides, so a portrait picture can still be taller than the screen until
    // paintEvent fits it; the 1 keeps an empty box from asking for zero pixels.
    const int maxSide = std::max(1, std::max(box.width(), box.height()));
    std::optional<imageio::PixelBuffer> buffer = source->createThumbnailAtIndex(0, maxSide);
    if (!buffer || buffer->isNull())
        return {};
    auto data = buffer->data;
    // The QImage does not copy the pixels; a shared_ptr on the heap keeps them alive until its
    // last copy runs the clean-up function.
    QImage image(data.get(), buffer->width, buffer->height, int(buffer->bytesPerRow()),
                 QImage::Format_RGBA8888_Premultiplied, [](void *p) { delete static_cast<std::shared_ptr<uint8_t[]> *>(p); },
                 new std::shared_ptr<uint8_t[]>(data));
    const QVariant orientation = source->propertiesAtIndex(0).value(QString::fromLatin1(imageio::key::Orientation));
    return Slideshow::orientedImage(image, orientation.isValid() ? orientation.toInt() : 1);
}

} // namespace

QImage Slideshow::slideImage(const QUrl &url, const QSize &box) { return loadSlide(url, box); }

QImage Slideshow::orientedImage(const QImage &image, int exifOrientation)
{
    // Orientations 5 to 8 swap width and height. For 5 the clockwise turn takes (x, y) to (height
    // - 1 - y, x) and the mirroring then gives (y, x).
    switch (exifOrientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:   // transposed
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:   // transversed
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

Slideshow &Slideshow::sharedSlideshow()
{
    static Slideshow show;
    return show;
}

Slideshow::Slideshow() = default;

Slideshow::~Slideshow()
{
    // The timer's callback holds this, so it must not fire after destruction.
    stopTimer();
    // At process exit the application object may be gone with its windows.
    if (QCoreApplication::instance())
        delete m_window.data();
}

QWidget *Slideshow::window() const { return m_window; }

void Slideshow::runSlideshowWithDataSource(SlideshowDataSource *dataSource, const QString &mode,
                                           const QVariantMap &options)
{
    // Checked before anything changes, so a refused call leaves a running show as it was.
    if (!dataSource || mode != SlideshowModeImages || dataSource->numberOfSlideshowItems() <= 0)
        return;
    stopTimer();
    m_dataSource = dataSource;
    const qsizetype count = dataSource->numberOfSlideshowItems();
    const qsizetype start = options.value(SlideshowModeOptionStartIndex).toLongLong();
    // With 5 items a start of 5 or -1 falls back to 0, as does a missing option.
    m_index = (start >= 0 && start < count) ? start : 0;
    m_paused = options.value(SlideshowModeOptionStartPaused).toBool();
    m_wrap = options.value(SlideshowModeOptionWrapAround).toBool();
    if (m_showsWindow && QGuiApplication::primaryScreen()) {
        if (!m_window)
            m_window = new SlideshowWindow(this);
        m_window->showFullScreen();
        m_window->activateWindow();
        m_window->setFocus();
    }
    showCurrent();
    scheduleNext();
}

void Slideshow::stopSlideshow()
{
    stopTimer();
    m_dataSource = nullptr;
    m_image = QImage();
    if (m_window)
        m_window->hide();
}

void Slideshow::setPaused(bool paused)
{
    if (!isRunning() || paused == m_paused)
        return;
    m_paused = paused;
    // Resuming waits a full delay, not the rest of the old one.
    stopTimer();
    scheduleNext();
}

void Slideshow::goForward()
{
    if (!isRunning())
        return;
    const qsizetype count = m_dataSource->numberOfSlideshowItems();
    if (count <= 0) {
        stopSlideshow();
        return;
    }
    if (m_index + 1 < count) {
        ++m_index;
    } else if (m_wrap) {
        m_index = 0;
    } else {
        // At index 2 of 3 the last item is shown again, and the pause keeps scheduleNext from
        // starting a timer.
        m_index = count - 1;
        m_paused = true;
    }
    showCurrent();
    stopTimer();
    scheduleNext();
}

void Slideshow::goBackward()
{
    if (!isRunning())
        return;
    const qsizetype count = m_dataSource->numberOfSlideshowItems();
    if (count <= 0) {
        stopSlideshow();
        return;
    }
    // If the source shrank to 3 items while the index was 7, the step lands on 2; at 0 without
    // wrapping the same item is shown again.
    if (m_index > 0)
        m_index = std::min(m_index - 1, count - 1);
    else if (m_wrap)
        m_index = count - 1;
    showCurrent();
    stopTimer();
    scheduleNext();
}

bool Slideshow::handleKey(int qtKey)
{
    if (!isRunning())
        return false;
    switch (qtKey) {
    case Qt::Key_Escape: stopSlideshow(); return true;
    case Qt::Key_Space: setPaused(!m_paused); return true;
    case Qt::Key_Right: goForward(); return true;
    case Qt::Key_Left: goBackward(); return true;
    default: return false;
    }
}

void Slideshow::showCurrent()
{
    if (!isRunning())
        return;
    QSize box(1920, 1080);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        box = screen->size() * screen->devicePixelRatio();
    m_image = loadSlide(m_dataSource->slideshowItemAtIndex(m_index), box);
    if (m_window)
        static_cast<SlideshowWindow *>(m_window.data())->setImage(m_image);
    // Last, so that the observer sees the new picture; if it stops the show, scheduleNext finds
    // nothing running.
    if (m_observer)
        m_observer(m_index);
}

void Slideshow::scheduleNext()
{
    if (!isRunning() || m_paused)
        return;
    // A timer must be stopped on the clock that started it, and Clock::current() may have changed
    // by then; the lifetime tells whether that clock still exists.
    m_clock = &Clock::current();
    m_clockLifetime = m_clock->lifetime();
    m_timer = m_clock->startTimer(m_autoPlayDelay, false, [this] {
        // Cleared first, as this timer has fired and goForward calls stopTimer.
        m_timer = 0;
        goForward();
    });
}

void Slideshow::stopTimer()
{
    if (m_timer && m_clock && !m_clockLifetime.expired())
        m_clock->stopTimer(m_timer);
    m_timer = 0;
}
