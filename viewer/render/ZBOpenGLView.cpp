#include "viewer/render/ZBOpenGLView.h"

#include "platform/NotificationCenter.h"
#include "viewer/render/TileLayout.h"
#include "viewer/render/ViewGeometry.h"
#include "viewer/render/ZBShareGLContext.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::function<bool()> &keepZoomScaleProvider()
{
    static std::function<bool()> provider;
    return provider;
}

// Exact equality: a pan of a fraction of a pixel is still a pan.
bool samePoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace

ZBOpenGLView::ZBOpenGLView(QWidget *parent)
    : QOpenGLWidget(parent)
{
}

ZBOpenGLView::~ZBOpenGLView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ZBOpenGLView::setKeepZoomScaleProvider(std::function<bool()> provider)
{
    keepZoomScaleProvider() = std::move(provider);
}

// ---------------------------------------------------------------- images

ZBImagePtr ZBOpenGLView::validImage() const
{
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

void ZBOpenGLView::setImage(const ZBImagePtr &image, qint64 imageMode,
                            const std::optional<ZBImageRotateAngle> &withAngleRotate)
{
    bool slotChanged = false;
    double oldFitinScale = 0;
    if (imageMode == ImageModeNormal) {
        if (image != m_imageNormal) {
            oldFitinScale = calcFitinScale();
            m_imageNormal = image;
            recoveryTextureToPool(m_usingTexturesNormal);
            updateFrameSwitchTimer();
            slotChanged = true;
        }
    } else if (imageMode == ImageModeBadFile) {
        if (image != m_imageBadFile) {
            m_imageBadFile = image;
            if (m_needCheckScaleWhileFileChanged) {
                m_needCheckScaleWhileFileChanged = false;
                returnToFitin();
            }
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
    const auto &provider = keepZoomScaleProvider();
    didChangeFileByKeepPrevScale(provider ? provider() : false);
}

void ZBOpenGLView::didChangeFileByKeepPrevScale(bool keepPrevScale)
{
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
    m_scale = 0;
    m_offset = QPointF(0, 0);
}

void ZBOpenGLView::recoveryTextureToPool(TextureDictionary &textures)
{
    for (const ZBOpenGLTexturePtr &tile : std::as_const(textures))
        m_textureCachePool.append(tile);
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
    if (m_openGLInited)
        return;
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
    const char *extensions = reinterpret_cast<const char *>(f->glGetString(GL_EXTENSIONS));
    const QByteArray ext = extensions ? QByteArray(extensions) : QByteArray();
    m_renderInfo.extension[0] = ext.contains("GL_APPLE_texture_2D_limited_npot") ? 1 : 0;
    m_renderInfo.extension[1] = ext.contains("GL_IMG_texture_format_BGRA8888") ? 1 : 0;
    GLint maxSize = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_renderInfo.maxTextureSize = maxSize;
    m_openGLInited = true;
}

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
        if (frame != m_frameIdxOfCurNormalTexture) {
            recoveryTextureToPool(m_usingTexturesNormal);
            m_frameIdxOfCurNormalTexture = frame;
        }
    }
    bool mayCreate = true;
    const QList<TileBlock> blocks =
        TileLayout::blocksForRect(imageRect, qint64(image->width()), qint64(image->height()));
    for (const TileBlock &block : blocks) {
        ZBOpenGLTexturePtr tile = textures.value(block.key);
        if (!tile && mayCreate) {
            tile = m_textureCachePool.isEmpty() ? std::make_shared<ZBOpenGLTexture>() : m_textureCachePool.takeFirst();
            if (!tile->setData(image.get(), frame, block.left, block.top, block.width, block.height, m_renderInfo)) {
                // Kept for reuse; the block is tried again at the next preparation.
                m_textureCachePool.append(tile);
                return result;
            }
            textures.insert(block.key, tile);
            if (!createAll)
                mayCreate = false;
        }
        if (tile)
            result.append(tile);
    }
    return result;
}

QList<ZBOpenGLTexturePtr>
ZBOpenGLView::prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(qint64 imageMode, const QRectF &viewRect,
                                                                        bool createAll)
{
    const ZBImagePtr image = imageByImageMode(imageMode);
    if (!image)
        return {};
    return prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(
        imageMode, mapToImageRect(viewRect, image.get()), createAll);
}

void ZBOpenGLView::prepareDrawContent()
{
    ZBShareGLContext *shared = ZBShareGLContext::defaultShareGLContext();
    if (!shared->glContextObj() || (!m_imageNormal && !m_imageBadFile))
        return;
    ZBGLCurrentContextScope scope;
    QOpenGLFunctions_2_1 *f = scope.functions();
    if (!scope.isCurrent() || !f)
        return;
    f->glEnable(GL_TEXTURE_2D);
    initOpenGL();
    if (m_imageFitin && m_usingTexturesFitin.isEmpty()) {
        prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(
            ImageModeFitin, QRectF(0, 0, double(m_imageFitin->width()), double(m_imageFitin->height())), true);
    }
    const bool zooming = needOptimizeDrawImage();
    m_texturesFitin = zooming ? prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(ImageModeFitin, bounds(), true)
                              : QList<ZBOpenGLTexturePtr>();
    if (m_imageNormal) {
        m_texturesNormal =
            prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(ImageModeNormal, bounds(), !zooming);
    } else {
        m_texturesNormal = prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(
            ImageModeBadFile, QRectF(0, 0, double(m_imageBadFile->width()), double(m_imageBadFile->height())), true);
    }
    prepareShadowTexture();
    f->glDisable(GL_TEXTURE_2D);
}

void ZBOpenGLView::setNeedsUpdateDrawContent()
{
    if (m_drawsAsynchronously)
        return;
    prepareDrawContent();
    update();
}

bool ZBOpenGLView::needOptimizeDrawImage() const
{
    return false;
}

// ---------------------------------------------------------------- shadow and flags

void ZBOpenGLView::setShadowImage(const ZBImagePtr &image, const QPointF &sliceSizeLeftTop,
                                  const QPointF &sliceSizeRightBottom, const QPointF &drawOffsetLeftTop,
                                  const QPointF &drawOffsetRightBottom)
{
    if (image == m_imageShadow)
        return;
    m_imageShadow = image;
    m_textureShadow.reset();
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
    update();
}

void ZBOpenGLView::setImageNotDraw(bool notDraw)
{
    if (notDraw == m_imageNotDraw)
        return;
    m_imageNotDraw = notDraw;
    update();
}

void ZBOpenGLView::setViewPortMargin(int margin)
{
    m_viewPortMargin = margin;
    setNeedsUpdateDrawContent();
}

void ZBOpenGLView::prepareShadowTexture()
{
    if (!m_imageShadow || m_textureShadow)
        return;
    auto texture = std::make_unique<ZBOpenGLShadowTexture>();
    if (texture->setShadowData(m_imageShadow.get(), m_shadowImageSliceSizeLeftTop, m_shadowImageSliceSizeRightBottom,
                               m_renderInfo))
        m_textureShadow = std::move(texture);
}

void ZBOpenGLView::drawShadow(double o)
{
    if (!m_imageNormal || !m_textureShadow || !m_shadowEnabled)
        return;
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
    const QRectF S = imageVisibleViewRect();
    const QRectF target(S.x() - m_drawOffsetLeftTop.x(), S.y() - m_drawOffsetRightBottom.y(),
                        S.width() + m_drawOffsetLeftTop.x() + m_drawOffsetRightBottom.x(),
                        S.height() + m_drawOffsetLeftTop.y() + m_drawOffsetRightBottom.y());
    const QRectF B = bounds();
    f->glPushMatrix();
    f->glScaled(o, o, 1);
    f->glTranslated(-B.center().x(), -B.center().y(), 0);
    m_textureShadow->drawShadowOnRect(target, B);
    f->glPopMatrix();
}

// ---------------------------------------------------------------- OpenGL widget

void ZBOpenGLView::initializeGL()
{
    prepareDrawContent();
}

void ZBOpenGLView::paintGL()
{
    if (m_drawsAsynchronously)
        prepareDrawContent();
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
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
    if (R.isEmpty()) {
        f->glDisable(GL_TEXTURE_2D);
        return;
    }
    const double o = 0.5 / std::max(R.width(), R.height());
    const double s = scale();
    const QSizeF vps = viewPortSizeScale();
    const double angleE = valid->originalImgBaseInfo() ? double(valid->originalImgBaseInfo()->orientationAngle()) : 0.0;

    f->glViewport(GLint(B.x() * m), GLint(B.y() * m), GLsizei(B.width() * m), GLsizei(B.height() * m));
    // A flip in progress turns the image out of the view plane; the depth
    // range holds the farthest point of the zoomed, panned image.
    const QPointF fitinShift = F.center() - B.center();
    const double reach = std::hypot(m_offset.x(), m_offset.y()) + std::hypot(fitinShift.x(), fitinShift.y())
        + std::hypot(R.width(), R.height()) * s / m * std::max({vps.width(), vps.height(), 1.0});
    const double depth = reach * o * 2 + 1;
    f->glMatrixMode(GL_PROJECTION);
    f->glLoadIdentity();
    f->glOrtho(-B.width() * o / 2, B.width() * o / 2, -B.height() * o / 2, B.height() * o / 2, -depth, depth);
    f->glMatrixMode(GL_MODELVIEW);
    f->glLoadIdentity();
    f->glColor4f(1, 1, 1, 1);

    drawShadow(o);

    f->glTranslated(fitinShift.x() * o, fitinShift.y() * o, 0);
    f->glRotated(-m_angleRotate.angleVerticalFlip(), 1, 0, 0);
    f->glRotated(-m_angleRotate.angleHorizontalFlip(), 0, 1, 0);
    f->glTranslated(m_offset.x() * o, m_offset.y() * o, 0);
    f->glScaled(vps.width(), vps.height(), 1);
    f->glRotated(-m_angleRotate.angleRotate(), 0, 0, 1);
    f->glScaled(s / m, s / m, 1);
    f->glRotated(180, 1, 0, 0);
    f->glRotated(angleE, 0, 0, 1);
    f->glScaled(o, o, 1);
    f->glTranslated(-(R.x() + R.width() / 2), -(R.y() + R.height() / 2), 0);

    if (!m_texturesFitin.isEmpty() && m_imageNormal && m_imageFitin && m_imageFitin->width() && m_imageFitin->height()
        && m_imageNormal->width() && m_imageNormal->height()) {
        const QRectF V = convertToOriginalImageRectForRect(B);
        const double fx = R.width() / double(m_imageFitin->width()), fy = R.height() / double(m_imageFitin->height());
        const double nx = R.width() / double(m_imageNormal->width()), ny = R.height() / double(m_imageNormal->height());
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
        endRotate();
        stopZoomTimer();
        redrawImage();
    }
}

void ZBOpenGLView::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    if (m_screenObserved)
        return;
    if (QWindow *window = this->window()->windowHandle()) {
        m_screenObserved = true;
        connect(window, &QWindow::screenChanged, this, [this] {
            QTimer::singleShot(0, this, [this] { windowDidChangeScreen(); });
        });
    }
}

void ZBOpenGLView::windowDidChangeScreen()
{
    endRotate();
    stopZoomTimer();
    redrawImage();
}

// ---------------------------------------------------------------- scale model

double ZBOpenGLView::devicePixelRatioOfView() const
{
    const double dpr = devicePixelRatioF();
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
}

QRectF ZBOpenGLView::rawFrameRectForImage(const ZBImage *image)
{
    if (!image)
        return QRectF();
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
    return ViewGeometry::fitinScale(rawFrameRectForImage(image), e, angle, getBoundsForFitin(),
                                    devicePixelRatioOfView(), m_curScaleMode == 4);
}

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
    const double s = m_fitinMode ? calcFitinScale() : m_scale;
    return s == 0 ? 1.0 : s;
}

void ZBOpenGLView::setScale(double scale)
{
    endRotate();
    stopZoomTimer();
    setScale(scale, std::nullopt, true);
}

void ZBOpenGLView::setScale(double scale, const std::optional<QPointF> &withHoldPosition, bool checkUpdateFitinMode)
{
    adjustDispImageByNewScale(scale, checkUpdateFitinMode, m_angleRotate, withHoldPosition, false);
}

void ZBOpenGLView::adjustDispImageByNewScale(double scale, bool checkUpdateFitinMode,
                                             const ZBImageRotateAngle &newAngle,
                                             const std::optional<QPointF> &holdPosition, bool forceUpdateDrawContent)
{
    if (!m_imageNormal)
        return;
    const QRectF F = getBoundsForFitin();
    const QPointF hold = holdPosition && F.contains(*holdPosition) ? *holdPosition : F.center();
    const double s = std::min(std::max(scale, minScaleByNewAngle(newAngle)), m_curMaxScale);
    const QPointF offset = calcNewOffsetByNewScale(s, newAngle, hold);
    setNewScale(s, checkUpdateFitinMode, newAngle, offset, forceUpdateDrawContent, true);
}

void ZBOpenGLView::setNewScale(double scale, bool checkUpdateFitinMode, const ZBImageRotateAngle &newAngle,
                               const QPointF &newOffset, bool forceUpdateDrawContent, bool notifyFlag)
{
    if (!m_imageNormal)
        return;
    const bool oldFitinMode = m_fitinMode;
    const ZBImageRotateAngle oldAngle = m_angleRotate;
    const QPointF oldOffset = m_offset;
    const double oldScale = this->scale();
    bool newFitinMode = oldFitinMode;
    if (checkUpdateFitinMode)
        newFitinMode = fitinScaleForImage(m_imageNormal.get(), newAngle) == scale;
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

QPointF ZBOpenGLView::calcNewOffsetByNewScale(double scale, const ZBImageRotateAngle &newAngle,
                                              const QPointF &holdPosition) const
{
    const ZBImage *image = m_imageNormal.get();
    const QRectF raw = rawFrameRectForImage(image);
    const ZBMatrix V = ZBMatrixInvert(imageToViewMatrix(image, this->scale(), m_angleRotate, m_offset));
    QPointF h = holdPosition;
    QPointF P = ZBMatrixApplyToPoint(h.x(), h.y(), V);
    if (!raw.contains(P)) {
        h = getBoundsForFitin().center();
        P = ZBMatrixApplyToPoint(h.x(), h.y(), V);
    }
    const ZBMatrix M = imageToViewMatrix(image, scale, newAngle, QPointF(0, 0));
    const QPointF Q = ZBMatrixApplyToPoint(P.x(), P.y(), M);
    const QRectF target = ZBMatrixApplyToRect(M, raw).translated(h - Q);
    return calcOffsetFromImageViewRect(imageVisibleViewRect(), target, scale);
}

QPointF ZBOpenGLView::calcOffsetFromImageViewRect(const QRectF &from, const QRectF &to, double scale) const
{
    return ViewGeometry::offsetFromImageViewRect(from, to, m_offset, scale, m_angleRotate, getBoundsForFitin(),
                                                 devicePixelRatioOfView());
}

void ZBOpenGLView::setOffset(const QPointF &offset)
{
    if (samePoint(offset, m_offset))
        return;
    setNewScale(scale(), false, m_angleRotate, offset, false, true);
}

void ZBOpenGLView::redrawImage()
{
    if (!m_imageNormal)
        return;
    adjustDispImageByNewScale(scale(), true, m_angleRotate, std::nullopt, true);
    notifyChangeCurFitinScale();
}

void ZBOpenGLView::notifyChangeCurFitinScale()
{
    if (m_imageNormal)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("didChangeCurFitinScale"), this);
}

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
    const double e = image && image->originalImgBaseInfo() ? double(image->originalImgBaseInfo()->orientationAngle()) : 0;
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
    if (!forImage || forImage->width() == 0 || forImage->height() == 0)
        return QRectF();
    const QRectF raw = rawFrameRectForImage(forImage);
    const QRectF r = mapToOriginalRect(viewRect, true, forImage);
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
    return imageVisibleViewRectByOriginalImageRect(rawFrameRectForImage(m_imageNormal.get()));
}
