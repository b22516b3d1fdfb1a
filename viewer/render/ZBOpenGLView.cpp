/*
 * Shows an image with zoom, pan, quarter turns, flips and animated frames in an OpenGL widget. The
 * state is the scale, offset, angle and fit-in flag; most changes go through
 * adjustDispImageByNewScale, which limits the scale and finds the offset, and setNewScale, which
 * stores them, refreshes the tiles and posts notifications. prepareDrawContent cuts the tiles in a
 * shared context, and paintGL only draws the tile lists it left behind. While a zoom runs, drawing
 * is asynchronous: paintGL itself takes the scale from the zoom curve and prepares the tiles.
 * Running turns and zooms are ended before most other changes, because they would overwrite the
 * new state.
 */
#include "viewer/render/ZBOpenGLView.h"

#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBOrientationTransform.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/StartupTrace.h"
#include "viewer/render/TileLayout.h"
#include "viewer/render/ViewGeometry.h"
#include "viewer/render/ZBShareGLContext.h"

#include <QNativeGestureEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QOpenGLFunctions_2_1>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One provider serves all views of the process; being a function-local static, it is created at
// first use.
std::function<bool()> &keepZoomScaleProvider()
{
    static std::function<bool()> provider;
    return provider;
}

// Exact equality: a pan of a fraction of a pixel is still a pan.
bool samePoint(const QPointF &a, const QPointF &b)
{
    // QPointF's own == compares with a tolerance, so the coordinates are compared one by one.
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace

ZBOpenGLView::ZBOpenGLView(QWidget *parent)
    : QOpenGLWidget(parent)
{
    // The view's own framebuffer keeps an alpha channel (a cleared view is
    // transparent); the windows around it are opaque.
    QSurfaceFormat f = format();
    f.setAlphaBufferSize(8);
    setFormat(f);
    // The framebuffer keeps its frame between paints, so that a paint caused
    // by an overlay above the view recomposes it without drawing again.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // A resize gives the widget a new framebuffer without the old picture, so the next paint must
    // draw even if the scene looks unchanged.
    connect(this, &QOpenGLWidget::resized, this, [this] { m_renderGate.invalidate(); });
    // For the start-up benchmark: each composition of the window with the
    // view, and the first one that shows a picture.
    if (StartupTrace::enabled()) {
        // The static flag makes the first-frame mark appear once per process, even with several
        // views.
        connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
            StartupTrace::mark("compose");
            static bool reported = false;
            if (reported || m_texturesNormal.isEmpty() || m_imageNotDraw)
                return;
            reported = true;
            StartupTrace::mark("first-frame");
        });
    }
}

ZBOpenGLView::~ZBOpenGLView()
{
    // The timer's callback refers to this view, so it must not fire after the view is gone.
    if (m_scrollQuietTimer)
        Clock::current().stopTimer(m_scrollQuietTimer);
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ZBOpenGLView::setKeepZoomScaleProvider(std::function<bool()> provider)
{
    keepZoomScaleProvider() = std::move(provider);
}

// ---------------------------------------------------------------- images

ZBImagePtr ZBOpenGLView::validImage() const
{
    // The full image comes first, then the fitted one, then the placeholder; the fit-in scale is
    // computed from whichever is found.
    if (m_imageNormal)
        return m_imageNormal;
    if (m_imageFitin)
        return m_imageFitin;
    return m_imageBadFile;
}

ZBImagePtr ZBOpenGLView::imageByImageMode(qint64 imageMode) const
{
    switch (imageMode) {
    case ImageModeNormal:
        return m_imageNormal;
    case ImageModeFitin:
        return m_imageFitin;
    case ImageModeBadFile:
        return m_imageBadFile;
    default:
        return nullptr;
    }
}

void ZBOpenGLView::setImage(const ZBImagePtr &image, qint64 imageMode)
{
    setImage(image, imageMode, std::nullopt);
}

// Puts an image into one of three slots: normal, placeholder, and fitted for the remaining mode
// values. A slot counts as changed only when the pointer differs, and its tiles then go back to
// the pool. Afterwards the scale is checked if a turn was passed in or a file change is pending.
// Without a change of slot, angle or pending check, nothing is redrawn.
void ZBOpenGLView::setImage(const ZBImagePtr &image, qint64 imageMode,
                            const std::optional<ZBImageRotateAngle> &withAngleRotate)
{
    bool slotChanged = false;
    double oldFitinScale = 0;
    if (imageMode == ImageModeNormal) {
        if (image != m_imageNormal) {
            // Taken before the new image goes in, so that the comparison at the end can tell
            // whether the fit-in scale moved. It stays 0 when the slot keeps its image.
            oldFitinScale = calcFitinScale();
            m_imageNormal = image;
            recoveryTextureToPool(m_usingTexturesNormal);
            updateFrameSwitchTimer();
            slotChanged = true;
        }
    } else if (imageMode == ImageModeBadFile) {
        if (image != m_imageBadFile) {
            m_imageBadFile = image;
            // A placeholder does not take over the scale kept from the previous file; it is shown
            // fitted.
            if (m_needCheckScaleWhileFileChanged) {
                m_needCheckScaleWhileFileChanged = false;
                returnToFitin();
            }
            // The placeholder's tiles live in the normal slot's dictionary, so that is the one to
            // empty.
            recoveryTextureToPool(m_usingTexturesNormal);
            updateFrameSwitchTimer();
            slotChanged = true;
        }
    } else if (image != m_imageFitin) {
        m_imageFitin = image;
        recoveryTextureToPool(m_usingTexturesFitin);
        slotChanged = true;
    }

    bool adjusted = false;
    if ((withAngleRotate && !(*withAngleRotate == m_angleRotate)) || (image && m_needCheckScaleWhileFileChanged)) {
        // The kept scale is limited again to what the new image allows. In fit-in mode scale()
        // already gives the new image's fit-in scale, so the view stays fitted.
        adjustDispImageByNewScale(scale(), true, withAngleRotate ? *withAngleRotate : ZBImageRotateAngle::zeroAngle(),
                                  std::nullopt, false);
        m_needCheckScaleWhileFileChanged = false;
        adjusted = true;
    } else if (imageMode == ImageModeNormal && slotChanged && m_imageNormal && scale() == 1.0) {
        // A new image shown at actual size (also a small one in fit-in mode)
        // is placed again, so that it lands on whole device pixels.
        adjustDispImageByNewScale(1.0, true, m_angleRotate, std::nullopt, false);
    }
    if (adjusted || slotChanged) {
        setNeedsUpdateDrawContent();
        if (imageMode == ImageModeNormal && calcFitinScale() != oldFitinScale)
            notifyChangeCurFitinScale();
    }
}

void ZBOpenGLView::didChangeFile()
{
    // With no provider set, the new file starts at the fit-in scale.
    const auto &provider = keepZoomScaleProvider();
    didChangeFileByKeepPrevScale(provider ? provider() : false);
}

// Empties the view for another file. With keepPrevScale the scale and offset survive, and the
// pending flag makes the next setImage check them against the new image; otherwise the view
// returns to fit-in at once.
void ZBOpenGLView::didChangeFileByKeepPrevScale(bool keepPrevScale)
{
    // Both animations end while the old image is still in its slot. Ending a turn stores its final
    // angle, so this has to come before the angle is cleared; ending a zoom also turns
    // asynchronous drawing off, without which the redraw at the end would be skipped.
    stopZoomTimer();
    endRotate();
    m_angleRotate = ZBImageRotateAngle::zeroAngle();
    if (keepPrevScale) {
        m_needCheckScaleWhileFileChanged = true;
    } else {
        m_needCheckScaleWhileFileChanged = false;
        returnToFitin();
    }
    m_curFrameIdx = 0;
    m_frameIdxOfCurNormalTexture = 0;
    m_imageNormal.reset();
    m_imageFitin.reset();
    m_imageBadFile.reset();
    // With the normal slot empty this stops the frame timer.
    updateFrameSwitchTimer();
    m_texturesNormal.clear();
    m_texturesFitin.clear();
    recoveryTextureToPool(m_usingTexturesNormal);
    recoveryTextureToPool(m_usingTexturesFitin);
    setNeedsUpdateDrawContent();
}

void ZBOpenGLView::returnToFitin()
{
    m_fitinMode = true;
    // scale() ignores m_scale in fit-in mode and computes the scale from the image and the area,
    // so 0 is only a neutral value here.
    m_scale = 0;
    m_offset = QPointF(0, 0);
}

void ZBOpenGLView::recoveryTextureToPool(TextureDictionary &textures)
{
    ++m_contentGeneration;
    // A tile the other slot shares (both slots showing the same image) stays
    // in use there; it goes back to the pool when that slot lets it go.
    const TextureDictionary &other = &textures == &m_usingTexturesNormal ? m_usingTexturesFitin : m_usingTexturesNormal;
    // The pointer is compared as well as the key: the same key in the other slot may name a tile
    // cut from a different image. For a missing key value() gives null, which never equals a
    // stored tile.
    for (auto it = textures.constBegin(); it != textures.constEnd(); ++it) {
        if (other.value(it.key()) != it.value())
            m_textureCachePool.append(it.value());
    }
    textures.clear();
    // Tiles in the pool are about to be cut from other pixels: none of them
    // may still be drawn as the slot's content.
    if (&textures == &m_usingTexturesNormal)
        m_texturesNormal.clear();
    else if (&textures == &m_usingTexturesFitin)
        m_texturesFitin.clear();
}

void ZBOpenGLView::initOpenGL()
{
    // Runs once per view. Without a current context it leaves the flag unset, so a later
    // preparation tries again.
    if (m_openGLInited)
        return;
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
    const char *extensions = reinterpret_cast<const char *>(f->glGetString(GL_EXTENSIONS));
    const QByteArray ext = extensions ? QByteArray(extensions) : QByteArray();
    // These entries and the size limit go to each tile's build through m_renderInfo, so they have
    // to be read before the first upload.
    m_renderInfo.extension[0] = ext.contains("GL_APPLE_texture_2D_limited_npot") ? 1 : 0;
    m_renderInfo.extension[1] = ext.contains("GL_IMG_texture_format_BGRA8888") ? 1 : 0;
    GLint maxSize = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_renderInfo.maxTextureSize = maxSize;
    m_openGLInited = true;
}

// Returns the tiles of one slot that cover imageRect, given in that image's own pixels. A missing
// tile is taken from the other slot if both show the same pixels, then from the tiles cut ahead,
// and only then uploaded. With createAll false at most one tile is uploaded per call; the tiles
// already there are still returned, so the result may have holes.
QList<ZBOpenGLTexturePtr>
ZBOpenGLView::prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(qint64 imageMode, const QRectF &imageRect,
                                                                         bool createAll)
{
    QList<ZBOpenGLTexturePtr> result;
    const ZBImagePtr image = imageByImageMode(imageMode);
    if (!image)
        return result;
    TextureDictionary &textures = imageMode == ImageModeFitin ? m_usingTexturesFitin : m_usingTexturesNormal;
    qint64 frame = 0;
    if (imageMode == ImageModeNormal) {
        frame = m_curFrameIdx;
        // Tiles are keyed by block, not by frame, so the tiles of the previous frame have to leave
        // before the new frame's are looked up.
        if (frame != m_frameIdxOfCurNormalTexture) {
            recoveryTextureToPool(m_usingTexturesNormal);
            m_frameIdxOfCurNormalTexture = frame;
        }
    }
    bool mayCreate = true;
    const QList<TileBlock> blocks =
        TileLayout::blocksForRect(imageRect, qint64(image->width()), qint64(image->height()));
    // Both slots often hold the same decoded image (a fitted decode shown at
    // fit-in size): the tiles already cut for one slot serve the other.
    const TextureDictionary *sharing = nullptr;
    // The fitted slot is cut from frame 0, so it may borrow only while the normal slot's tiles
    // also come from frame 0.
    if (imageMode == ImageModeFitin && m_imageNormal == image && m_frameIdxOfCurNormalTexture == 0)
        sharing = &m_usingTexturesNormal;
    else if (imageMode == ImageModeNormal && frame == 0 && m_imageFitin == image)
        sharing = &m_usingTexturesFitin;
    // Tiles uploaded ahead for this image move into the slot.
    const bool ahead = frame == 0 && image == m_imageAhead;
    // The loop goes on after mayCreate is cleared, because later blocks may already have a tile.
    for (const TileBlock &block : blocks) {
        ZBOpenGLTexturePtr tile = textures.value(block.key);
        if (!tile && sharing) {
            tile = sharing->value(block.key);
            if (tile)
                textures.insert(block.key, tile);
        }
        if (!tile && ahead) {
            // take() removes the tile from the ahead list, so it has one owner and is not returned
            // to the pool by a later prepareTilesAhead.
            tile = m_texturesAhead.take(block.key);
            if (tile)
                textures.insert(block.key, tile);
        }
        if (!tile && mayCreate) {
            tile = uploadTile(image, frame, block);
            if (!tile)
                return result;   // the block is tried again at the next preparation
            textures.insert(block.key, tile);
            if (!createAll)
                mayCreate = false;
        }
        if (tile)
            result.append(tile);
    }
    // All tiles have been taken, so the view no longer holds on to the image for their sake.
    if (ahead && m_texturesAhead.isEmpty())
        m_imageAhead.reset();
    return result;
}

ZBOpenGLTexturePtr ZBOpenGLView::uploadTile(const ZBImagePtr &image, qint64 frame, const TileBlock &block)
{
    // A pooled tile keeps its OpenGL names and perhaps its storage, which makes it cheaper to
    // refill than a new one. New objects are made only when the pool is empty.
    ZBOpenGLTexturePtr tile = m_textureCachePool.isEmpty() ? std::make_shared<ZBOpenGLTexture>() : m_textureCachePool.takeFirst();
    if (!tile->setData(image.get(), frame, block.left, block.top, block.width, block.height, m_renderInfo)) {
        m_textureCachePool.append(tile);   // kept for reuse
        return nullptr;
    }
    ++m_tileUploads;
    return tile;
}

// Uploads all tiles of an image that is expected next, so that setting it later needs few or no
// uploads. A null image just gives the current ahead tiles back to the pool, and so does one that
// is already in a slot.
void ZBOpenGLView::prepareTilesAhead(const ZBImagePtr &image)
{
    if (image == m_imageAhead)
        return;
    // The tiles not taken by a slot go back to the pool.
    for (auto it = m_texturesAhead.constBegin(); it != m_texturesAhead.constEnd(); ++it)
        m_textureCachePool.append(it.value());
    m_texturesAhead.clear();
    m_imageAhead.reset();
    if (!image || image->width() <= 0 || image->height() <= 0 || image == m_imageNormal || image == m_imageFitin)
        return;
    inTileContext([&] {
        // Set only inside a working context; if there is none, the image stays unregistered and a
        // later call tries again.
        m_imageAhead = image;
        const QList<TileBlock> blocks = TileLayout::blocksForRect(
            QRectF(0, 0, double(image->width()), double(image->height())), qint64(image->width()), qint64(image->height()));
        for (const TileBlock &block : blocks) {
            const ZBOpenGLTexturePtr tile = uploadTile(image, 0, block);
            if (!tile)
                break;   // the rest is cut at the step, as without this
            m_texturesAhead.insert(block.key, tile);
        }
    });
}

// Runs work with a shared context current, or not at all if there is none. All contexts of the
// process share their objects, so textures made here can be drawn in paintGL. work is called
// before this returns, so it may capture local variables by reference.
void ZBOpenGLView::inTileContext(const std::function<void()> &work)
{
    if (!ZBShareGLContext::defaultShareGLContext()->glContextObj())
        return;
    ZBGLCurrentContextScope scope;
    QOpenGLFunctions_2_1 *f = scope.functions();
    if (!scope.isCurrent() || !f)
        return;
    f->glEnable(GL_TEXTURE_2D);
    // Must come before work, since the tile formats depend on the values it reads.
    initOpenGL();
    work();
    f->glDisable(GL_TEXTURE_2D);
}

QList<ZBOpenGLTexturePtr>
ZBOpenGLView::prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(qint64 imageMode, const QRectF &viewRect,
                                                                        bool createAll)
{
    const ZBImagePtr image = imageByImageMode(imageMode);
    if (!image)
        return {};
    // The view rectangle is converted for this slot's own image, because the fitted and the normal
    // image may have different pixel sizes for the same picture.
    return prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(
        imageMode, mapToImageRect(viewRect, image.get()), createAll);
}

void ZBOpenGLView::requestRender()
{
    // Without a new generation number the scene stamp could equal the last one, and the scheduled
    // paint would draw nothing.
    ++m_contentGeneration;
    update();
}

SceneStamp ZBOpenGLView::sceneStamp() const
{
    // Collects what the picture depends on, for the render gate to compare with the last drawn
    // frame. Whatever has no field of its own, such as the tiles, the shadow image or the margins,
    // must raise m_contentGeneration when it changes.
    SceneStamp s;
    s.contentGeneration = m_contentGeneration;
    const double m = devicePixelRatioOfView();
    s.deviceSize = QSize(qRound(width() * m), qRound(height() * m));
    s.scale = scale();
    s.offset = m_offset;
    s.angleRotate = m_angleRotate.angleRotate();
    s.angleHorizontalFlip = m_angleRotate.angleHorizontalFlip();
    s.angleVerticalFlip = m_angleRotate.angleVerticalFlip();
    s.opacity = m_opacity;
    s.imageNotDraw = m_imageNotDraw;
    s.shadowEnabled = m_shadowEnabled;
    s.animating = m_drawsAsynchronously && m_zoomRunning;
    return s;
}

void ZBOpenGLView::prepareDrawContent()
{
    // The tiles of the next draw may differ from the drawn ones.
    ++m_contentGeneration;
    // A fitted image alone is not drawn: it serves as a backdrop for the normal image.
    if (!m_imageNormal && !m_imageBadFile)
        return;
    inTileContext([this] { prepareDrawTiles(); });
}

void ZBOpenGLView::prepareDrawTiles()
{
    // The fitted image's tiles are all cut as soon as it is there, before a zoom needs them, so
    // that the zoom can start without waiting for uploads.
    if (m_imageFitin && m_usingTexturesFitin.isEmpty()) {
        prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(
            ImageModeFitin, QRectF(0, 0, double(m_imageFitin->width()), double(m_imageFitin->height())), true);
    }
    // During a zoom the fitted tiles fill the view, and the normal image gains at most one new
    // tile per preparation, which keeps each step short. Otherwise no backdrop is used and all
    // visible normal tiles are made at once.
    const bool zooming = needOptimizeDrawImage();
    m_texturesFitin = zooming ? prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(ImageModeFitin, bounds(), true)
                              : QList<ZBOpenGLTexturePtr>();
    if (m_imageNormal) {
        m_texturesNormal =
            prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(ImageModeNormal, bounds(), !zooming);
    } else {
        // Reached only with a placeholder in its slot, because prepareDrawContent has returned if
        // both images are missing.
        m_texturesNormal = prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(
            ImageModeBadFile, QRectF(0, 0, double(m_imageBadFile->width()), double(m_imageBadFile->height())), true);
    }
    prepareShadowTexture();
}

void ZBOpenGLView::setNeedsUpdateDrawContent()
{
    // While drawing is asynchronous, paintGL prepares the tiles itself for each frame; doing it
    // here as well would upload twice per step.
    if (m_drawsAsynchronously)
        return;
    prepareDrawContent();
    requestRender();
    updateCursor();
}

bool ZBOpenGLView::needOptimizeDrawImage() const
{
    return m_zoomRunning;
}

// ---------------------------------------------------------------- shadow and flags

void ZBOpenGLView::setShadowImage(const ZBImagePtr &image, const QPointF &sliceSizeLeftTop,
                                  const QPointF &sliceSizeRightBottom, const QPointF &drawOffsetLeftTop,
                                  const QPointF &drawOffsetRightBottom)
{
    // Slice sizes and offsets are taken over together with a new image only; with the same image
    // they are left as they were.
    if (image == m_imageShadow)
        return;
    m_imageShadow = image;
    // The texture is built again by the next prepareDrawTiles, when a context is current.
    m_textureShadow.reset();
    ++m_contentGeneration;
    m_shadowImageSliceSizeLeftTop = sliceSizeLeftTop;
    m_shadowImageSliceSizeRightBottom = sliceSizeRightBottom;
    m_drawOffsetLeftTop = drawOffsetLeftTop;
    m_drawOffsetRightBottom = drawOffsetRightBottom;
}

void ZBOpenGLView::enableShadow(bool enabled)
{
    if (enabled == m_shadowEnabled)
        return;
    m_shadowEnabled = enabled;
    requestRender();
}

void ZBOpenGLView::setImageNotDraw(bool notDraw)
{
    if (notDraw == m_imageNotDraw)
        return;
    m_imageNotDraw = notDraw;
    requestRender();
}

void ZBOpenGLView::setOpacity(double opacity)
{
    // NaN and infinity become 1.0 before clamp sees them, because NaN has no order to clamp by. A
    // value of 1.7 also ends as 1.0, and -0.2 as 0.
    const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (o == m_opacity)
        return;
    m_opacity = o;
    requestRender();
}

void ZBOpenGLView::setViewPortMargin(int margin)
{
    m_viewPortMargin = margin;
    setNeedsUpdateDrawContent();
}

void ZBOpenGLView::prepareShadowTexture()
{
    // Built once per shadow image. If the upload fails the pointer stays null, and the next
    // preparation tries again.
    if (!m_imageShadow || m_textureShadow)
        return;
    auto texture = std::make_unique<ZBOpenGLShadowTexture>();
    if (texture->setShadowData(m_imageShadow.get(), m_shadowImageSliceSizeLeftTop, m_shadowImageSliceSizeRightBottom,
                               m_renderInfo))
        m_textureShadow = std::move(texture);
}

// Draws the shadow around the image's on-screen rectangle. It expects an identity modelview
// matrix, and o is the same factor by which paintGL shrinks its projection.
void ZBOpenGLView::drawShadow(double o)
{
    if (!m_imageNormal || !m_textureShadow || !m_shadowEnabled)
        return;
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
    const QRectF S = imageVisibleViewRect();
    // The rectangle grows outwards by the offsets; y points up, so its y is the bottom edge. With
    // S = (100, 50, 300, 200) and offsets (20, 10) and (20, 30) the target is (80, 20, 340, 240).
    const QRectF target(S.x() - m_drawOffsetLeftTop.x(), S.y() - m_drawOffsetRightBottom.y(),
                        S.width() + m_drawOffsetLeftTop.x() + m_drawOffsetRightBottom.x(),
                        S.height() + m_drawOffsetLeftTop.y() + m_drawOffsetRightBottom.y());
    const QRectF B = bounds();
    f->glPushMatrix();
    f->glScaled(o, o, 1);
    // The projection has its origin at the view's centre, while the target is given from the
    // view's corner.
    f->glTranslated(-B.center().x(), -B.center().y(), 0);
    m_textureShadow->drawShadowOnRect(target, B);
    f->glPopMatrix();
}

// ---------------------------------------------------------------- OpenGL widget

void ZBOpenGLView::initializeGL()
{
    StartupTrace::mark("gl-init");
    // A new context starts with an empty framebuffer, so the first paint must not be skipped.
    m_renderGate.invalidate();
    prepareDrawContent();
}

// Draws the current tile lists, with the shadow below them, unless the render gate finds the scene
// unchanged. The modelview chain has to describe the same mapping as ViewGeometry::imageToView,
// since tile selection and hit tests rely on that matrix.
void ZBOpenGLView::paintGL()
{
    if (m_drawsAsynchronously && m_zoomRunning) {
        // The zoom curve at this moment, applied without touching the
        // animation, so that motion is smooth between the timer's steps.
        adjustDispImageByNewScale(calcScaleByZoomTimer(nullptr, nullptr), true, m_angleRotate, m_zoomInfo.holdPosition,
                                  false);
        // setNewScale skips the tile preparation while drawing is asynchronous, so it is done here
        // for the scale just set.
        prepareDrawContent();
    }
    // When nothing has changed the framebuffer still holds the last frame, thanks to the partial
    // update behaviour, and can be left alone.
    if (!m_renderGate.beginPaint(sceneStamp()))
        return;
    StartupTrace::mark("render");
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f) {
        // The gate has already accepted this scene as drawn; forgetting it lets the next paint try
        // again.
        m_renderGate.invalidate();
        return;
    }
    // Last of every frame: the alpha channel filled, the colours untouched
    // (premultiplied, so this shows them over black).
    struct OpaqueFrame {
        QOpenGLFunctions_2_1 *f;
        bool on;
        // As a destructor it also runs on the early returns below, so an empty frame is filled
        // too.
        ~OpaqueFrame()
        {
            if (!on)
                return;
            f->glDisable(GL_SCISSOR_TEST);
            f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
            // The next frame's clear needs all four channels writable again.
            f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
    } const opaqueFrame{f, m_opaqueFrame};
    // With blending off, later drawing replaces earlier drawing, so the order of shadow, fitted
    // tiles and normal tiles decides what is seen.
    f->glDisable(GL_BLEND);
    f->glDisable(GL_DEPTH_TEST);
    f->glEnable(GL_TEXTURE_2D);
    f->glClearColor(0, 0, 0, 0);
    f->glClear(GL_COLOR_BUFFER_BIT);
    if (m_texturesNormal.isEmpty() || m_imageNotDraw) {
        f->glDisable(GL_TEXTURE_2D);
        return;
    }
    const ZBImagePtr valid = validImage();
    const QRectF B = bounds();
    const QRectF F = getBoundsForFitin();
    const QRectF R = rawFrameRectForImage(valid.get());
    const double m = devicePixelRatioOfView();
    // An empty rectangle has to leave here, since its longer side is the divisor below.
    if (R.isEmpty()) {
        f->glDisable(GL_TEXTURE_2D);
        return;
    }
    // Brings the raw image's longer side to 0.5 units: for 4000 x 3000 pixels o is 0.000125. The
    // projection uses the same factor, so it cancels out and does not change the size on screen.
    const double o = 0.5 / std::max(R.width(), R.height());
    const double s = scale();
    const QSizeF vps = viewPortSizeScale();
    const ZBOrientationTransform orientation = ZBOrientationTransform::ofHeader(valid->originalImgBaseInfo());

    // The viewport is in device pixels, while bounds() is in points.
    f->glViewport(GLint(B.x() * m), GLint(B.y() * m), GLsizei(B.width() * m), GLsizei(B.height() * m));
    // A flip in progress turns the image out of the view plane; the depth
    // range holds the farthest point of the zoomed, panned image.
    const QPointF fitinShift = F.center() - B.center();
    // An upper bound, in points, for the distance of an image point from the view's centre: pan,
    // shift of the fit-in area and the full diagonal at this scale. The full diagonal instead of
    // half of it leaves room to spare.
    const double reach = std::hypot(m_offset.x(), m_offset.y()) + std::hypot(fitinShift.x(), fitinShift.y())
        + std::hypot(R.width(), R.height()) * s / m * std::max({vps.width(), vps.height(), 1.0});
    const double depth = reach * o * 2 + 1;
    f->glMatrixMode(GL_PROJECTION);
    f->glLoadIdentity();
    // One point of the view is o units wide, and the centre of the view is at 0.
    f->glOrtho(-B.width() * o / 2, B.width() * o / 2, -B.height() * o / 2, B.height() * o / 2, -depth, depth);
    f->glMatrixMode(GL_MODELVIEW);
    f->glLoadIdentity();
    f->glColor4f(1, 1, 1, 1);

    drawShadow(o);
    // The tiles hold premultiplied pixels: modulating all four channels fades
    // the image towards the clear background.
    const GLfloat a = GLfloat(m_opacity);
    f->glColor4f(a, a, a, a);

    // OpenGL applies the last call first, so the chain reads from the bottom up: centre the raw
    // rectangle, shrink by o, the file's turn and mirror, rows upwards, scale, the view's turn,
    // view-port scale, pan, flips, and the shift to the fit-in area. Swapping steps would, for
    // example, stop the flips from mirroring the pan.
    f->glTranslated(fitinShift.x() * o, fitinShift.y() * o, 0);
    f->glRotated(-m_angleRotate.angleVerticalFlip(), 1, 0, 0);
    f->glRotated(-m_angleRotate.angleHorizontalFlip(), 0, 1, 0);
    f->glTranslated(m_offset.x() * o, m_offset.y() * o, 0);
    f->glScaled(vps.width(), vps.height(), 1);
    f->glRotated(-m_angleRotate.angleRotate(), 0, 0, 1);
    // The scale counts device pixels per raw pixel; dividing by the device pixel ratio gives
    // points.
    f->glScaled(s / m, s / m, 1);
    f->glRotated(180, 1, 0, 0);
    if (orientation.isMirrored())
        f->glScaled(-1, 1, 1);   // the file's mirror, after its turn
    // The sign is opposite to that of the view's turn because this rotation works before the rows
    // are flipped upwards, where y still points down.
    f->glRotated(orientation.angle(), 0, 0, 1);
    f->glScaled(o, o, 1);
    f->glTranslated(-(R.x() + R.width() / 2), -(R.y() + R.height() / 2), 0);

    // The list has entries only during a zoom. The sizes are checked because they are divisors
    // below.
    if (!m_texturesFitin.isEmpty() && m_imageNormal && m_imageFitin && m_imageFitin->width() && m_imageFitin->height()
        && m_imageNormal->width() && m_imageNormal->height()) {
        const QRectF V = convertToOriginalImageRectForRect(B);
        // Raw pixels per decoded pixel, so both images land on the same raw rectangle. For a raw
        // width of 6000 and a fitted image 1500 wide, fx is 4.
        const double fx = R.width() / double(m_imageFitin->width()), fy = R.height() / double(m_imageFitin->height());
        const double nx = R.width() / double(m_imageNormal->width()), ny = R.height() / double(m_imageNormal->height());
        // The area the normal tiles already cover, in raw pixels, lets fitinTileNeeded leave out
        // backdrop tiles.
        QList<QRectF> normalRaw;
        for (const ZBOpenGLTexturePtr &tile : std::as_const(m_texturesNormal)) {
            const QRectF r = tile->blockRect();
            normalRaw.append(QRectF(r.x() * nx, r.y() * ny, r.width() * nx, r.height() * ny));
        }
        f->glPushMatrix();
        f->glScaled(fx, fy, 1);
        for (const ZBOpenGLTexturePtr &tile : std::as_const(m_texturesFitin)) {
            const QRectF r = tile->blockRect();
            if (TileLayout::fitinTileNeeded(QRectF(r.x() * fx, r.y() * fy, r.width() * fx, r.height() * fy), V,
                                            normalRaw))
                tile->draw();
        }
        f->glPopMatrix();
    }

    // Drawn last, so that sharp normal tiles cover the fitted ones. An image decoded at a reduced
    // size is stretched to the raw size here.
    const ZBImagePtr I = m_imageNormal ? m_imageNormal : m_imageBadFile;
    if (I && I->width() && I->height()) {
        f->glPushMatrix();
        f->glScaled(R.width() / double(I->width()), R.height() / double(I->height()), 1);
        for (const ZBOpenGLTexturePtr &tile : std::as_const(m_texturesNormal))
            tile->draw();
        f->glPopMatrix();
    }
    f->glDisable(GL_TEXTURE_2D);
}

void ZBOpenGLView::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    if (event->size() != event->oldSize()) {
        // The animations were computed for the old area; they are ended before the image is placed
        // in the new one.
        endRotate();
        stopZoomTimer();
        redrawImage();
    }
}

void ZBOpenGLView::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    // The native window may not exist before the first show, so the signal is connected here, and
    // only once. If there is no window yet, the next show tries again.
    if (m_screenObserved)
        return;
    if (QWindow *window = this->window()->windowHandle()) {
        m_screenObserved = true;
        connect(window, &QWindow::screenChanged, this, [this] {
            // Deferred to the event loop, so it does not run in the middle of the screen change,
            // and dropped if the view is destroyed first.
            QTimer::singleShot(0, this, [this] { windowDidChangeScreen(); });
        });
    }
}

void ZBOpenGLView::windowDidChangeScreen()
{
    // The new screen may have another device pixel ratio, which changes the size in points for the
    // same scale.
    endRotate();
    stopZoomTimer();
    redrawImage();
}

// ---------------------------------------------------------------- scale model

double ZBOpenGLView::devicePixelRatioOfView() const
{
    const double dpr = devicePixelRatioF();
    // The ratio is used as a divisor, so it must not be 0.
    return dpr > 0 ? dpr : 1.0;
}

bool ZBOpenGLView::isRetinaScreen() const
{
    return ViewGeometry::isHighDensity(devicePixelRatioOfView());
}

QRectF ZBOpenGLView::getBoundsForFitin() const
{
    return ViewGeometry::fitinBounds(bounds(), m_leftMargin, m_topMargin, m_rightMargin, m_bottomMargin,
                                     devicePixelRatioOfView());
}

QSizeF ZBOpenGLView::viewPortSizeScale() const
{
    return ViewGeometry::viewPortSizeScale(bounds().size(), m_viewPortMargin);
}

// Sets all four margins, not just the left one, and places the image again in the changed area.
void ZBOpenGLView::setFitinLeftMargin(double leftMargin, double topMargin, double rightMargin, double bottomMargin)
{
    if (leftMargin == m_leftMargin && topMargin == m_topMargin && rightMargin == m_rightMargin
        && bottomMargin == m_bottomMargin)
        return;
    m_leftMargin = leftMargin;
    m_topMargin = topMargin;
    m_rightMargin = rightMargin;
    m_bottomMargin = bottomMargin;
    endRotate();
    stopZoomTimer();
    redrawImage();
    requestRender();   // also a placeholder without a normal image moves
}

QRectF ZBOpenGLView::rawFrameRectForImage(const ZBImage *image)
{
    if (!image)
        return QRectF();
    // The header's size is preferred, so a reduced decode has the same geometry as the full image
    // and the scale keeps its meaning when one replaces the other.
    if (image->originalImgBaseInfo()) {
        const QRectF raw = image->originalImgBaseInfo()->rawFrameRect();
        if (raw.width() > 0 && raw.height() > 0)
            return raw;
    }
    return QRectF(0, 0, double(image->width()), double(image->height()));
}

double ZBOpenGLView::fitinScaleForImage(const ZBImage *image, const ZBImageRotateAngle &angle) const
{
    const double e = image && image->originalImgBaseInfo() ? double(image->originalImgBaseInfo()->orientationAngle()) : 0;
    // Scale mode 4 lifts the cap of 1.0. A raw image of 200 x 100 in an area of 800 x 600 at ratio
    // 1 fits at 1.0 in the other modes and at 4.0 in mode 4.
    return ViewGeometry::fitinScale(rawFrameRectForImage(image), e, angle, getBoundsForFitin(),
                                    devicePixelRatioOfView(), m_curScaleMode == 4);
}

// Works from the header alone, so the scale is known before any pixels are decoded. Without a
// header the rectangle is empty and the result is 0.
double ZBOpenGLView::calcFitinScaleForImage(const ZBFileImgBaseInfoPtr &header,
                                            const ZBImageRotateAngle &angleRotate) const
{
    const QRectF raw = header ? header->rawFrameRect() : QRectF();
    const double e = header ? double(header->orientationAngle()) : 0;
    return ViewGeometry::fitinScale(raw, e, angleRotate, getBoundsForFitin(), devicePixelRatioOfView(),
                                    m_curScaleMode == 4);
}

double ZBOpenGLView::calcFitinScale() const
{
    return fitinScaleForImage(validImage().get(), m_angleRotate);
}

double ZBOpenGLView::calcMinScaleByFitinScale(double fitinScale) const
{
    // With the limit on, an image that fits at 0.25 cannot go below 0.25; with it off, the floor
    // is 0.01.
    return m_limitFitinBeMinScale ? std::max(fitinScale, 0.01) : 0.01;
}

double ZBOpenGLView::curMinScale() const
{
    return calcMinScaleByFitinScale(calcFitinScale());
}

double ZBOpenGLView::minScaleByNewAngle(const ZBImageRotateAngle &angle) const
{
    return calcMinScaleByFitinScale(fitinScaleForImage(m_imageNormal.get(), angle));
}

double ZBOpenGLView::scale() const
{
    // In fit-in mode the scale is computed on each call, so it follows the area, the turn and the
    // image without being stored. A result of 0, as without an image, becomes 1.0, because a
    // matrix with scale 0 has no inverse.
    const double s = m_fitinMode ? calcFitinScale() : m_scale;
    return s == 0 ? 1.0 : s;
}

void ZBOpenGLView::setScale(double scale)
{
    // Only this public form ends the animations. The zoom timer uses the form with three
    // arguments, which must leave the running zoom alone.
    endRotate();
    stopZoomTimer();
    setScale(scale, std::nullopt, true);
}

void ZBOpenGLView::setScale(double scale, const std::optional<QPointF> &withHoldPosition, bool checkUpdateFitinMode)
{
    adjustDispImageByNewScale(scale, checkUpdateFitinMode, m_angleRotate, withHoldPosition, false);
}

// Central way to a new scale or angle: limits the scale, chooses the point to hold still and
// derives the offset from it. It does nothing without a normal image.
void ZBOpenGLView::adjustDispImageByNewScale(double scale, bool checkUpdateFitinMode,
                                             const ZBImageRotateAngle &newAngle,
                                             const std::optional<QPointF> &holdPosition, bool forceUpdateDrawContent)
{
    if (!m_imageNormal)
        return;
    const QRectF F = getBoundsForFitin();
    // A hold point outside the fit-in area is replaced by the area's centre.
    const QPointF hold = holdPosition && F.contains(*holdPosition) ? *holdPosition : F.center();
    // The minimum is computed for the new angle, since a turned image fits at another scale. The
    // maximum is applied last and wins if the two cross.
    const double s = std::min(std::max(scale, minScaleByNewAngle(newAngle)), m_curMaxScale);
    const QPointF offset = calcNewOffsetByNewScale(s, newAngle, hold);
    setNewScale(s, checkUpdateFitinMode, newAngle, offset, forceUpdateDrawContent, true);
}

// Stores scale, angle and offset together and redraws only if something counts as changed or a
// redraw is forced. notifyFlag false keeps animation steps quiet.
void ZBOpenGLView::setNewScale(double scale, bool checkUpdateFitinMode, const ZBImageRotateAngle &newAngle,
                               const QPointF &newOffset, bool forceUpdateDrawContent, bool notifyFlag)
{
    if (!m_imageNormal)
        return;
    const bool oldFitinMode = m_fitinMode;
    const ZBImageRotateAngle oldAngle = m_angleRotate;
    const QPointF oldOffset = m_offset;
    // Read before the members change, because scale() depends on the angle and on the fit-in flag.
    const double oldScale = this->scale();
    bool newFitinMode = oldFitinMode;
    if (checkUpdateFitinMode)
        newFitinMode = fitinScaleForImage(m_imageNormal.get(), newAngle) == scale;
    // While the view stays in fit-in mode a different scale argument does not count, since scale()
    // would not use it; the angle and the offset still do.
    bool counts;
    if (newFitinMode != oldFitinMode)
        counts = true;
    else if (!oldFitinMode && scale != oldScale)
        counts = true;
    else
        counts = !(newAngle == oldAngle) || !samePoint(newOffset, oldOffset);
    if (!counts && !forceUpdateDrawContent)
        return;
    m_fitinMode = newFitinMode;
    m_angleRotate = newAngle;
    m_offset = newOffset;
    m_scale = scale;
    setNeedsUpdateDrawContent();
    if (notifyFlag)
        postNotificationByOldScale(oldScale, oldAngle, oldOffset, forceUpdateDrawContent);
}

// Finds the offset that keeps the raw pixel under holdPosition in place while scale and angle
// change. For example, with the area's centre at x = 400, a raw width of 1000, scale 1 and no pan,
// x = 300 shows raw pixel 400. At scale 2 without pan that pixel falls on 200, so the image is
// moved by +100.
QPointF ZBOpenGLView::calcNewOffsetByNewScale(double scale, const ZBImageRotateAngle &newAngle,
                                              const QPointF &holdPosition) const
{
    const ZBImage *image = m_imageNormal.get();
    const QRectF raw = rawFrameRectForImage(image);
    const ZBMatrix V = ZBMatrixInvert(imageToViewMatrix(image, this->scale(), m_angleRotate, m_offset));
    QPointF h = holdPosition;
    QPointF P = ZBMatrixApplyToPoint(h.x(), h.y(), V);
    // The hold point lies beside the image, so there is no pixel to keep; the centre of the fit-in
    // area is used instead.
    if (!raw.contains(P)) {
        h = getBoundsForFitin().center();
        P = ZBMatrixApplyToPoint(h.x(), h.y(), V);
    }
    // The pan is left at 0 here, so that h - Q is the whole shift that is needed.
    const ZBMatrix M = imageToViewMatrix(image, scale, newAngle, QPointF(0, 0));
    const QPointF Q = ZBMatrixApplyToPoint(P.x(), P.y(), M);
    const QRectF target = ZBMatrixApplyToRect(M, raw).translated(h - Q);
    // The wanted rectangle is only a proposal: the conversion to an offset still centres it or
    // closes gaps at the edges.
    return calcOffsetFromImageViewRect(imageVisibleViewRect(), target, scale);
}

QPointF ZBOpenGLView::calcOffsetFromImageViewRect(const QRectF &from, const QRectF &to, double scale) const
{
    return ViewGeometry::offsetFromImageViewRect(from, to, m_offset, scale, m_angleRotate, getBoundsForFitin(),
                                                 devicePixelRatioOfView());
}

void ZBOpenGLView::setOffset(const QPointF &offset)
{
    // Exact comparison, so even a tiny pan goes through.
    if (samePoint(offset, m_offset))
        return;
    // Panning does not re-evaluate fit-in mode.
    setNewScale(scale(), false, m_angleRotate, offset, false, true);
}

void ZBOpenGLView::redrawImage()
{
    if (!m_imageNormal)
        return;
    // The redraw is forced, because after a change of the area scale, angle and offset may be
    // equal and the picture still different.
    adjustDispImageByNewScale(scale(), true, m_angleRotate, std::nullopt, true);
    // In fit-in mode scale() already answers for the new area, so the step above sees no change of
    // scale; this tells observers about it.
    notifyChangeCurFitinScale();
}

void ZBOpenGLView::notifyChangeCurFitinScale()
{
    if (m_imageNormal)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("didChangeCurFitinScale"), this);
}

// Compares the old state with the current one, so it has to be called after the members are set.
// The notice about the visible rectangle comes last and covers changes of scale, offset or angle
// as well as forced redraws.
void ZBOpenGLView::postNotificationByOldScale(double oldScale, const ZBImageRotateAngle &oldAngle,
                                              const QPointF &oldOffset, bool forceNotifyImageVisibleRectChanged)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const bool scaleChanged = oldScale != scale();
    const bool offsetChanged = !samePoint(oldOffset, m_offset);
    if (scaleChanged)
        center.postNotification(QStringLiteral("doChangeScale"), this);
    if (offsetChanged)
        center.postNotification(QStringLiteral("doMoveImage"), this);
    if (scaleChanged || offsetChanged || !(oldAngle == m_angleRotate) || forceNotifyImageVisibleRectChanged)
        center.postNotification(QStringLiteral("didChangeImageVisibleRect"), this);
}

// ---------------------------------------------------------------- coordinates

ZBMatrix ZBOpenGLView::matrixFromOriginalImageToView(const ZBImage *image, double scale,
                                                     const ZBImageRotateAngle &angle, const QPointF &offset,
                                                     const QRectF &fitinBounds, const QSizeF &viewPortSizeScale,
                                                     double devicePixelRatio)
{
    // A null image is passed on as a null header, together with an empty raw rectangle.
    const ZBOrientationTransform e = ZBOrientationTransform::ofHeader(image ? image->originalImgBaseInfo() : nullptr);
    return ViewGeometry::imageToView(rawFrameRectForImage(image), e, scale, angle, offset, fitinBounds,
                                     viewPortSizeScale, devicePixelRatio);
}

ZBMatrix ZBOpenGLView::matrixFromViewToOriginalImage(const ZBImage *image, double scale,
                                                     const ZBImageRotateAngle &angle, const QPointF &offset,
                                                     const QRectF &fitinBounds, const QSizeF &viewPortSizeScale,
                                                     double devicePixelRatio)
{
    return ZBMatrixInvert(matrixFromOriginalImageToView(image, scale, angle, offset, fitinBounds, viewPortSizeScale,
                                                        devicePixelRatio));
}

ZBMatrix ZBOpenGLView::imageToViewMatrix(const ZBImage *image, double scale, const ZBImageRotateAngle &angle,
                                         const QPointF &offset) const
{
    return matrixFromOriginalImageToView(image, scale, angle, offset, getBoundsForFitin(), viewPortSizeScale(),
                                         devicePixelRatioOfView());
}

QRectF ZBOpenGLView::mapToOriginalRect(const QRectF &viewRect, bool alignBorder) const
{
    return mapToOriginalRect(viewRect, alignBorder, m_imageNormal.get());
}

// View rectangle to raw pixels, widened to whole pixels: 10.3 to 20.6 becomes 10 to 21.
// alignBorder cuts off what lies outside the image; without it the result can be larger than the
// image.
QRectF ZBOpenGLView::mapToOriginalRect(const QRectF &viewRect, bool alignBorder, const ZBImage *forImage) const
{
    const ZBMatrix V = ZBMatrixInvert(imageToViewMatrix(forImage, scale(), m_angleRotate, m_offset));
    QRectF r = ViewGeometry::integralRect(ZBMatrixApplyToRect(V, viewRect));
    if (alignBorder)
        r = r.intersected(rawFrameRectForImage(forImage));
    return r;
}

QRectF ZBOpenGLView::mapToImageRect(const QRectF &viewRect) const
{
    return mapToImageRect(viewRect, m_imageNormal.get());
}

QRectF ZBOpenGLView::mapToImageRect(const QRectF &viewRect, const ZBImage *forImage) const
{
    // After this check the raw rectangle has a positive width and height, from the header or from
    // the decoded size, so the divisions below are defined.
    if (!forImage || forImage->width() == 0 || forImage->height() == 0)
        return QRectF();
    const QRectF raw = rawFrameRectForImage(forImage);
    const QRectF r = mapToOriginalRect(viewRect, true, forImage);
    // Decoded pixels per raw pixel. With 6000 raw and 1500 decoded columns, raw x 400 and width
    // 800 become 100 and 200. The result need not be whole.
    const double kx = double(forImage->width()) / raw.width(), ky = double(forImage->height()) / raw.height();
    return QRectF(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky);
}

QRectF ZBOpenGLView::convertToOriginalImageRectForRect(const QRectF &viewRect) const
{
    return mapToOriginalRect(viewRect, true);
}

QPointF ZBOpenGLView::convertToOriginalImagePointForPoint(const QPointF &viewPoint) const
{
    const ZBMatrix V = ZBMatrixInvert(imageToViewMatrix(m_imageNormal.get(), scale(), m_angleRotate, m_offset));
    const QPointF p = ZBMatrixApplyToPoint(viewPoint.x(), viewPoint.y(), V);
    // Rounding down names the pixel that contains the point, also left of the image: -0.2 gives
    // -1. The result is not limited to the image.
    return QPointF(std::floor(p.x()), std::floor(p.y()));
}

QRectF ZBOpenGLView::imageVisibleViewRectByOriginalImageRect(const QRectF &rawRect) const
{
    return ZBMatrixApplyToRect(imageToViewMatrix(m_imageNormal.get(), scale(), m_angleRotate, m_offset), rawRect);
}

QRectF ZBOpenGLView::imageVisibleViewRect() const
{
    if (!m_imageNormal)
        return QRectF();
    // This is the bounding rectangle of the whole image, including what lies outside the view;
    // callers that want the part on screen intersect it with bounds().
    return imageVisibleViewRectByOriginalImageRect(rawFrameRectForImage(m_imageNormal.get()));
}

QRectF ZBOpenGLView::calcVisibleViewRectForImageWithoutModified(const ZBImagePtr &image, double scale) const
{
    if (!image)
        return QRectF();
    // Placed with neither turn nor pan, whatever the view currently shows.
    return ZBMatrixApplyToRect(imageToViewMatrix(image.get(), scale, ZBImageRotateAngle::zeroAngle(), QPointF()),
                               rawFrameRectForImage(image.get()));
}

QRectF ZBOpenGLView::calcFitinVisibleViewRectForImageWithoutModified(const ZBImagePtr &image) const
{
    if (!image)
        return QRectF();
    return calcVisibleViewRectForImageWithoutModified(image,
                                                      fitinScaleForImage(image.get(), ZBImageRotateAngle::zeroAngle()));
}

// ---------------------------------------------------------------- zoom

bool ZBOpenGLView::canZoom(bool zoomIn, bool skipOriginalScale) const
{
    if (!m_imageNormal)
        return false;
    const double s = scale();
    // The limit depends on the direction, so at the maximum zooming in is refused while zooming
    // out is still possible.
    const double limit = ZoomMath::calcLimitScaleEndZoom(s, zoomIn, skipOriginalScale, curMinScale(), m_curMaxScale);
    return zoomIn ? s < limit : s > limit;
}

void ZBOpenGLView::zoomWithoutAnimation(bool zoomIn, const std::optional<QPointF> &zoomHoldPosition)
{
    stopZoomTimer();
    const double n =
        ZoomMath::stepScaleWithoutAnimation(scale(), zoomIn, calcFitinScale(), curMinScale(), m_curMaxScale);
    // The fit-in check is on, so a step that lands exactly on the fit-in scale switches fit-in
    // mode back on.
    setScale(n, zoomHoldPosition, true);
}

void ZBOpenGLView::beginArrowKeyZoom(bool zoomIn)
{
    // The session flag makes repeated key events harmless while the first press is still being
    // animated.
    if (!m_enable || m_inArrowKeyZoomSession || !m_imageNormal)
        return;
    endRotate();
    if (!m_animationZoom) {
        zoomWithoutAnimation(zoomIn, std::nullopt);
        return;
    }
    if (!canZoom(zoomIn, false))
        return;
    const double s = scale();
    const double limit = ZoomMath::calcLimitScaleEndZoom(s, zoomIn, false, curMinScale(), m_curMaxScale);
    // Already moving this way and within 0.01 of the limit: a restart would only prolong the last
    // bit.
    if (m_zoomRunning && m_zoomInfo.zoomIn == zoomIn && std::abs(limit - s) <= 0.01)
        return;
    m_inArrowKeyZoomSession = true;
    // The first step uses a factor argument of 1; zoomTimerHandler raises it while the key stays
    // down.
    const double end = ZoomMath::calcScaleEndZoom(s, zoomIn, 1.0, false, curMinScale(), m_curMaxScale);
    startZoomTimerForType(ZoomSourceIncremental, zoomIn, end, std::nullopt, 0, true, limit);
}

// Returns true when the input is used up, also for a delta of 0 or when the limit is reached, so
// that the wheel event is not passed on to the parent.
bool ZBOpenGLView::beginZoomByDelta(double delta, const std::optional<QPointF> &zoomHoldPosition)
{
    if (!m_enable || m_inArrowKeyZoomSession || !m_imageNormal)
        return false;
    if (delta == 0)
        return true;
    endRotate();
    const bool zoomIn = delta > 0;
    if (!m_animationZoom) {
        zoomWithoutAnimation(zoomIn, zoomHoldPosition);
    } else if (canZoom(zoomIn, false)) {
        // During a running zoom scale() is the scale last applied, so further notches continue
        // from there.
        const double end = ZoomMath::deltaZoomEndScale(scale(), zoomIn, delta, curMinScale(), m_curMaxScale);
        startZoomTimerForType(ZoomSourceIncremental, zoomIn, end, zoomHoldPosition, 0, false, m_curMaxScale);
    }
    return true;
}

// Starts an animated zoom or replaces the running one. A zoomSessionEnterTime of 0 means that the
// session begins now.
void ZBOpenGLView::startZoomTimerForType(int zoomSource, bool zoomIn, double endScale,
                                         const std::optional<QPointF> &holdPosition, double zoomSessionEnterTime,
                                         bool arrowKeyFirstZoom, double limitScale)
{
    if (!m_zoomTimer)
        m_zoomTimer = std::make_unique<ZBBlockRepeatTimer>();
    // Remembered before m_zoomRunning is set: when one zoom replaces another, drawing is
    // asynchronous already and a paint is on its way.
    const bool switchToAsynchronous = !m_zoomRunning;
    // Stops only the timer; stopZoomTimer would end the zoom and cut all missing tiles between two
    // animations.
    m_zoomTimer->stop();   // a running animation hands over; drawing stays asynchronous
    const double now = Clock::current().now();
    m_zoomInfo = ZoomAnimationInfo();
    m_zoomInfo.zoomSource = zoomSource;
    m_zoomInfo.zoomIn = zoomIn;
    m_zoomInfo.beginTime = now;
    m_zoomInfo.beginScale = scale();
    m_zoomInfo.endScale = endScale;
    m_zoomInfo.zoomSessionEnterTime = zoomSessionEnterTime == 0 ? now : zoomSessionEnterTime;
    m_zoomInfo.arrowKeyFirstZoom = arrowKeyFirstZoom;
    m_zoomInfo.endLimitScale = limitScale;
    m_zoomInfo.holdPosition = holdPosition;
    m_zoomRunning = true;
    m_zoomTimer->start(1.0 / 30, {}, [this](bool *stop) { *stop = zoomTimerHandler(); }, {});
    if (switchToAsynchronous) {
        m_drawsAsynchronously = true;
        requestRender();
    }
}

// Reads the curve without changing any state, so paintGL may call it between timer steps. Without
// a running zoom done and renew are left untouched, so callers set them beforehand.
double ZBOpenGLView::calcScaleByZoomTimer(bool *done, bool *renew) const
{
    if (!m_zoomRunning)
        return scale();
    const ZoomCurveResult r = ZoomMath::evaluate(m_zoomInfo, Clock::current().now(), m_inArrowKeyZoomSession);
    if (done)
        *done = r.done;
    if (renew)
        *renew = r.renew;
    return r.scale;
}

// One timer step; the return value true ends the timer. Fit-in mode is re-evaluated only in the
// last step, by passing done on to setScale.
bool ZBOpenGLView::zoomTimerHandler()
{
    bool done = false, renew = false;
    double s = calcScaleByZoomTimer(&done, &renew);
    const std::optional<QPointF> hold = m_zoomInfo.holdPosition;
    if (m_zoomInfo.zoomSource != ZoomSourceIncremental) {
        // The last step uses the freshly computed value instead of the curve's, so that the exact
        // comparison in setNewScale switches fit-in mode on.
        if (done && m_zoomInfo.zoomSource == ZoomSourceFitin)
            s = calcFitinScale();
        setScale(s, hold, done);
    } else {
        setScale(s, hold, done);
        if (renew) {
            // The key is still held: the next step starts from here.
            const double now = Clock::current().now();
            // The factor grows with the time the key has been held: 1 at the start, 2 after one
            // second, 3 after four. zoomSessionEnterTime is therefore kept while beginTime is
            // renewed.
            const double k = std::sqrt(std::max(0.0, now - m_zoomInfo.zoomSessionEnterTime)) + 1;
            m_zoomInfo.endScale =
                ZoomMath::calcScaleEndZoom(scale(), m_zoomInfo.zoomIn, k, false, curMinScale(), m_curMaxScale);
            m_zoomInfo.beginTime = now;
            m_zoomInfo.beginScale = scale();
            m_zoomInfo.arrowKeyFirstZoom = false;
            // The old step has ended but the zoom goes on, so the timer must keep running.
            done = false;
        }
    }
    if (done)
        finishZoom();
    else
        requestRender();
    return done;
}

void ZBOpenGLView::finishZoom()
{
    // Both flags have to be cleared first: the redraw returns early while drawing is asynchronous,
    // and it would limit the uploads while a zoom counts as running.
    m_zoomRunning = false;
    m_drawsAsynchronously = false;
    setNeedsUpdateDrawContent();   // now makes every missing tile
    updateCursor();
}

// Ends a zoom at the scale it has reached, unlike endRotate, which jumps to the end of the turn.
void ZBOpenGLView::stopZoomTimer()
{
    if (!m_zoomRunning)
        return;
    if (m_zoomTimer)
        m_zoomTimer->stop();
    finishZoom();
}

void ZBOpenGLView::switchToScaleMode(qint64 scaleMode)
{
    const qint64 previous = m_curScaleMode;
    // Stored even if the view cannot zoom now, because the fit-in computation reads it for its
    // cap.
    m_curScaleMode = scaleMode;
    if (!m_enable || m_inArrowKeyZoomSession || !m_imageNormal)
        return;
    double target;
    int source;
    if (scaleMode == 4) {
        target = calcFitinScale();
        source = ZoomSourceFitinEnlarge;
    } else if (scaleMode == 2) {
        if (scale() == 1.0)
            return;
        target = 1.0;
        source = ZoomSourceActualSize;
    } else if (scaleMode == 1) {
        // Already fitted, so nothing to do, unless the view comes from mode 4, whose fit-in scale
        // may have been above 1.0.
        if (m_fitinMode && previous != 4)
            return;
        target = calcFitinScale();
        source = ZoomSourceFitin;
    } else {
        // Other mode values zoom to the maximum scale.
        target = m_curMaxScale;
        if (scale() == target)
            return;
        source = ZoomSourceMaximum;
    }
    endRotate();
    if (!m_animationZoom) {
        stopZoomTimer();
        setScale(target, std::nullopt, true);
        return;
    }
    // The same zoom is already under way; starting it again would make it begin from here and take
    // longer.
    if (m_zoomRunning && m_zoomInfo.zoomSource == source)
        return;
    startZoomTimerForType(source, target > scale(), target, std::nullopt, 0, false, m_curMaxScale);
}

// ---------------------------------------------------------------- turns and frames

bool ZBOpenGLView::isRotating() const
{
    return m_rotateTimer && m_rotateTimer->isTimerRunning();
}

// Animates a turn or a flip from the present state to a computed end state. Between the begin and
// end notifications the steps change the view silently, and finishTurn reports the whole change.
void ZBOpenGLView::rotate(qint64 rotateAction)
{
    if (!m_imageNormal)
        return;
    stopZoomTimer();
    // A turn still running jumps to its end first, so the new angle builds on a settled one and
    // quick repeats add up.
    endRotate();
    const ZBImageRotateAngle newAngle = m_angleRotate.angleByRotateAction(rotateAction);
    if (newAngle == m_angleRotate)
        return;
    const QRectF F = getBoundsForFitin();
    const TurnAnimation::Values from{scale(), m_offset, m_angleRotate};
    const double f = fitinScaleForImage(m_imageNormal.get(), newAngle);
    const double minimum = calcMinScaleByFitinScale(f);
    TurnAnimation::Values to;
    to.angle = newAngle;
    // A scale below the new minimum is raised to it; a fitted image goes to the fit-in scale of
    // the new angle; otherwise the scale stays.
    to.scale = from.scale < minimum ? minimum : (m_fitinMode ? f : from.scale);
    const bool turn = rotateAction == RotateActionLeft || rotateAction == RotateActionRight;
    // A turn keeps the centre of the area in place. A flip keeps the offset, because flips are
    // applied after the pan and mirror it along with the image.
    to.offset = turn ? calcNewOffsetByNewScale(to.scale, newAngle, F.center()) : from.offset;

    // The shadow frames the upright bounding rectangle, which does not follow the edges of an
    // image in mid-turn.
    enableShadow(false);
    m_turn = TurnAnimation(from, to, Clock::current().now());
    if (!m_rotateTimer)
        m_rotateTimer = std::make_unique<ZBBlockRepeatTimer>();
    m_rotateTimer->start(
        1.0 / 60, [this] { NotificationCenter::defaultCenter().postNotification(QStringLiteral("beginRotate"), this); },
        [this](bool *stop) {
            const TurnAnimation::Step step = m_turn.stepAt(Clock::current().now());
            // The last argument keeps the step from posting notifications.
            setNewScale(step.values.scale, true, step.values.angle, step.values.offset, false, false);
            *stop = step.done;
        },
        [this](bool cancelled) { finishTurn(cancelled); });
}

void ZBOpenGLView::finishTurn(bool cancelled)
{
    const TurnAnimation::Values &to = m_turn.to();
    const TurnAnimation::Values &from = m_turn.from();
    if (cancelled)   // ended early: jump to the end
        setNewScale(to.scale, true, to.angle, to.offset, false, false);
    // Normalising waits until the turn is over; the steps run towards the angle exactly as
    // rotate() built it.
    setAngleRotate(to.angle.normalizeAngle());
    notifyChangeCurFitinScale();
    // Compares with the state before the turn, so observers get one report for all steps.
    postNotificationByOldScale(from.scale, from.angle, from.offset, false);
    enableShadow(true);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("endRotate"), this);
}

void ZBOpenGLView::endRotate()
{
    // Stopping the timer calls finishTurn with cancelled set, so on return the view holds the end
    // state.
    if (isRotating())
        m_rotateTimer->stop();
}

bool ZBOpenGLView::setAngleRotate(const ZBImageRotateAngle &angle)
{
    if (angle == m_angleRotate)
        return false;
    // The scale is checked again, as the new angle may have another minimum.
    adjustDispImageByNewScale(scale(), true, angle, std::nullopt, false);
    return true;
}

// Goes back to the unturned image without animation, but between the same begin and end
// notifications as an animated turn.
void ZBOpenGLView::resetRotateAngle()
{
    if (!m_imageNormal)
        return;
    endRotate();
    stopZoomTimer();
    if (m_angleRotate == ZBImageRotateAngle::zeroAngle())
        return;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("beginRotate"), this);
    if (setAngleRotate(ZBImageRotateAngle::zeroAngle()))
        notifyChangeCurFitinScale();
    center.postNotification(QStringLiteral("endRotate"), this);
}

void ZBOpenGLView::updateFrameSwitchTimer()
{
    // A still image needs no timer, and neither does an empty slot.
    if (!m_imageNormal || m_imageNormal->frameCount() <= 1) {
        stopFrameSwitchTimer();
        return;
    }
    // Each frame shows for its own delay.
    m_frameInterval = frameIntervalForDelay(m_imageNormal->delayTimeOfFrame(m_curFrameIdx));
    if (!m_frameSwitchTimer)
        m_frameSwitchTimer = std::make_unique<ZBBlockRepeatTimer>();
    m_frameSwitchTimer->start(m_frameInterval, {}, [this](bool *) { frameSwitchTimerHandler(); }, {});
}

void ZBOpenGLView::stopFrameSwitchTimer()
{
    if (m_frameSwitchTimer)
        m_frameSwitchTimer->stop();
}

void ZBOpenGLView::frameSwitchTimerHandler()
{
    // During a zoom or a key session the timer keeps ticking but the frame stands still, so no
    // uploads for a new frame disturb the motion.
    if (!m_enable || m_inArrowKeyZoomSession || m_zoomRunning || !m_imageNormal)
        return;
    const qint64 count = m_imageNormal->frameCount();
    // Wraps around: with three frames the order is 0, 1, 2, 0.
    m_curFrameIdx = count > 0 ? (m_curFrameIdx + 1) % count : 0;
    // The tile preparation notices the changed frame index and cuts the tiles anew.
    setNeedsUpdateDrawContent();
    // The timer repeats at a fixed interval, so it is restarted only when the new frame's delay
    // differs.
    if (frameIntervalForDelay(m_imageNormal->delayTimeOfFrame(m_curFrameIdx)) != m_frameInterval)
        updateFrameSwitchTimer();
}

// ---------------------------------------------------------------- input

void ZBOpenGLView::setEnable(bool enable)
{
    m_enable = enable;
    updateCursor();
}

void ZBOpenGLView::moveImageByDeltaPoint(const QPointF &delta)
{
    if (!m_imageNormal)
        return;
    const QRectF S = imageVisibleViewRect();
    // Going through rectangles instead of adding delta to the offset takes care of flips and keeps
    // the image centred or free of gaps. delta is in points with y up.
    setOffset(calcOffsetFromImageViewRect(S, S.translated(delta), scale()));
}

bool ZBOpenGLView::isPointOnImage(const QPointF &viewPoint) const
{
    if (!m_imageNormal)
        return false;
    const ZBMatrix V = ZBMatrixInvert(imageToViewMatrix(m_imageNormal.get(), scale(), m_angleRotate, m_offset));
    // Tested in raw pixels, so a turned image is hit by its true outline rather than by its
    // bounding rectangle.
    return rawFrameRectForImage(m_imageNormal.get()).contains(ZBMatrixApplyToPoint(viewPoint.x(), viewPoint.y(), V));
}

bool ZBOpenGLView::canDragImageWithoutCheckCursorPosition() const
{
    if (!m_imageNormal)
        return false;
    const QRectF raw = rawFrameRectForImage(m_imageNormal.get());
    // The part of the image inside the fit-in area, cut to the image. If 800 of 1000 columns show,
    // the image can be dragged; if all show, both widths are equal and it cannot.
    const QRectF area = mapToOriginalRect(getBoundsForFitin(), true);
    return raw.width() > area.width() || raw.height() > area.height();
}

bool ZBOpenGLView::magnifyWithMagnification(double magnification)
{
    if (!m_enable || m_inArrowKeyZoomSession || !m_imageNormal)
        return false;
    endRotate();
    // A magnification of 0.1 at scale 0.5 gives 0.55.
    const double s = std::max(std::min((magnification + 1) * scale(), m_curMaxScale), curMinScale());
    setScale(s, std::nullopt, true);
    return true;
}

bool ZBOpenGLView::rotateWithRotation(double degrees, double timestamp)
{
    if (!canRotate())
        return false;
    // Input during a running turn is used up without being counted, so one long gesture does not
    // queue further turns.
    if (degrees == 0 || isRotating())
        return true;
    switch (m_rotateDetector.addRotation(degrees, timestamp)) {
    case RotateGestureDetector::TurnLeft:
        rotate(RotateActionLeft);
        break;
    case RotateGestureDetector::TurnRight:
        rotate(RotateActionRight);
        break;
    case RotateGestureDetector::None:
        break;
    }
    return true;
}

void ZBOpenGLView::updateCursor()
{
    bool openHand = false;
    if (m_imageNormal && m_enable && !m_tracking) {
        const QRectF raw = rawFrameRectForImage(m_imageNormal.get());
        const QRectF area = mapToOriginalRect(getBoundsForFitin(), false);
        if (raw.width() > area.width() || raw.height() > area.height()) {
            // The position is asked for directly, because this also runs after zooms and image
            // changes, without a mouse event.
            const QPointF p = viewPointFromWidget(mapFromGlobal(QCursor::pos()));
            // Only the part of the image that lies inside the view shows the open hand.
            openHand = bounds().intersected(imageVisibleViewRect()).contains(p);
        }
    }
    if (m_tracking && m_trackingPan)
        setCursor(Qt::ClosedHandCursor);
    else if (openHand)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

bool ZBOpenGLView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        bool handled = false;
        if (gesture->gestureType() == Qt::ZoomNativeGesture)
            handled = magnifyWithMagnification(gesture->value());
        else if (gesture->gestureType() == Qt::RotateNativeGesture)
            // Qt turns clockwise for positive values; the detector counts
            // counter-clockwise.
            handled = rotateWithRotation(-gesture->value(), double(gesture->timestamp()) / 1000.0);
        else
            return QOpenGLWidget::event(event);
        event->setAccepted(handled);
        return handled;
    }
    return QOpenGLWidget::event(event);
}

// Timer callback that looks for the end of a scroll gesture without phases. If the gesture is
// still going on, it waits for another quiet period.
void ZBOpenGLView::endTrackpadGestureIfQuiet()
{
    // The timer that called this has fired, so its id must not be stopped or taken for a waiting
    // one.
    m_scrollQuietTimer = 0;
    const double now = Clock::current().now();
    if (!m_scrollPhases.takeEndedAt(now) && m_scrollPhases.inGesture())
        m_scrollQuietTimer = Clock::current().startTimer(ScrollPhaseSynthesizer::kQuietTime, false,
                                                         [this] { endTrackpadGestureIfQuiet(); });
}

void ZBOpenGLView::wheelEvent(QWheelEvent *event)
{
    // Ignored by default, so that whatever is not handled below goes to the parent.
    event->ignore();
    if (!m_enable)
        return;
    // Pixel deltas without phases are touchpad scrolling too (X11), as the viewer controller takes them.
    const bool touchpad = (event->device() && event->device()->type() == QInputDevice::DeviceType::TouchPad)
        || !event->pixelDelta().isNull();
    const bool hasPhase = event->phase() != Qt::NoScrollPhase;
    if (touchpad || hasPhase) {
        // Trackpad scrolling pans a larger image in both axes.
        if (touchpad && !hasPhase) {
            // Called only to let the synthesizer know of this event; the phase itself is not
            // needed here.
            m_scrollPhases.phaseForEventAt(Clock::current().now());
            if (!m_scrollQuietTimer)
                m_scrollQuietTimer = Clock::current().startTimer(ScrollPhaseSynthesizer::kQuietTime, false,
                                                                 [this] { endTrackpadGestureIfQuiet(); });
        }
        // An image that is fully visible has nothing to pan; the event stays ignored and the
        // parent may use it.
        if (!canDragImageWithoutCheckCursorPosition())
            return;
        // Angle deltas come in eighths of a degree and stand in when there are no pixel deltas.
        const QPointF d = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 8.0 : QPointF(event->pixelDelta());
        // Whole points only, and y is negated because the view's y points up. A y of -2.5 is
        // floored to -3 and moves the image up by 3.
        moveImageByDeltaPoint(QPointF(std::floor(d.x()), -std::floor(d.y())));
        event->accept();
        return;
    }
    const double dy = event->angleDelta().y() / 120.0;   // one notch = one line
    const QPointF hold = viewPointFromWidget(event->position());
    const bool command = event->modifiers().testFlag(Qt::ControlModifier);
    switch (m_mouseWheelAction) {
    case MouseWheelActionZoom:
        if (beginZoomByDelta(dy, hold))
            event->accept();
        break;
    case MouseWheelActionScroll:
        if (canDragImageWithoutCheckCursorPosition()) {
            // Three points per notch: one notch up moves the image down by 3, half a notch by 1.
            moveImageByDeltaPoint(QPointF(0, -std::floor(3 * dy)));
            event->accept();
        }
        break;
    case MouseWheelActionZoomWithCommand:
        if (command && beginZoomByDelta(dy, hold))
            event->accept();
        break;
    default:
        event->accept();   // swallowed
        break;
    }
}

void ZBOpenGLView::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = viewPointFromWidget(event->position());
    // A press is taken only on the image or where it can be dragged; otherwise it goes to the
    // parent.
    if (event->button() != Qt::LeftButton || !m_enable || m_inArrowKeyZoomSession
        || !(canDragImage(p) || isPointOnImage(p))) {
        event->ignore();
        return;
    }
    endRotate();
    stopZoomTimer();
    m_tracking = true;
    // Asked again, because ending the turn or zoom above may have changed the scale and offset.
    m_trackingPan = canDragImage(p);
    m_lastDragPos = event->position();
    m_pressPos = event->position();
    updateCursor();
    event->accept();
}

void ZBOpenGLView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking) {
        updateCursor();
        event->ignore();
        return;
    }
    // The button is no longer down although no release arrived; the move is neither used nor
    // counted.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF d = event->position() - m_lastDragPos;
    // Updated on each move, so the pan adds up small differences, while m_pressPos stays put for
    // the drag threshold.
    m_lastDragPos = event->position();
    if (m_trackingPan) {
        moveImageByDeltaPoint(QPointF(d.x(), -d.y()));
    } else if (m_delegate
               && (event->position() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()
               && m_delegate->openGLView(this, event)) {
        m_tracking = false;   // the delegate's drag session took over
        updateCursor();
    }
    event->accept();
}

void ZBOpenGLView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Kept before the flags are cleared, because the redraw also updates the cursor, which depends
    // on them.
    const bool panned = m_trackingPan;
    m_tracking = false;
    m_trackingPan = false;
    if (panned)
        setNeedsUpdateDrawContent();
    updateCursor();
    event->accept();
}

void ZBOpenGLView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_enable) {
        event->ignore();
        return;
    }
    // The second press begins no drag, so the release that follows is ignored.
    m_tracking = false;
    m_trackingPan = false;
    // Toggles between fit-in and actual size; from any other scale it goes back to fit-in.
    switchToScaleMode(m_fitinMode ? 2 : 1);
    event->accept();
}

// ---------------------------------------------------------------- crop mode

namespace {
ZBOrientationTransform orientationOf(const ZBImage *image)
{
    return ZBOrientationTransform::ofHeader(image ? image->originalImgBaseInfo() : nullptr);
}
} // namespace

ZBMatrix ZBOpenGLView::matrixFromRawImageCropRectToVisualCropRect(const ZBImage *image, const ZBImageRotateAngle &angle)
{
    return ViewGeometry::rawToVisualMatrix(rawFrameRectForImage(image), orientationOf(image), angle);
}

QRectF ZBOpenGLView::rawImageCropRectToVisualCropRect(const QRectF &rawRect) const
{
    const ZBImage *image = m_imageNormal.get();
    return ViewGeometry::rawRectToVisualRect(rawRect, rawFrameRectForImage(image), orientationOf(image),
                                             m_angleRotate);
}

QPointF ZBOpenGLView::rawImagePointToVisualPoint(const QPointF &rawPoint) const
{
    const ZBImage *image = m_imageNormal.get();
    const ZBMatrix M = matrixFromRawImageCropRectToVisualCropRect(image, m_angleRotate);
    // The matrix leaves the turned image anywhere in the plane. The corner with the smallest x and
    // y, which is the bottom left with y up, becomes the origin.
    const QPointF origin = ZBMatrixApplyToRect(M, rawFrameRectForImage(image)).topLeft();
    return ZBMatrixApplyToPoint(rawPoint.x(), rawPoint.y(), M) - origin;
}

QRectF ZBOpenGLView::rawImageCropRectFromVisualCropRect(const QRectF &visualRect) const
{
    const ZBImage *image = m_imageNormal.get();
    return ViewGeometry::visualRectToRawRect(visualRect, rawFrameRectForImage(image), orientationOf(image),
                                             m_angleRotate);
}

// Returns the pixels under viewRect turned and mirrored as on screen, or a null image if there is
// none. The size is that of the decoded pixels, not of the screen.
QImage ZBOpenGLView::cropImageForRect(const QRectF &viewRect, int *imageAngle) const
{
    if (imageAngle)
        *imageAngle = 0;   // the pixels come already as shown
    if (!m_imageNormal)
        return QImage();
    // The rectangle is widened to whole raw pixels and cut to the image before it is converted to
    // decoded pixels.
    const QImage stored = m_imageNormal->cropImage(mapToImageRect(viewRect));
    // The file's orientation and the view's turn and flips are combined into one transform, so the
    // pixels are turned only once.
    return ZBImageTools::imageRotatedByAngle(stored, orientationOf(m_imageNormal.get()).composedWith(m_angleRotate));
}
