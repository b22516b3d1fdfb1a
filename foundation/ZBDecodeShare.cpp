/*
 * Lets concurrent loads of one file share decodes through a list of entries guarded by one mutex.
 * A request first looks for a finished entry at least as large as its target and resamples that,
 * then for one in flight and waits, and otherwise registers its own entry and decodes. Decoding
 * and resampling run with the mutex released, so other files are not held up. A finished decode
 * publishes its pixels in the entry, trims the list and wakes the waiting loads.
 */
#include "foundation/ZBDecodeShare.h"

#include "platform/imageio/PixelOps.h"

#include <algorithm>
#include <chrono>

ZBDecodeShare &ZBDecodeShare::shared()
{
    static ZBDecodeShare instance;
    return instance;
}

imageio::PixelBuffer ZBDecodeShare::pixelsOf(const Entry &e)
{
    if (e.inFlight || e.failed)
        return {};
    if (!e.strong.isNull())
        return e.strong;
    imageio::PixelBuffer b;
    // The weak pointer holds only the bytes, so the dimensions come from the entry.
    b.data = e.weak.lock();
    if (!b.data)
        return {};
    b.width = e.size.width();
    b.height = e.size.height();
    return b;
}

ZBDecodeShare::EntryPtr ZBDecodeShare::findCovering(const FileKey &file, QSize target, bool inFlight, bool fullSize)
{
    EntryPtr best;
    for (const EntryPtr &e : m_entries) {
        if (inFlight && e->fullSize && !fullSize)
            continue;
        // Neither owner ordered before the other means the same header object. A null header
        // counts as expired, so loads without one never share.
        if (e->inFlight != inFlight || e->failed || e->header.owner_before(file.header)
            || file.header.owner_before(e->header) || e->header.expired())
            continue;
        if (e->size.width() < target.width() || e->size.height() < target.height())
            continue;
        if (!inFlight && pixelsOf(*e).isNull())
            continue;
        // The smallest covering image is the cheapest to resample: for 256 x 192, a 512 x 384
        // entry wins over 1024 x 768. The area is 64-bit because the product of two ints could
        // overflow.
        const qint64 area = qint64(e->size.width()) * e->size.height();
        if (!best || area < qint64(best->size.width()) * best->size.height())
            best = e;
    }
    return best;
}

void ZBDecodeShare::trim()
{
    // Finished entries whose pixels are gone, then the oldest kept ones beyond the limit.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const EntryPtr &e) {
                                       return !e->inFlight
                                              && (e->failed || e->header.expired() || pixelsOf(*e).isNull());
                                   }),
                    m_entries.end());
    std::vector<EntryPtr> kept;
    for (const EntryPtr &e : m_entries)
        if (!e->inFlight && !e->strong.isNull())
            kept.push_back(e);
    if (int(kept.size()) <= kKeptResults)
        return;
    std::sort(kept.begin(), kept.end(), [](const EntryPtr &a, const EntryPtr &b) { return a->serial < b->serial; });
    // With 34 kept results and a limit of 32, indexes 0 and 1 are released, the lowest serials.
    for (size_t i = 0; i + kKeptResults < kept.size(); ++i)
        kept[i]->strong = imageio::PixelBuffer();   // from now on kept only while held elsewhere
}

std::optional<imageio::PixelBuffer> ZBDecodeShare::obtain(const FileKey &file, QSize target, bool fullSize,
                                                          const Decode &decode, const Cancelled &cancelled,
                                                          Origin *origin)
{
    auto derived = [&](const imageio::PixelBuffer &source) -> std::optional<imageio::PixelBuffer> {
        if (origin)
            *origin = Origin::Derived;
        imageio::PixelBuffer result = imageio::resample(source, target.width(), target.height());
        if (result.isNull())
            return std::nullopt;
        return result;
    };

    std::unique_lock lock(m_mutex);
    for (;;) {
        if (EntryPtr done = findCovering(file, target, false, fullSize)) {
            // This copy shares ownership, so the pixels outlive the unlock even if another thread
            // trims the entry.
            const imageio::PixelBuffer source = pixelsOf(*done);
            lock.unlock();
            return derived(source);
        }
        EntryPtr pending = findCovering(file, target, true, fullSize);
        if (!pending)
            break;
        // Wait for that decode; a cancel ends the wait (and this load).
        while (pending->inFlight) {
            // Called with the mutex held, so the callback must not call back into obtain() or
            // clear(). The timed wait below makes a cancel noticed within about 10 ms, without a
            // notification.
            if (cancelled && cancelled())
                return std::nullopt;
            m_done.wait_for(lock, std::chrono::milliseconds(10));
        }
        // Done (taken by the next turn) or failed (then another covering one, or our own decode).
    }

    auto entry = std::make_shared<Entry>();
    entry->header = file.header;
    entry->size = target;
    entry->fullSize = fullSize;
    // The lock has been held since the search found nothing, so two loads cannot both register a
    // decode that would have served the other.
    m_entries.push_back(entry);
    lock.unlock();

    std::optional<imageio::PixelBuffer> result = decode();
    if (origin)
        *origin = Origin::Decoded;

    lock.lock();
    entry->inFlight = false;
    if (result && !result->isNull()) {
        // The real size replaces the requested one; a result smaller than a waiting load's target
        // does not cover it, and that load searches on.
        entry->size = QSize(result->width, result->height);
        entry->weak = result->data;
        entry->serial = ++m_serial;
        // At four bytes per pixel the limit of 2097152 bytes admits 724 x 724 (2096704) but not
        // 725 x 725 (2102500).
        if (result->byteCount() <= kKeptBytes)
            entry->strong = *result;
    } else {
        entry->failed = true;
    }
    // The local result still holds the pixels, so a large one with only a weak reference survives
    // this trim.
    trim();
    lock.unlock();
    m_done.notify_all();
    return result;
}

void ZBDecodeShare::clear()
{
    std::lock_guard lock(m_mutex);
    // Decodes in flight are left alone and publish as usual; results held elsewhere stay
    // shareable.
    for (const EntryPtr &e : m_entries)
        e->strong = imageio::PixelBuffer();
    trim();
}
