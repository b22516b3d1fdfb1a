/*
 * Edits the metadata of a JPEG file in memory after its pixels have changed: orientation, picture
 * size and the embedded thumbnail in the Exif block, and the matching properties in the XMP
 * packet. Both patch functions find their segment by its header, change a copy of its content, and
 * rebuild the file around it with a new segment length. The file is assigned only at the very end,
 * so a false result leaves it as it was, and a file without the segment counts as done. Exif
 * numbers are overwritten in place, so offsets inside the block stay valid.
 */
#include "ExifPatch.h"

#include <QRegularExpression>

#include <cstring>

#include <cstdint>
#include <optional>
#include <vector>

namespace imageio::exifpatch {

namespace {

// The two zero bytes belong to the header, so its length is passed as 6; a string length would
// stop at 4.
constexpr char kExifHeader[] = "Exif\0\0";
constexpr char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";   // followed by a NUL

// One marker segment before the first scan: its marker byte, where its
// length field starts and where its data (after the length) starts and ends.
struct Segment {
    int marker = 0;
    qsizetype lengthAt = 0;
    qsizetype dataAt = 0;
    qsizetype end = 0;
};

// Lists the segments from the start marker up to the first scan or the end marker. Damage stops
// the walk without an error, and the segments found so far are returned. The positions refer to
// this file's bytes and go stale once their layout changes.
std::vector<Segment> segmentsBeforeScan(const QByteArray &file)
{
    std::vector<Segment> out;
    const auto *p = reinterpret_cast<const uint8_t *>(file.constData());
    const qsizetype size = file.size();
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return out;
    qsizetype at = 2;
    while (at + 4 <= size && p[at] == 0xFF) {
        const int marker = p[at + 1];
        // A marker may be preceded by extra 0xFF fill bytes; step over them one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const int length = (p[at + 2] << 8) | p[at + 3];
        if (length < 2 || at + 2 + length > size)
            break;
        // The length counts its own two bytes but not the marker. With at = 2 and length 16, the
        // data runs from 6 to 20 and the next marker is at 20.
        out.push_back({marker, at + 2, at + 4, at + 2 + length});
        at += 2 + length;
    }
    return out;
}

bool startsWith(const QByteArray &file, const Segment &s, const char *header, qsizetype headerSize)
{
    return s.end - s.dataAt >= headerSize && std::memcmp(file.constData() + s.dataAt, header, size_t(headerSize)) == 0;
}

// Exif and XMP share marker 0xE1, so the header text tells them apart. The first match wins.
std::optional<Segment> findSegment(const QByteArray &file, const char *header, qsizetype headerSize)
{
    for (const Segment &s : segmentsBeforeScan(file))
        if (s.marker == 0xE1 && startsWith(file, s, header, headerSize))
            return s;
    return std::nullopt;
}

// A TIFF-structured block in memory, every access bounds-checked.
class Tiff {
public:
    explicit Tiff(QByteArray block) : m_data(std::move(block))
    {
        if (m_data.size() < 8)
            return;
        // The byte order has to be known before the first u16 call; 42 is the TIFF signature read
        // in that order.
        if (m_data.startsWith("II"))
            m_little = true;
        else if (!m_data.startsWith("MM"))
            return;
        m_valid = u16(2) == 42;
    }

    bool valid() const { return m_valid; }
    qsizetype size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }
    QByteArray &data() { return m_data; }

    std::optional<uint32_t> u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_data.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const uint8_t *>(m_data.constData()) + at;
        return m_little ? uint32_t(p[0] | (p[1] << 8)) : uint32_t((p[0] << 8) | p[1]);
    }
    std::optional<uint32_t> u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_data.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const uint8_t *>(m_data.constData()) + at;
        return m_little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                        : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    }
    // Refuses a value that does not fit in 16 bits instead of cutting it, which lets callers fail
    // the whole patch.
    bool put16(qsizetype at, uint32_t value)
    {
        if (at < 0 || at + 2 > m_data.size() || value > 0xFFFF)
            return false;
        auto *p = reinterpret_cast<uint8_t *>(m_data.data()) + at;
        p[m_little ? 0 : 1] = uint8_t(value);
        p[m_little ? 1 : 0] = uint8_t(value >> 8);
        return true;
    }
    bool put32(qsizetype at, uint32_t value)
    {
        if (at < 0 || at + 4 > m_data.size())
            return false;
        auto *p = reinterpret_cast<uint8_t *>(m_data.data()) + at;
        // i counts from the lowest byte, which goes to p[0] in a little-endian block and to p[3]
        // in a big-endian one.
        for (int i = 0; i < 4; ++i)
            p[m_little ? i : 3 - i] = uint8_t(value >> (8 * i));
        return true;
    }

private:
    QByteArray m_data;
    bool m_little = false;
    bool m_valid = false;
};

struct Entry {
    qsizetype at = 0;         // the entry itself
    uint32_t tag = 0;
    uint32_t type = 0;
    uint32_t count = 0;
    qsizetype valueAt = 0;    // inline (at + 8) or the offset it holds
    qsizetype valueSize = 0;  // -1: a type of unknown size
};

struct Ifd {
    bool ok = false;
    qsizetype at = 0;
    qsizetype tableEnd = 0;   // after the next-IFD offset
    uint32_t next = 0;
    std::vector<Entry> entries;

    // The pointer leads into entries, so it is good only while this Ifd lives and its list is
    // unchanged.
    const Entry *find(uint32_t tag) const
    {
        for (const Entry &e : entries)
            if (e.tag == tag)
                return &e;
        return nullptr;
    }
};

// Bytes per value for each TIFF field type. An unknown type gives -1, which readIfd tolerates but
// allBefore treats as a reason to refuse.
qsizetype typeSize(uint32_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return -1;
    }
}

// Reads one directory: a 2-byte count, 12 bytes per entry, then the 4-byte offset of the next
// directory. ok is set only when all of it, and each value of a known type, lies within the block;
// after an early return the entries may be incomplete.
Ifd readIfd(const Tiff &tiff, uint32_t offset)
{
    Ifd ifd;
    const auto count = tiff.u16(offset);
    // The TIFF header fills the first 8 bytes, so no directory can start there.
    if (offset < 8 || !count)
        return ifd;
    ifd.at = offset;
    for (uint32_t i = 0; i < *count; ++i) {
        const qsizetype at = qsizetype(offset) + 2 + qsizetype(i) * 12;
        const auto tag = tiff.u16(at), type = tiff.u16(at + 2);
        const auto n = tiff.u32(at + 4), value = tiff.u32(at + 8);
        if (!tag || !type || !n || !value)
            return ifd;
        Entry e{at, *tag, *type, *n, at + 8, -1};
        const qsizetype unit = typeSize(*type);
        if (unit > 0) {
            e.valueSize = unit * qsizetype(*n);
            // Up to 4 bytes are stored in the entry itself: two SHORTs stay inline, while one
            // RATIONAL of 8 bytes lies at the offset the field holds.
            if (e.valueSize > 4)
                e.valueAt = qsizetype(*value);
            if (e.valueAt + e.valueSize > tiff.size())
                return ifd;
        }
        ifd.entries.push_back(e);
    }
    // Three entries at offset 8 end the table at 8 + 2 + 36 + 4 = 50, with the next-directory
    // offset at 46.
    ifd.tableEnd = qsizetype(offset) + 2 + qsizetype(*count) * 12 + 4;
    const auto next = tiff.u32(ifd.tableEnd - 4);
    if (!next)
        return ifd;
    ifd.next = *next;
    ifd.ok = true;
    return ifd;
}

// The numeric value of a one-count SHORT or LONG entry.
std::optional<uint32_t> numberOf(const Tiff &tiff, const Entry &e)
{
    if (e.count != 1)
        return std::nullopt;
    // A lone SHORT occupies the first two bytes of the value field in either byte order, so it is
    // read there and not as part of a 32-bit number.
    if (e.type == 3)
        return tiff.u16(e.valueAt);
    if (e.type == 4)
        return tiff.u32(e.valueAt);
    return std::nullopt;
}

// Overwrites the value in the entry's own type, so nothing in the block moves. A SHORT entry
// cannot take a value above 65535, and the call then fails.
bool setNumber(Tiff &tiff, const Entry &e, uint32_t value)
{
    if (e.count != 1)
        return false;
    if (e.type == 3)
        return tiff.put16(e.valueAt, value);
    if (e.type == 4)
        return tiff.put32(e.valueAt, value);
    return false;
}

bool swapNumbers(Tiff &tiff, const Ifd &ifd, uint32_t a, uint32_t b)
{
    const Entry *x = ifd.find(a);
    const Entry *y = ifd.find(b);
    if (!x || !y)
        return true;   // nothing to swap
    // Both values are read before either is written. A failure on the second write leaves a
    // half-done swap, which does no harm because patchExif then drops its copy.
    const auto vx = numberOf(tiff, *x), vy = numberOf(tiff, *y);
    return vx && vy && setNumber(tiff, *x, *vy) && setNumber(tiff, *y, *vx);
}

// Each entry present is given its value.
bool setNumbers(Tiff &tiff, const Ifd &ifd, std::initializer_list<std::pair<uint32_t, int>> values)
{
    for (const auto &[tag, value] : values)
        if (const Entry *e = ifd.find(tag))
            if (value <= 0 || !setNumber(tiff, *e, uint32_t(value)))
                return false;
    return true;
}

// Orientation 1 means the pixels are shown as stored. A missing entry is left missing.
bool setOrientation(Tiff &tiff, const Ifd &ifd)
{
    const Entry *e = ifd.find(0x0112);
    return !e || setNumber(tiff, *e, 1);
}

// The sub-IFD a pointer entry names; none when the entry is absent.
std::optional<Ifd> subIfd(const Tiff &tiff, const Ifd &parent, uint32_t tag, bool *broken)
{
    const Entry *e = parent.find(tag);
    if (!e)
        return std::nullopt;
    const auto offset = numberOf(tiff, *e);
    Ifd ifd = offset ? readIfd(tiff, *offset) : Ifd();
    if (!ifd.ok)
        *broken = true;
    return ifd;
}

// Everything the IFDs hold ends before limit: what lies past it is free.
bool allBefore(const std::vector<const Ifd *> &ifds, qsizetype limit)
{
    for (const Ifd *ifd : ifds) {
        // Inline values lie inside the table, so this test covers them and the loop needs to look
        // only at values stored elsewhere.
        if (ifd->tableEnd > limit)
            return false;
        for (const Entry &e : ifd->entries) {
            // Without a known size there is no telling where the value ends.
            if (e.valueSize < 0)
                return false;
            if (e.valueSize > 4 && e.valueAt + e.valueSize > limit)
                return false;
        }
    }
    return true;
}

struct ExifBlock {
    Segment segment;
    Tiff tiff;
};

std::optional<ExifBlock> exifBlockOf(const QByteArray &file)
{
    const auto segment = findSegment(file, kExifHeader, 6);
    if (!segment)
        return std::nullopt;
    // TIFF offsets count from the byte after the 6-byte header, so the block is cut out there and
    // its offsets work as plain indexes.
    return ExifBlock{*segment, Tiff(file.mid(segment->dataAt + 6, segment->end - segment->dataAt - 6))};
}

// The thumbnail's place in the TIFF block: offset and length entries.
struct ThumbnailPlace {
    const Entry *offset = nullptr;
    const Entry *length = nullptr;
    uint32_t start = 0;
    uint32_t size = 0;
};

// Both entries must be present and the range must be non-empty and inside the block. The result
// points into ifd1, which has to outlive it.
std::optional<ThumbnailPlace> thumbnailPlace(const Tiff &tiff, const Ifd &ifd1)
{
    ThumbnailPlace place;
    place.offset = ifd1.find(0x0201);
    place.length = ifd1.find(0x0202);
    if (!place.offset || !place.length)
        return std::nullopt;
    const auto start = numberOf(tiff, *place.offset), size = numberOf(tiff, *place.length);
    if (!start || !size || *size == 0 || qsizetype(*start) + qsizetype(*size) > tiff.size())
        return std::nullopt;
    place.start = *start;
    place.size = *size;
    return place;
}

} // namespace

// Follows the chain from the header to the first directory, on to the second, and to the thumbnail
// its entries name. Any missing or damaged link gives an empty array; the bytes returned are not
// checked to be an image.
QByteArray exifThumbnail(const QByteArray &file)
{
    const auto block = exifBlockOf(file);
    if (!block || !block->tiff.valid())
        return QByteArray();
    const auto first = block->tiff.u32(4);
    const Ifd ifd0 = first ? readIfd(block->tiff, *first) : Ifd();
    if (!ifd0.ok || ifd0.next == 0)
        return QByteArray();
    const Ifd ifd1 = readIfd(block->tiff, ifd0.next);
    const auto place = ifd1.ok ? thumbnailPlace(block->tiff, ifd1) : std::nullopt;
    if (!place)
        return QByteArray();
    return block->tiff.data().mid(place->start, place->size);
}

bool patchExif(QByteArray *file, const Changes &changes)
{
    auto block = exifBlockOf(*file);
    if (!block)
        return true;
    // All edits below go to this copy of the block, so returning false halfway leaves the file
    // untouched.
    Tiff &tiff = block->tiff;
    if (!tiff.valid())
        return false;
    const auto first = tiff.u32(4);
    const Ifd ifd0 = first ? readIfd(tiff, *first) : Ifd();
    if (!ifd0.ok)
        return false;
    bool broken = false;
    const std::optional<Ifd> exif = subIfd(tiff, ifd0, 0x8769, &broken);
    // The GPS and interoperability directories are not edited; they are read to confirm they are
    // intact and so that allBefore knows what space they take.
    const std::optional<Ifd> gps = subIfd(tiff, ifd0, 0x8825, &broken);
    const std::optional<Ifd> interop = exif ? subIfd(tiff, *exif, 0xA005, &broken) : std::nullopt;
    const std::optional<Ifd> ifd1 = ifd0.next ? std::optional<Ifd>(readIfd(tiff, ifd0.next)) : std::nullopt;
    // An unreadable directory stops the patch before the first edit.
    if (broken || (ifd1 && !ifd1->ok))
        return false;

    if (!setOrientation(tiff, ifd0))
        return false;
    if (!setNumbers(tiff, ifd0, {{0x0100, changes.width}, {0x0101, changes.height}}))
        return false;
    if (exif && !setNumbers(tiff, *exif, {{0xA002, changes.width}, {0xA003, changes.height}}))
        return false;
    if (ifd1 && !setOrientation(tiff, *ifd1))
        return false;

    // An empty thumbnail in changes leaves the stored one as it is.
    if (!changes.thumbnail.isEmpty()) {
        const auto place = ifd1 ? thumbnailPlace(tiff, *ifd1) : std::nullopt;
        if (!place)
            return false;
        // Only a thumbnail that comes after everything else can change size.
        std::vector<const Ifd *> ifds{&ifd0, &*ifd1};
        for (const auto *sub : {&exif, &gps, &interop})
            if (*sub)
                ifds.push_back(&**sub);
        if (!allBefore(ifds, place->start))
            return false;
        // A quarter turn exchanges the thumbnail's own width and height, if the directory records
        // them.
        if (changes.thumbnailTurned && !swapNumbers(tiff, *ifd1, 0x0100, 0x0101))
            return false;
        if (!setNumber(tiff, *place->length, uint32_t(changes.thumbnail.size())))
            return false;
        // The new thumbnail starts where the old one did, so the offset entry stays right and only
        // the length entry was rewritten. Whatever followed the old one is cut off, which is why
        // allBefore has to pass first.
        tiff.data().truncate(place->start);
        tiff.data().append(changes.thumbnail);
    }

    // The length field has 16 bits and counts itself and the Exif header, which leaves at most
    // 65527 bytes for the TIFF block.
    const qsizetype segmentLength = 2 + 6 + tiff.size();
    if (segmentLength > 0xFFFF)
        return false;
    QByteArray out = file->left(block->segment.dataAt + 6);
    out.append(tiff.data());
    out.append(file->mid(block->segment.end));
    // JPEG lengths are big-endian whatever the order inside the TIFF block. lengthAt lies before
    // the replaced part, so it is still right in out.
    out[block->segment.lengthAt] = char(segmentLength >> 8);
    out[block->segment.lengthAt + 1] = char(segmentLength & 0xFF);
    *file = std::move(out);
    return true;
}

// Rewrites numbers in the XMP text where the properties exist and adds none. The packet may grow
// or shrink, for instance when 999 becomes 1200, so the segment length is worked out anew.
bool patchXmp(QByteArray *file, int width, int height)
{
    const qsizetype headerSize = qsizetype(sizeof kXmpHeader);   // with its NUL
    const auto segment = findSegment(*file, kXmpHeader, headerSize);
    if (!segment)
        return true;
    QString packet = QString::fromUtf8(file->mid(segment->dataAt + headerSize, segment->end - segment->dataAt - headerSize));

    // A property as an attribute (name="value") or as an element.
    auto pattern = [](const QString &name) {
        const QString n = QRegularExpression::escape(name);
        // The digits land in group 2 for an attribute and in group 5 for an element. The text
        // around them is matched too but left alone, so tiff:Orientation="6" keeps its quotes.
        return QRegularExpression(QStringLiteral("(%1\\s*=\\s*[\"'])\\s*(\\d+)\\s*([\"'])|(<%1>)\\s*(\\d+)\\s*(</%1>)").arg(n));
    };
    auto valueOf = [&](const QString &name) -> std::optional<QString> {
        const QRegularExpressionMatch m = pattern(name).match(packet);
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(2).isEmpty() ? m.captured(5) : m.captured(2);
    };
    auto setValue = [&](const QString &name, const QString &value) {
        // Matches afresh on each call because an earlier replacement may have shifted the
        // positions. Only the first occurrence is changed.
        const QRegularExpressionMatch m = pattern(name).match(packet);
        if (!m.hasMatch())
            return;
        const int group = m.captured(2).isEmpty() ? 5 : 2;
        packet.replace(m.capturedStart(group), m.capturedLength(group), value);
    };

    if (valueOf(QStringLiteral("tiff:Orientation")))
        setValue(QStringLiteral("tiff:Orientation"), QStringLiteral("1"));
    for (const auto &[name, value] : {std::pair{QStringLiteral("exif:PixelXDimension"), width},
                                      std::pair{QStringLiteral("exif:PixelYDimension"), height},
                                      std::pair{QStringLiteral("tiff:ImageWidth"), width},
                                      std::pair{QStringLiteral("tiff:ImageLength"), height}})
        if (valueOf(name))
            setValue(name, QString::number(value));

    const QByteArray bytes = packet.toUtf8();
    const qsizetype segmentLength = 2 + headerSize + bytes.size();
    // A packet that has outgrown the 16-bit length is refused before the file is touched.
    if (segmentLength > 0xFFFF)
        return false;
    QByteArray out = file->left(segment->dataAt + headerSize);
    out.append(bytes);
    out.append(file->mid(segment->end));
    out[segment->lengthAt] = char(segmentLength >> 8);
    out[segment->lengthAt + 1] = char(segmentLength & 0xFF);
    *file = std::move(out);
    return true;
}

} // namespace imageio::exifpatch
