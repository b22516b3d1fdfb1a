// WebP through libwebp: still images (lossy, lossless, with alpha) decoded
// with the library's own scaling for reduced sizes; an animation gives its
// first frame composed on the canvas. EXIF, XMP and ICC chunks are read
// through the container parser.
#include "Codecs.h"
#include "ColorManagement.h"
#include "FrameListSource.h"
#include "Metadata.h"
#include "PixelOps.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

namespace imageio {

namespace {

// Copies the first chunk with this four-character code (libwebp counts from 1), or returns an
// empty array when there is none. The copy is needed because the iterator only points into the
// file data. Codes shorter than four letters need padding, as in "XMP ".
QByteArray chunk(WebPDemuxer *demux, const char *fourcc)
{
    WebPChunkIterator it;
    if (!WebPDemuxGetChunk(demux, fourcc, 1, &it))
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(it.chunk.bytes), int(it.chunk.size));
    WebPDemuxReleaseChunkIterator(&it);
    return bytes;
}

class WebpSource : public FrameListSource {
public:
    // Metadata is gathered once here, while pixels are decoded anew on each decode call. If the
    // demuxer rejects the container, the frame is still listed with its basic properties alone.
    WebpSource(const QByteArray &data, int width, int height, bool alpha, bool animated)
        : FrameListSource(QStringLiteral("image/webp"), data), m_width(width), m_height(height), m_animated(animated)
    {
        QVariantMap p = basicProperties(width, height, alpha, QStringLiteral("RGB"), 8);
        // Only borrows the bytes of m_data, which must stay unchanged while the demuxer exists.
        WebPData webp = {reinterpret_cast<const uint8_t *>(m_data.constData()), size_t(m_data.size())};
        if (WebPDemuxer *demux = WebPDemux(&webp)) {
            const QByteArray exif = chunk(demux, "EXIF");
            const QByteArray xmp = chunk(demux, "XMP ");
            m_raw.icc = chunk(demux, "ICCP");
            // The chunks were copied out, so the demuxer can go before they are parsed.
            WebPDemuxDelete(demux);
            if (!exif.isEmpty())
                metadata::readFromExif(exif, &p, &m_raw);
            if (!xmp.isEmpty()) {
                m_raw.xmp = xmp;
                metadata::readFromXmp(xmp, &p);
            }
            if (!m_raw.icc.isEmpty())
                setProfileName(p, m_raw.icc);
        }
        m_frames.append(p);
    }

protected:
    // The size limit reaches still images only; an animation comes back at full canvas size.
    // Cancellation is looked at once, after the decoder has finished, and then drops the image.
    std::optional<PixelBuffer> decode(int, int maxPixelSize, const CancelCheck &cancelled) override
    {
        std::optional<PixelBuffer> image = m_animated ? decodeFirstFrame() : decodeStill(maxPixelSize);
        if (!image || isCancelled(cancelled))
            return std::nullopt;
        // Both decoders deliver straight RGBA. The profile conversion has to see those colours
        // before premultiply scales them by alpha, because it is not linear.
        if (!m_raw.icc.isEmpty())
            convertRgbaToSrgb(m_raw.icc, image->data.get(), image->width, image->height, image->bytesPerRow());
        premultiply(*image);
        return image;
    }

private:
    // Straight RGBA, scaled by the decoder itself when a reduced size is asked.
    std::optional<PixelBuffer> decodeStill(int maxPixelSize) const
    {
        WebPDecoderConfig config;
        // Fails when the headers and the linked library disagree on their ABI version.
        if (!WebPInitDecoderConfig(&config))
            return std::nullopt;
        const QSize size = fitSize(m_width, m_height, maxPixelSize);
        PixelBuffer out = PixelBuffer::allocate(size.width(), size.height());
        if (out.isNull())
            return std::nullopt;
        // When the fitted size equals the image size, scaling stays off and the decoder writes the
        // pixels as they are.
        if (size.width() != m_width || size.height() != m_height) {
            config.options.use_scaling = 1;
            config.options.scaled_width = size.width();
            config.options.scaled_height = size.height();
        }
        config.output.colorspace = MODE_RGBA;
        // Makes libwebp write straight into the buffer of out, sparing a copy. Stride and size
        // must describe that buffer exactly, as the decoder checks its output against them.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = out.data.get();
        config.output.u.RGBA.stride = int(out.bytesPerRow());
        config.output.u.RGBA.size = out.byteCount();
        const VP8StatusCode status = WebPDecode(reinterpret_cast<const uint8_t *>(m_data.constData()),
                                                size_t(m_data.size()), &config);
        // Called whatever the status. External memory is not released by it, so out keeps its
        // pixels.
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK)
            return std::nullopt;
        return out;
    }

    std::optional<PixelBuffer> decodeFirstFrame() const
    {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return std::nullopt;
        // Straight RGBA, as in decodeStill, so that decode can treat both results alike.
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        WebPData webp = {reinterpret_cast<const uint8_t *>(m_data.constData()), size_t(m_data.size())};
        WebPAnimDecoder *decoder = WebPAnimDecoderNew(&webp, &options);
        if (!decoder)
            return std::nullopt;
        // Stays empty unless every step below succeeds; that way all outcomes pass the single
        // delete at the end.
        std::optional<PixelBuffer> result;
        WebPAnimInfo info;
        uint8_t *canvas = nullptr;
        int timestamp = 0;
        // The canvas must have the size announced when the source was opened, because the copy
        // below takes its length from a buffer of m_width by m_height.
        if (WebPAnimDecoderGetInfo(decoder, &info) && int(info.canvas_width) == m_width
            && int(info.canvas_height) == m_height && WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) && canvas) {
            PixelBuffer out = PixelBuffer::allocate(m_width, m_height);
            if (!out.isNull()) {
                // The canvas belongs to the decoder and is gone after WebPAnimDecoderDelete, hence
                // the copy.
                std::memcpy(out.data.get(), canvas, out.byteCount());
                result = out;
            }
        }
        WebPAnimDecoderDelete(decoder);
        return result;
    }

    int m_width;
    int m_height;
    bool m_animated;
};

} // namespace

bool sniffWebp(const QByteArray &head)
{
    // Bytes 0 to 3 and 8 to 11 are compared; the RIFF length between them is not looked at.
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

std::shared_ptr<ImageSource> openWebp(const QByteArray &data)
{
    if (!sniffWebp(data))
        return nullptr;
    WebPBitstreamFeatures features;
    // Reads the headers without decoding pixels, so a damaged or oversized file is turned down
    // before any image buffer is allocated.
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), &features)
        != VP8_STATUS_OK)
        return nullptr;
    // Widened before multiplying: 65536 by 65536 is 4294967296, which does not fit in 32 bits.
    if (features.width <= 0 || features.height <= 0
        || int64_t(features.width) * features.height > kMaxFramePixels)
        return nullptr;
    // The animation flag settles for good which of the two decoders the source uses.
    return std::make_shared<WebpSource>(data, features.width, features.height, features.has_alpha != 0,
                                        features.has_animation != 0);
}

} // namespace imageio
