/*
 * Reads EXIF, IPTC and XMP through Exiv2 into a nested properties map and, on request, hands back
 * the raw blocks. The read functions first call initialize, then decode, then pass the result to
 * mapExif, mapIptc or mapXmp. Two tables drive the EXIF and IPTC mapping, while orientation and
 * resolution are also placed at the top level of the map. Values already in the map win over later
 * ones, so the order of calls sets the priority between sources. Exceptions from decoding and
 * mapping end as false or an empty result.
 */
#include "Metadata.h"

#include <QStringList>
#include <QVariantList>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>
#include <optional>

namespace imageio::metadata {

namespace {

// Recursive because readFromXmp holds it while decoding, and Exiv2 may call xmpLock on the same
// thread during that time; a plain mutex would deadlock there.
std::recursive_mutex g_xmpMutex;

// Exiv2 calls this in pairs, with true to enter and false to leave. The unused first argument is
// the null pointer handed over in initialize.
void xmpLock(void *, bool lock)
{
    if (lock)
        g_xmpMutex.lock();
    else
        g_xmpMutex.unlock();
}

// Selects the branch in convert, and so the type stored in the map. It states what the reader of
// the map gets, not how the file stores the value: a rational tag can be mapped as Int.
enum class Kind { String, Int, Double, IntList, DoubleList };

// One mapping from an Exiv2 key to a dictionary entry. A key may appear in several rows, as the
// lens model does for both {Exif} and {ExifAux}. Within one dictionary a name should appear once,
// because put keeps the first value it gets.
struct Field {
    const char *exiv2Key;
    const char *dictionary;
    // The output name can differ from Exiv2's own, for example SubSecTimeOriginal becomes
    // SubsecTimeOriginal.
    const char *name;
    Kind kind;
};

// Exiv2 keys and where they go in the properties map.
const Field kFields[] = {
    // {TIFF}
    {"Exif.Image.Make", key::TIFFDictionary, "Make", Kind::String},
    {"Exif.Image.Model", key::TIFFDictionary, "Model", Kind::String},
    {"Exif.Image.Software", key::TIFFDictionary, "Software", Kind::String},
    {"Exif.Image.DateTime", key::TIFFDictionary, "DateTime", Kind::String},
    {"Exif.Image.Artist", key::TIFFDictionary, "Artist", Kind::String},
    {"Exif.Image.Copyright", key::TIFFDictionary, "Copyright", Kind::String},
    {"Exif.Image.ImageDescription", key::TIFFDictionary, "ImageDescription", Kind::String},
    {"Exif.Image.HostComputer", key::TIFFDictionary, "HostComputer", Kind::String},
    {"Exif.Image.XResolution", key::TIFFDictionary, "XResolution", Kind::Double},
    {"Exif.Image.YResolution", key::TIFFDictionary, "YResolution", Kind::Double},
    {"Exif.Image.ResolutionUnit", key::TIFFDictionary, "ResolutionUnit", Kind::Int},
    {"Exif.Image.Compression", key::TIFFDictionary, "Compression", Kind::Int},
    {"Exif.Image.Orientation", key::TIFFDictionary, "Orientation", Kind::Int},
    {"Exif.Image.PhotometricInterpretation", key::TIFFDictionary, "PhotometricInterpretation", Kind::Int},
    // {Exif}
    {"Exif.Photo.DateTimeOriginal", key::ExifDictionary, "DateTimeOriginal", Kind::String},
    {"Exif.Photo.DateTimeDigitized", key::ExifDictionary, "DateTimeDigitized", Kind::String},
    {"Exif.Photo.SubSecTimeOriginal", key::ExifDictionary, "SubsecTimeOriginal", Kind::String},
    {"Exif.Photo.SubSecTimeDigitized", key::ExifDictionary, "SubsecTimeDigitized", Kind::String},
    {"Exif.Photo.ExposureTime", key::ExifDictionary, "ExposureTime", Kind::Double},
    {"Exif.Photo.FNumber", key::ExifDictionary, "FNumber", Kind::Double},
    {"Exif.Photo.ExposureProgram", key::ExifDictionary, "ExposureProgram", Kind::Int},
    {"Exif.Photo.ISOSpeedRatings", key::ExifDictionary, "ISOSpeedRatings", Kind::IntList},
    {"Exif.Photo.ShutterSpeedValue", key::ExifDictionary, "ShutterSpeedValue", Kind::Double},
    {"Exif.Photo.ApertureValue", key::ExifDictionary, "ApertureValue", Kind::Double},
    {"Exif.Photo.BrightnessValue", key::ExifDictionary, "BrightnessValue", Kind::Double},
    {"Exif.Photo.ExposureBiasValue", key::ExifDictionary, "ExposureBiasValue", Kind::Double},
    {"Exif.Photo.MaxApertureValue", key::ExifDictionary, "MaxApertureValue", Kind::Double},
    {"Exif.Photo.SubjectDistance", key::ExifDictionary, "SubjectDistance", Kind::Double},
    {"Exif.Photo.MeteringMode", key::ExifDictionary, "MeteringMode", Kind::Int},
    {"Exif.Photo.LightSource", key::ExifDictionary, "LightSource", Kind::Int},
    {"Exif.Photo.Flash", key::ExifDictionary, "Flash", Kind::Int},
    {"Exif.Photo.FocalLength", key::ExifDictionary, "FocalLength", Kind::Double},
    {"Exif.Photo.ColorSpace", key::ExifDictionary, "ColorSpace", Kind::Int},
    {"Exif.Photo.PixelXDimension", key::ExifDictionary, "PixelXDimension", Kind::Int},
    {"Exif.Photo.PixelYDimension", key::ExifDictionary, "PixelYDimension", Kind::Int},
    {"Exif.Photo.ExposureMode", key::ExifDictionary, "ExposureMode", Kind::Int},
    {"Exif.Photo.WhiteBalance", key::ExifDictionary, "WhiteBalance", Kind::Int},
    {"Exif.Photo.DigitalZoomRatio", key::ExifDictionary, "DigitalZoomRatio", Kind::Double},
    {"Exif.Photo.FocalLengthIn35mmFilm", key::ExifDictionary, "FocalLenIn35mmFilm", Kind::Int},
    {"Exif.Photo.SceneCaptureType", key::ExifDictionary, "SceneCaptureType", Kind::Int},
    {"Exif.Photo.GainControl", key::ExifDictionary, "GainControl", Kind::Int},
    {"Exif.Photo.Contrast", key::ExifDictionary, "Contrast", Kind::Int},
    {"Exif.Photo.Saturation", key::ExifDictionary, "Saturation", Kind::Int},
    {"Exif.Photo.Sharpness", key::ExifDictionary, "Sharpness", Kind::Int},
    {"Exif.Photo.SubjectDistanceRange", key::ExifDictionary, "SubjectDistRange", Kind::Int},
    {"Exif.Photo.SensingMethod", key::ExifDictionary, "SensingMethod", Kind::Int},
    {"Exif.Photo.CameraOwnerName", key::ExifDictionary, "CameraOwnerName", Kind::String},
    {"Exif.Photo.BodySerialNumber", key::ExifDictionary, "BodySerialNumber", Kind::String},
    {"Exif.Photo.LensSpecification", key::ExifDictionary, "LensSpecification", Kind::DoubleList},
    {"Exif.Photo.LensMake", key::ExifDictionary, "LensMake", Kind::String},
    {"Exif.Photo.LensModel", key::ExifDictionary, "LensModel", Kind::String},
    {"Exif.Photo.LensSerialNumber", key::ExifDictionary, "LensSerialNumber", Kind::String},
    // {ExifAux}
    {"Exif.Photo.LensModel", key::ExifAuxDictionary, "LensModel", Kind::String},
    {"Exif.Photo.LensSpecification", key::ExifAuxDictionary, "LensInfo", Kind::DoubleList},
    {"Exif.Photo.LensSerialNumber", key::ExifAuxDictionary, "LensSerialNumber", Kind::String},
    {"Exif.Photo.BodySerialNumber", key::ExifAuxDictionary, "SerialNumber", Kind::String},
};

// mapIptc reads these rows as text and does not look at kind. Keywords is recognised there by its
// output name, so renaming that row would turn the list into a single string.
const Field kIptcFields[] = {
    {"Iptc.Application2.ObjectName", key::IPTCDictionary, "ObjectName", Kind::String},
    {"Iptc.Application2.Keywords", key::IPTCDictionary, "Keywords", Kind::String},
    {"Iptc.Application2.Caption", key::IPTCDictionary, "Caption/Abstract", Kind::String},
    {"Iptc.Application2.Byline", key::IPTCDictionary, "Byline", Kind::String},
    {"Iptc.Application2.BylineTitle", key::IPTCDictionary, "BylineTitle", Kind::String},
    {"Iptc.Application2.Credit", key::IPTCDictionary, "Credit", Kind::String},
    {"Iptc.Application2.Source", key::IPTCDictionary, "Source", Kind::String},
    {"Iptc.Application2.Copyright", key::IPTCDictionary, "CopyrightNotice", Kind::String},
    {"Iptc.Application2.Headline", key::IPTCDictionary, "Headline", Kind::String},
    {"Iptc.Application2.City", key::IPTCDictionary, "City", Kind::String},
    {"Iptc.Application2.ProvinceState", key::IPTCDictionary, "Province/State", Kind::String},
    {"Iptc.Application2.CountryName", key::IPTCDictionary, "Country/PrimaryLocationName", Kind::String},
    {"Iptc.Application2.DateCreated", key::IPTCDictionary, "DateCreated", Kind::String},
    {"Iptc.Application2.TimeCreated", key::IPTCDictionary, "TimeCreated", Kind::String},
    {"Iptc.Application2.Writer", key::IPTCDictionary, "Writer/Editor", Kind::String},
    {"Iptc.Application2.SpecialInstructions", key::IPTCDictionary, "SpecialInstructions", Kind::String},
    {"Iptc.Application2.ImageOrientation", key::IPTCDictionary, "ImageOrientation", Kind::String},
};

// Trailing NULs and spaces are padding and go first, then the text is cut at the first NUL left
// inside. "AB", NUL, "CD" gives "AB". Leading spaces are kept, but text of nothing but white space
// becomes a null QString, which callers take as no value.
QString textOf(const Exiv2::Value &value)
{
    std::string s = value.toString();
    while (!s.empty() && (s.back() == '\0' || s.back() == ' '))
        s.pop_back();
    const size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().isEmpty()
               ? QString()
               : QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool isRational(const Exiv2::Value &value)
{
    return value.typeId() == Exiv2::unsignedRational || value.typeId() == Exiv2::signedRational;
}

// One number of a value; none for a zero denominator or a non-finite result.
std::optional<double> doubleAt(const Exiv2::Value &value, long n)
{
    if (n >= value.count())
        return std::nullopt;
    double d = 0;
    if (isRational(value)) {
        const Exiv2::Rational r = value.toRational(n);
        if (r.second == 0)
            return std::nullopt;
        // toRational returns signed numbers, so a large unsigned part arrives negative. The cast
        // restores it: a stored 4294967295 comes back as -1 and is 4294967295 again after
        // uint32_t.
        if (value.typeId() == Exiv2::unsignedRational)
            d = double(uint32_t(r.first)) / double(uint32_t(r.second));
        else
            d = double(r.first) / double(r.second);
    } else {
        d = double(value.toFloat(n));
    }
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

// Rationals go through doubleAt and lose their fraction, so 5/2 gives 2 and a zero denominator
// gives none.
std::optional<long> intAt(const Exiv2::Value &value, long n)
{
    if (n >= value.count())
        return std::nullopt;
    if (isRational(value)) {
        const std::optional<double> d = doubleAt(value, n);
        if (!d)
            return std::nullopt;
        return long(*d);
    }
    // Text is refused, so a tag written with the wrong type is left out instead of being parsed as
    // a number.
    if (value.typeId() == Exiv2::asciiString || value.typeId() == Exiv2::string)
        return std::nullopt;
    return value.toLong(n);
}

// An invalid QVariant means there is nothing usable; mapExif then adds no entry, so the map does
// not carry empty strings or empty lists.
QVariant convert(const Exiv2::Value &value, Kind kind)
{
    if (value.count() <= 0)
        return {};
    switch (kind) {
    case Kind::String: {
        const QString s = textOf(value);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case Kind::Int: {
        const std::optional<long> v = intAt(value, 0);
        return v ? QVariant(qlonglong(*v)) : QVariant();
    }
    case Kind::Double: {
        const std::optional<double> v = doubleAt(value, 0);
        return v ? QVariant(*v) : QVariant();
    }
    case Kind::IntList: {
        QVariantList list;
        // Elements that cannot be read are skipped here, whereas DoubleList gives up the whole
        // value, since the place of a number in a lens specification carries its meaning. The
        // limit of 64 bounds the list a damaged count could produce; a longer value is cut, not
        // rejected.
        for (long i = 0; i < value.count() && i < 64; ++i)
            if (const std::optional<long> v = intAt(value, i))
                list.append(qlonglong(*v));
        return list.isEmpty() ? QVariant() : QVariant(list);
    }
    case Kind::DoubleList: {
        QVariantList list;
        for (long i = 0; i < value.count() && i < 64; ++i) {
            const std::optional<double> v = doubleAt(value, i);
            if (!v)
                return {};   // a list with a hole is no list
            list.append(*v);
        }
        return list.isEmpty() ? QVariant() : QVariant(list);
    }
    }
    return {};
}

void put(QVariantMap *properties, const char *dictionary, const char *name, const QVariant &value)
{
    // toMap returns a copy, so the changed dictionary has to be inserted again at the end or the
    // new entry would be lost.
    QVariantMap dict = properties->value(QString::fromLatin1(dictionary)).toMap();
    // The first value stays. Several reads can therefore fill the same map without a later one
    // replacing an earlier one.
    if (dict.contains(QString::fromLatin1(name)))
        return;
    dict.insert(QString::fromLatin1(name), value);
    properties->insert(QString::fromLatin1(dictionary), dict);
}

void mapExif(const Exiv2::ExifData &exif, QVariantMap *properties)
{
    for (const Field &field : kFields) {
        const auto it = exif.findKey(Exiv2::ExifKey(field.exiv2Key));
        if (it == exif.end())
            continue;
        const QVariant v = convert(it->value(), field.kind);
        if (v.isValid())
            put(properties, field.dictionary, field.name, v);
    }
    // Besides the {TIFF} entry, the orientation goes to the top level, but only in the range 1 to
    // 8. A stored 0 shows up in {TIFF} as found and adds no top-level entry.
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && !properties->contains(QLatin1String(key::Orientation))) {
        const std::optional<long> o = intAt(orientation->value(), 0);
        if (o && *o >= 1 && *o <= 8)
            properties->insert(QLatin1String(key::Orientation), int(*o));
    }
    // Resolution: TIFF unit 2 is inches (also when absent), 3 centimetres.
    const auto xr = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    const auto yr = exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    long u = 2;
    // A unit that is present but not readable as a number also counts as inches.
    if (unit != exif.end())
        u = intAt(unit->value(), 0).value_or(2);
    // Other units, such as 1 for no absolute unit, give no DPI. Per centimetre is multiplied by
    // 2.54, so 100 becomes 254 dots per inch.
    if (u == 2 || u == 3) {
        const double factor = u == 3 ? 2.54 : 1.0;
        // Width and height are handled separately: one may come from the caller's map or be
        // missing while the other is taken from the file.
        if (xr != exif.end() && !properties->contains(QLatin1String(key::DPIWidth)))
            if (const std::optional<double> x = doubleAt(xr->value(), 0); x && *x > 0)
                properties->insert(QLatin1String(key::DPIWidth), *x * factor);
        if (yr != exif.end() && !properties->contains(QLatin1String(key::DPIHeight)))
            if (const std::optional<double> y = doubleAt(yr->value(), 0); y && *y > 0)
                properties->insert(QLatin1String(key::DPIHeight), *y * factor);
    }
}

void mapIptc(const Exiv2::IptcData &iptc, QVariantMap *properties)
{
    for (const Field &field : kIptcFields) {
        QStringList values;
        // A data set may occur several times, so the whole block is scanned for each field and the
        // values keep the order of the file. One keyword still gives a list of one.
        for (const Exiv2::Iptcdatum &datum : iptc) {
            if (datum.key() != field.exiv2Key)
                continue;
            const QString s = textOf(datum.value());
            if (!s.isEmpty())
                values.append(s);
        }
        if (values.isEmpty())
            continue;
        // Repeatable keywords are a list; the other fields take their first value.
        if (QLatin1String(field.name) == QLatin1String("Keywords"))
            put(properties, field.dictionary, field.name, values);
        else
            put(properties, field.dictionary, field.name, values.first());
    }
}

// Orientation is the one thing taken from XMP, and only as a fallback when the map has none yet.
void mapXmp(const Exiv2::XmpData &xmp, QVariantMap *properties)
{
    if (properties->contains(QLatin1String(key::Orientation)))
        return;
    const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (it == xmp.end())
        return;
    const long o = it->value().toLong(0);
    // ok() reports on the latest conversion, so it must come after toLong. Text that is not a
    // number is turned away here.
    if (it->value().ok() && o >= 1 && o <= 8)
        properties->insert(QLatin1String(key::Orientation), int(o));
}

// Makes a deep copy, because the DataBuf frees its memory when it goes out of scope; in
// exifThumbnail it is a temporary.
QByteArray toByteArray(const Exiv2::DataBuf &buf)
{
    if (!buf.pData_ || buf.size_ <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(buf.pData_), qsizetype(buf.size_));
}

} // namespace

// Has to run before Exiv2 is used, as starting its XMP toolkit is not thread-safe. Repeated and
// concurrent calls are fine: call_once lets one thread do the work while the others wait.
void initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Exiv2 prints warnings to the standard error stream by default, which damaged files would
        // fill.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        // An exception leaving the lambda would reach the caller, and call_once would try again at
        // the next call. Swallowed here, the attempt counts as done.
        try {
            Exiv2::XmpParser::initialize(xmpLock, nullptr);
        } catch (...) {
        }
    });
}

// Exiv2's EXIF decoder wants the block to start at the TIFF header, while a JPEG segment puts six
// bytes before it: "Exif", a NUL and a padding byte of 0 or 0xff. Data without that prefix comes
// back unchanged.
QByteArray stripExifHeader(const QByteArray &exif)
{
    // The size test comes first so that index 5 exists. The cast is needed because char may be
    // signed, in which case the byte 0xff would compare as -1.
    if (exif.size() >= 6 && exif.startsWith("Exif") && exif[4] == '\0' && (exif[5] == '\0' || uint8_t(exif[5]) == 0xff))
        return exif.mid(6);
    return exif;
}

bool readFromExif(const QByteArray &exif, QVariantMap *properties, RawMetadata *raw)
{
    initialize();
    const QByteArray block = stripExifHeader(exif);
    // A TIFF header alone takes 8 bytes, so a shorter block cannot hold any entry.
    if (block.size() < 8)
        return false;
    try {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            data, reinterpret_cast<const Exiv2::byte *>(block.constData()), uint32_t(block.size()));
        if (order == Exiv2::invalidByteOrder)
            return false;
        if (properties)
            mapExif(data, properties);
        // The raw block is kept without the "Exif" prefix and only after decoding has worked.
        // Either output pointer may be null; with both null the call just tests whether the block
        // can be decoded.
        if (raw)
            raw->exif = block;
        return true;
    } catch (...) {
        return false;
    }
}

bool readFromXmp(const QByteArray &xmp, QVariantMap *properties)
{
    initialize();
    // Without a map there is nothing to deliver, so a null properties gives false here, unlike in
    // readFromExif.
    if (xmp.isEmpty() || !properties)
        return false;
    try {
        Exiv2::XmpData data;
        // Held until the function returns, so XMP decoding through this function runs on one
        // thread at a time.
        std::lock_guard<std::recursive_mutex> lock(g_xmpMutex);
        if (Exiv2::XmpParser::decode(data, std::string(xmp.constData(), size_t(xmp.size()))) != 0)
            return false;
        mapXmp(data, properties);
        return true;
    } catch (...) {
        return false;
    }
}

bool readFromFile(const QByteArray &file, QVariantMap *properties, RawMetadata *raw)
{
    initialize();
    if (file.isEmpty())
        return false;
    try {
        // The image reads straight from the caller's bytes, which therefore have to outlive it;
        // they do, as it is local to this block.
        auto image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(file.constData()), long(file.size()));
        if (!image.get())
            return false;
        image->readMetadata();
        // These are references into image and must not be used after it is gone.
        Exiv2::ExifData &exif = image->exifData();
        Exiv2::IptcData &iptc = image->iptcData();
        Exiv2::XmpData &xmp = image->xmpData();
        if (properties) {
            // EXIF goes before XMP so that its orientation wins when both have one.
            mapExif(exif, properties);
            mapIptc(iptc, properties);
            mapXmp(xmp, properties);
        }
        if (raw) {
            if (!exif.empty()) {
                Exiv2::Blob blob;
                // The block is built again from the parsed entries, so its bytes can differ from
                // those in the file. Big-endian is kept, and any other answer, including an
                // unknown order, is written as little-endian.
                Exiv2::ExifParser::encode(blob, image->byteOrder() == Exiv2::bigEndian ? Exiv2::bigEndian
                                                                                        : Exiv2::littleEndian,
                                          exif);
                if (!blob.empty())
                    raw->exif = QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
            }
            if (!iptc.empty())
                raw->iptc = toByteArray(Exiv2::IptcParser::encode(iptc));
            // The packet is passed on as text, not encoded from the parsed properties. As with the
            // other two, raw keeps its former value when the file has no such block.
            if (!image->xmpPacket().empty())
                raw->xmp = QByteArray::fromStdString(image->xmpPacket());
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Takes the block with or without its "Exif" prefix. An empty result covers a block that cannot be
// decoded, one with no thumbnail and one whose thumbnail is not a JPEG, so callers cannot tell
// these apart.
QByteArray exifThumbnail(const QByteArray &exif)
{
    initialize();
    const QByteArray block = stripExifHeader(exif);
    if (block.size() < 8)
        return {};
    try {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            data, reinterpret_cast<const Exiv2::byte *>(block.constData()), uint32_t(block.size()));
        if (order == Exiv2::invalidByteOrder)
            return {};
        Exiv2::ExifThumbC thumb(data);
        if (std::string(thumb.mimeType()) != "image/jpeg")
            return {};
        return toByteArray(thumb.copy());
    } catch (...) {
        return {};
    }
}

} // namespace imageio::metadata
