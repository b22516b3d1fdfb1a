/*
 * Turns an image's raw property map into short display texts. A field method looks its value up in
 * the {Exif}, {ExifAux} or {TIFF} sub-map; numeric fields go through numberOf and are then cut to
 * a few decimals, or matched as a code to a key that tr resolves to text. The two static methods
 * at the end format a byte count and a date without the map, and stringFromTakenTime relies on the
 * date one. Nothing here changes the map, so the calls need no order.
 */
#include "ZBExifInfoFormat.h"

#include "platform/Resources.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

QString tr(const char *key) { return Resources::string(QString::fromLatin1(key)); }

// Gate for the numeric fields: a list stands for its first element, text counts if it parses as a
// number, and infinity and NaN are refused so that they reach neither the floor calls nor the
// integer casts of the callers.
std::optional<double> numberOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        if (list.isEmpty())
            return std::nullopt;
        return numberOf(list.first());
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Moves two cursors inward past spaces and tabs; other white space stays. Blank text makes them
// meet, which gives an empty string.
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

// The value cut to two decimals in single precision, and how many decimals it shows.
std::pair<double, int> cutToHundredths(double value)
{
    const float v = float(value);
    const float bf = std::floor(v * 100.0f) / 100.0f;
    const double b = bf;
    int decimals = 2;
    if (b == std::floor(b))
        decimals = 0;
    else if (std::floor(b * 10.0) / 10.0 == b)
        decimals = 1;
    return {b, decimals};
}

// The value cut toward minus infinity to one decimal in single precision, with a unit.
QString tenthsWithUnit(double value, const QString &unit)
{
    const float v = float(value);
    // The product stays in float on purpose of the result: 0.7f times 10 rounds to 7, while
    // widening first would give 6.9999999 and floor to 6. Negative values move away from zero, so
    // -0.33 shows as -0.4.
    const double b = std::floor(v * 10.0f) / 10.0f;
    const bool whole = b == std::floor(b);
    return QString::number(b, 'f', whole ? 0 : 1) + unit;
}

// Codes count from 1, so code 1 picks keys[0]. Code 0, negative codes and codes above count take
// the fallback; count must not exceed the length of the array.
QString keyFor(qint64 code, const char *const *keys, int count, const char *fallback)
{
    return tr(code >= 1 && code <= count ? keys[code - 1] : fallback);
}

} // namespace

// A missing group converts to an empty map, so a lookup in it yields an invalid variant and the
// field ends as none without a check of its own.
QVariantMap ZBExifInfoFormat::exifProperties() const { return m_imageProperties.value(QStringLiteral("{Exif}")).toMap(); }
QVariantMap ZBExifInfoFormat::auxExifProperties() const { return m_imageProperties.value(QStringLiteral("{ExifAux}")).toMap(); }
QVariantMap ZBExifInfoFormat::tiffProperties() const { return m_imageProperties.value(QStringLiteral("{TIFF}")).toMap(); }

std::optional<double> ZBExifInfoFormat::exifNumber(const char *key) const
{
    return numberOf(exifProperties().value(QString::fromLatin1(key)));
}

std::optional<QString> ZBExifInfoFormat::stringFromTakenTime() const
{
    const QString text = exifProperties().value(QStringLiteral("DateTimeOriginal")).toString();
    if (text.isEmpty())
        return std::nullopt;
    // The pattern covers exactly 19 characters, so left(19) drops anything after the seconds, such
    // as a fraction. A zeroed date like "0000:00:00 00:00:00" does not parse and gives none.
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!dt.isValid())
        return std::nullopt;
    // Keeps the clock reading and labels it with the system zone, so the conversion to local time
    // in stringFromDate leaves the recorded day as it is.
    dt.setTimeZone(QTimeZone::systemTimeZone());
    return stringFromDate(dt, true);
}

std::optional<QString> ZBExifInfoFormat::maker() const
{
    const QVariant v = tiffProperties().value(QStringLiteral("Make"));
    // Tests for presence, not content: a tag holding just blanks comes back as an empty string
    // rather than none.
    if (!v.isValid())
        return std::nullopt;
    return trimmed(v.toString());
}

std::optional<QString> ZBExifInfoFormat::model() const
{
    const QVariant v = tiffProperties().value(QStringLiteral("Model"));
    if (!v.isValid())
        return std::nullopt;
    return trimmed(v.toString());
}

std::optional<QString> ZBExifInfoFormat::stringFromFNumber() const
{
    const auto v = exifNumber("FNumber");
    if (!v || *v <= 0)
        return std::nullopt;   // "F/0" would say nothing true
    const auto [b, decimals] = cutToHundredths(*v);
    // The decimal mark follows the user's locale, so 2.5 reads "F/2.5" or "F/2,5".
    return QStringLiteral("F/") + QLocale().toString(b, 'f', decimals);
}

std::optional<QString> ZBExifInfoFormat::stringFromExposureTime() const
{
    const auto value = exifNumber("ExposureTime");
    if (!value || *value <= 0)
        return std::nullopt;   // "1/infs" would say nothing true
    const float v = float(*value);
    const double d = v;
    const QString unit = tr("s");
    if (v > 60.0f)
        return QString::number(d, 'f', 0) + unit;
    if (d >= 0.28) {
        const double t = std::floor(d * 10.0) / 10.0;
        return QString::number(t, 'f', t == std::floor(t) ? 0 : 1) + unit;
    }
    return QStringLiteral("1/") + QString::number(1.0 / d, 'f', 0) + unit;
}

std::optional<QString> ZBExifInfoFormat::stringFromISOWithISOPrefix(bool withPrefix) const
{
    const QVariant v = exifProperties().value(QStringLiteral("ISOSpeedRatings"));
    // The ratings may be a list; numberOf then takes the first, so [100, 200] shows 100.
    const auto n = numberOf(v);
    if (!n)
        return std::nullopt;
    const QString number = QString::number(qint64(*n));
    return withPrefix ? tr("ISO") + number : number;
}

std::optional<QString> ZBExifInfoFormat::stringFromExposureBias() const
{
    const auto v = exifNumber("ExposureBiasValue");
    if (!v)
        return std::nullopt;
    // Zero and negative values are valid here, unlike the f-number and the exposure time; a
    // positive value gets no plus sign.
    return tenthsWithUnit(*v, tr("EV"));
}

std::optional<QString> ZBExifInfoFormat::stringFromFlash() const
{
    const auto v = exifNumber("Flash");
    if (!v)
        return std::nullopt;
    // Bit 0 says whether the flash fired and the higher bits carry other details, so 9 means on
    // and 16 means off.
    return tr((qint64(*v) & 1) ? "IDS_PROPERTIES_ON" : "IDS_PROPERTIES_OFF");
}

std::optional<QString> ZBExifInfoFormat::stringFromFocalLength() const
{
    const auto v = exifNumber("FocalLength");
    if (!v)
        return std::nullopt;
    return tenthsWithUnit(*v, tr("IDS_PROPERTIES_MM"));
}

std::optional<QString> ZBExifInfoFormat::stringFromMeteringMode() const
{
    // The order is the code order: 1 picks the first key and 5 the pattern key. Codes 0 and 255
    // fall outside and take the fallback.
    static const char *const keys[] = {"IDS_PROPERTIES_AVERAGE", "IDS_PROPERTIES_CENTER", "IDS_PROPERTIES_SPOT",
                                       "IDS_PROPERTIES_MULTISPOT", "IDS_PROPERTIES_PATTERN", "IDS_PROPERTIES_PARTIAL",
                                       "IDS_PROPERTIES_OTHER", "IDS_PROPERTIES_OTHER"};
    const auto v = exifNumber("MeteringMode");
    if (!v)
        return std::nullopt;
    return keyFor(qint64(*v), keys, 8, "IDS_PROPERTIES_OTHER");
}

std::optional<QString> ZBExifInfoFormat::stringFromExposureProgram() const
{
    static const char *const keys[] = {"IDS_PROPERTIES_MANUAL", "IDS_PROPERTIES_NORMAL", "IDS_PROPERTIES_APERTUARE",
                                       "IDS_PROPERTIES_SHUTTER", "IDS_PROPERTIES_MINI", "IDS_PROPERTIES_ACTION",
                                       "IDS_PROPERTIES_PORTRAIT", "IDS_PROPERTIES_LANDSCAPE"};
    const auto v = exifNumber("ExposureProgram");
    if (!v)
        return std::nullopt;
    // An undefined program (0) or one above 8 reads the same as code 2, normal.
    return keyFor(qint64(*v), keys, 8, "IDS_PROPERTIES_NORMAL");
}

std::optional<QString> ZBExifInfoFormat::stringFromWhiteBalance() const
{
    const auto v = exifNumber("WhiteBalance");
    if (!v)
        return std::nullopt;
    return tr(qint64(*v) == 0 ? "IDS_PROPERTIES_AUTO" : "IDS_PROPERTIES_MANUAL");
}

std::optional<QString> ZBExifInfoFormat::stringFromBrightness() const
{
    const auto v = exifNumber("BrightnessValue");
    if (!v)
        return std::nullopt;
    const auto [b, decimals] = cutToHundredths(*v);
    // QString::number writes a point whatever the locale, unlike the f-number text.
    return QString::number(b, 'f', decimals);
}

std::optional<QString> ZBExifInfoFormat::stringFromContrast() const
{
    const auto v = exifNumber("Contrast");
    if (!v)
        return std::nullopt;
    const qint64 c = qint64(*v);
    // Values other than 1 and 2, including 0, read as normal.
    return tr(c == 1 ? "IDS_PROPERTIES_SOFT" : c == 2 ? "IDS_PROPERTIES_HARD" : "IDS_PROPERTIES_NORMAL");
}

std::optional<QString> ZBExifInfoFormat::stringFromSaturation() const
{
    const auto v = exifNumber("Saturation");
    if (!v)
        return std::nullopt;
    const qint64 c = qint64(*v);
    return tr(c == 1 ? "IDS_PROPERTIES_LOWSATURATION" : c == 2 ? "IDS_PROPERTIES_HIGHSTATURATION"
                                                               : "IDS_PROPERTIES_NORMAL");
}

std::optional<QString> ZBExifInfoFormat::lensModel() const
{
    const QVariant v = auxExifProperties().value(QStringLiteral("LensModel"));
    if (!v.isValid())
        return std::nullopt;
    // Returned as stored, without the trimming that maker and model get.
    return v.toString();
}

// Units step by 1000, not 1024, and larger ones show more decimals: 1500 gives 2 in KB, 2340000
// gives 2.3 in MB and 1500000000 gives 1.5 in GB. GB is the last step.
QString ZBExifInfoFormat::stringFromFileSize(quint64 n)
{
    const QLocale locale;
    const QString space = QStringLiteral(" ");
    if (n <= 999)
        return locale.toString(qulonglong(n)) + space + tr("IDS_UNIT_B");
    const double k = double(n) / 1000.0;
    if (k < 1000.0)
        return locale.toString(qlonglong(std::round(k))) + space + tr("IDS_UNIT_KB");
    const double m = k / 1000.0;
    if (m < 1000.0) {
        const double r = std::round(m * 10.0) / 10.0;
        return locale.toString(r, 'f', r == std::floor(r) ? 0 : 1) + space + tr("IDS_UNIT_MB");
    }
    const double g = std::round(m / 1000.0 * 100.0) / 100.0;
    int decimals = 2;
    // Drops trailing zeros. llround is needed because a product such as 1.1 * 100 is not exactly
    // 110 in binary.
    if (g == std::floor(g))
        decimals = 0;
    else if (std::llround(g * 100.0) % 10 == 0)
        decimals = 1;
    return locale.toString(g, 'f', decimals) + space + tr("IDS_UNIT_GB");
}

QString ZBExifInfoFormat::stringFromDate(const QDateTime &date, bool localDateFlag)
{
    if (!date.isValid())
        return {};
    // The zone is applied before the date is taken, because it can change the day: 23:30 UTC is
    // already the next day at UTC+2.
    const QDateTime shown = localDateFlag ? date.toLocalTime() : date.toTimeZone(QTimeZone::utc());
    // The locale's long date without the weekday and with the short month name:
    // the medium style ("May 4, 2019", "4. Mai 2019").
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    // Needs four d's, so the day number survives: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy",
    // then "MMM d, yyyy". The later trim removes the blank left where the weekday stood last.
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    format = format.trimmed();
    return locale.toString(shown.date(), format);
}
