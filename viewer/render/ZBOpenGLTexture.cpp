/*
 * Holds one rectangular block of a decoded image as an OpenGL texture and draws it as a quad at
 * the block's place in the image. setData describes one frame's pixels, lets TileBuffer::build cut
 * the block and passes the result to upload, which fills the texture and calls createBuffer for
 * the quad's corners. draw needs both names, a current context, enabled texturing and a modelview
 * matrix in image pixels. An object can be given another block later and keeps its OpenGL names.
 */
#include "viewer/render/ZBOpenGLTexture.h"

#include "foundation/ZBImage.h"
#include "viewer/render/TileBuffer.h"
#include "viewer/render/ZBShareGLContext.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <atomic>

namespace {

// Counts texture names made since the start of the process; deleting a texture does not lower it.
std::atomic<quint64> g_generatedTextures{0};

GLenum glFormat(TileTexelFormat format)
{
    switch (format) {
    case TileTexelFormat::Luminance:
        return GL_LUMINANCE;
    case TileTexelFormat::LuminanceAlpha:
        return GL_LUMINANCE_ALPHA;
    case TileTexelFormat::RGB:
        return GL_RGB;
    case TileTexelFormat::BGRA:
        return GL_BGRA;
    case TileTexelFormat::RGBA:
        break;
    }
    return GL_RGBA;
}

} // namespace

quint64 ZBOpenGLTexture::generatedTextureCount()
{
    return g_generatedTextures.load();
}

ZBOpenGLTexture::~ZBOpenGLTexture()
{
    // Without names there is nothing to free, and once the application object is gone no context
    // is asked for.
    if ((!m_texID && !m_bufferID) || !QGuiApplication::instance())
        return;
    ZBGLCurrentContextScope scope;
    if (QOpenGLFunctions_2_1 *f = scope.functions()) {
        if (m_texID)
            f->glDeleteTextures(1, &m_texID);
        if (m_bufferID)
            f->glDeleteBuffers(1, &m_bufferID);
    }
}

bool ZBOpenGLTexture::setData(const ZBImage *image, qsizetype frameIdx, qint64 blockLeft, qint64 blockTop,
                              qint64 blockWidth, qint64 blockHeight, const ZBRendererInfo &rendererInfo)
{
    if (!image || frameIdx < 0 || frameIdx >= image->frameCount())
        return false;
    const imageio::PixelBuffer &frame = image->frameDatas().at(frameIdx);
    if (frame.isNull())
        return false;
    TileSourceImage source;
    source.pixels = frame.data.get();
    source.byteCount = qint64(frame.byteCount());
    source.width = qint64(image->width());
    source.height = qint64(image->height());
    source.bitsPerPixel = qint64(image->bitsPerPixel());
    source.bytesPerRow = qint64(image->bytesPerRow());
    source.bitmapInfo = image->bitmapInfo();
    const std::optional<TileBuffer> buffer =
        TileBuffer::build(source, blockLeft, blockTop, blockWidth, blockHeight, rendererInfo);
    if (!buffer)
        return false;
    // The built buffer is a local copy of the texels, so nothing refers to the image's pixels
    // after this returns.
    return upload(*buffer);
}

bool ZBOpenGLTexture::upload(const TileBuffer &buffer)
{
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return false;
    if (!m_texID) {
        GLuint name = 0;
        f->glGenTextures(1, &name);
        if (!name)
            return false;
        ++g_generatedTextures;
        m_texID = name;
    }
    f->glBindTexture(GL_TEXTURE_2D, m_texID);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // A tile taken from the pool keeps its storage when the texel format
    // matches: only the texels are replaced.
    const GLint internal = GLint(glFormat(buffer.internalFormat));
    // All tiles have the same texture size, so an equal format is enough to reuse the storage;
    // otherwise glTexImage2D allocates it anew.
    if (m_storageFormat == internal) {
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TileBuffer::kTextureSize, TileBuffer::kTextureSize,
                           glFormat(buffer.pixelFormat), GL_UNSIGNED_BYTE, buffer.texels.data());
    } else {
        f->glTexImage2D(GL_TEXTURE_2D, 0, internal, TileBuffer::kTextureSize, TileBuffer::kTextureSize, 0,
                        glFormat(buffer.pixelFormat), GL_UNSIGNED_BYTE, buffer.texels.data());
        m_storageFormat = internal;
    }
    m_blockRect = QRectF(buffer.blockRect);
    // Needs m_blockRect from the line above, as the corners are computed from its size. A subclass
    // may override it to make no buffer.
    createBuffer();
    f->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void ZBOpenGLTexture::createBuffer()
{
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f)
        return;
    if (!m_bufferID) {
        GLuint name = 0;
        f->glGenBuffers(1, &name);
        if (!name)
            return;
        m_bufferID = name;
    }
    const float w = float(m_blockRect.width()), h = float(m_blockRect.height());
    const float t = 1.0f / TileBuffer::kTextureSize;
    // Four corners (8 floats, 32 bytes) followed by their texture coordinates in the same order. A
    // block 100 wide runs from -255 to -155 in x and from texel 1 to texel 101, which leaves out
    // the border texel.
    const GLfloat data[16] = {
        -255, h - 255, w - 255, h - 255, w - 255, -255, -255, -255,
        t, (h + 1) * t, (w + 1) * t, (h + 1) * t, (w + 1) * t, t, t, t,
    };
    f->glBindBuffer(GL_ARRAY_BUFFER, m_bufferID);
    f->glBufferData(GL_ARRAY_BUFFER, sizeof(data), data, GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ZBOpenGLTexture::draw()
{
    QOpenGLFunctions_2_1 *f = ZBCurrentGLFunctions();
    if (!f || !m_texID || !m_bufferID)
        return;
    f->glBindBuffer(GL_ARRAY_BUFFER, m_bufferID);
    f->glPushMatrix();
    f->glTranslated(m_blockRect.x(), m_blockRect.y(), 0);
    // Undoes the -255 in the stored corners: a block at x = 510 and 100 wide lands on 510 to 610.
    f->glTranslated(255, 255, 0);
    f->glBindTexture(GL_TEXTURE_2D, m_texID);
    f->glEnableClientState(GL_VERTEX_ARRAY);
    f->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    f->glVertexPointer(2, GL_FLOAT, 0, reinterpret_cast<const void *>(0));
    // The texture coordinates start 32 bytes into the bound buffer, right behind the corners.
    f->glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void *>(32));
    f->glDrawArrays(GL_QUADS, 0, 4);
    f->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    f->glDisableClientState(GL_VERTEX_ARRAY);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glPopMatrix();
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}
