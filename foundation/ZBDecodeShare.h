#pragma once
// One decode per file and size. Loads of the same file at different sizes
// (the small thumbnail, the 256-pixel fit, the screen fit, the full size) ask
// here first: a size that a decode of the same file state already made, or is
// making, covers is made from that decode by area averaging, without reading
// the file again; a request for a size already being decoded waits for it.
// Small results stay for a while (the 256-pixel fit asked after the small
// thumbnail of the same file); large ones only while someone holds them.
#include "platform/imageio/PixelBuffer.h"

#include <QSize>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZBDecodeShare {
public:
    // A file in one state: the header read of it. Loads that use the same
    // header object share; a fresh header read (the file changed, or a caller
    // that reads its own) starts afresh.
    struct FileKey {
        std::shared_ptr<const void> header;
        bool operator==(const FileKey &o) const { return header == o.header; }
    };
    enum class Origin { Decoded, Derived };
    using Decode = std::function<std::optional<imageio::PixelBuffer>()>;
    using Cancelled = std::function<bool()>;

    static ZBDecodeShare &shared();

    // The image of the file at exactly target: resampled from a covering
    // decode that is done or in flight (waiting for it, unless cancelled), or
    // made by decode() (whose result is then offered to later requests and
    // returned as it is). origin tells which. A reduced size never waits for
    // a full-size decode in flight: its own reduced decode is sooner.
    std::optional<imageio::PixelBuffer> obtain(const FileKey &file, QSize target, bool fullSize, const Decode &decode,
                                               const Cancelled &cancelled, Origin *origin = nullptr);

    // Forgets every kept result (tests).
    void clear();

    // Results of at most this many bytes are kept, up to kKeptResults of them.
    static constexpr size_t kKeptBytes = size_t(2) << 20;
    static constexpr int kKeptResults = 32;

private:
    struct Entry {
        std::weak_ptr<const void> header;
        QSize size;              // the requested size while in flight, then the result's
        bool inFlight = true;
        bool fullSize = false;
        bool failed = false;
        imageio::PixelBuffer strong;               // small results
        std::weak_ptr<uint8_t[]> weak;             // every result, while held somewhere
        quint64 serial = 0;                        // order of completion
    };
    using EntryPtr = std::shared_ptr<Entry>;

    // Pixels of a finished entry while they live (lock held).
    static imageio::PixelBuffer pixelsOf(const Entry &e);
    EntryPtr findCovering(const FileKey &file, QSize target, bool inFlight, bool fullSize);
    void trim();

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<EntryPtr> m_entries;
    quint64 m_serial = 0;
};
