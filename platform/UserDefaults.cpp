/*
 * Keeps application settings as a map of variants in memory and stores them as one JSON file.
 * Loading turns each JSON value into a variant; a setter passes its value through the same JSON
 * conversion before storing it, so the typed getters meet just the types that a reload would give.
 * Changes stay in memory and mark the domain dirty until synchronize writes a snapshot; the
 * standard domain also does that when the application quits. One mutex guards the map, the path
 * and the dirty state, and load and markDirty expect the caller to hold it.
 */
#include "UserDefaults.h"

#include "platform/imageio/FileSystemName.h"
#include "platform/imageio/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <limits>
#include <memory>

namespace {

// JSON has no byte arrays or dates: they are written as one-key objects with
// these tags and read back as the original types.
const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");

// Recurses through maps, hashes and lists. A hash becomes the same kind of object as a map, so
// fromJson later returns it as a map, and a string list returns as a plain list.
QJsonValue toJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantHash m = v.toHash();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(toJson(e));
        return a;
    }
    case QMetaType::QByteArray:
        return QJsonObject{{kDataTag, QString::fromLatin1(v.toByteArray().toBase64())}};
    // The instant is kept to the millisecond, but the time zone is not: 14:00 at UTC+2 is written
    // as 12:00Z and read back as a UTC time.
    case QMetaType::QDateTime:
        return QJsonObject{{kDateTag, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no form for infinity or NaN, so these become 0.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(0.0);
    }
    default:
        return QJsonValue::fromVariant(v);
    }
}

QVariant fromJson(const QJsonValue &j)
{
    switch (j.type()) {
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        // Only a one-key object whose value is a string counts as a tag; a map with "$data" and a
        // second key stays a map.
        if (o.size() == 1 && o.contains(kDataTag) && o.value(kDataTag).isString())
            return QByteArray::fromBase64(o.value(kDataTag).toString().toLatin1());
        if (o.size() == 1 && o.contains(kDateTag) && o.value(kDateTag).isString())
            return QDateTime::fromString(o.value(kDateTag).toString(), Qt::ISODateWithMs);
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), fromJson(it.value()));
        return m;
    }
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue &e : j.toArray())
            l.append(fromJson(e));
        return l;
    }
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // JSON does not tell 3 from 3.0, so whole numbers come back as qint64 and 3.0 turns into
        // 3. The bound is 2^53, below which a double holds each integer exactly; whole numbers
        // from there up stay doubles.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    default:
        return j.toVariant();
    }
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    // Booleans count as numbers here, so integerForKey reads true as 1; stringForKey has to
    // exclude them itself.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The number a value stands for: numbers and booleans, and strings that hold a number.
bool numberOf(const QVariant &v, double *out)
{
    if (isNumber(v)) {
        *out = v.toDouble();
        // The output may hold infinity or NaN when this returns false, so callers must go by the
        // result and not by the output.
        return std::isfinite(*out);
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) {
            *out = d;
            return true;
        }
    }
    return false;
}

UserDefaults *g_standard = nullptr;
QString g_standardPath;

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    static std::unique_ptr<UserDefaults> instance;
    if (!instance) {
        instance = std::make_unique<UserDefaults>(g_standardPath.isEmpty() ? defaultFilePath() : g_standardPath);
        g_standard = instance.get();
        // The quit hook needs an application object at first use; without one nothing is
        // connected, and saving is left to explicit synchronize calls.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
                if (g_standard && g_standard->isDirty())
                    g_standard->synchronize();
            });
        }
    }
    return *instance;
}

void UserDefaults::setStandardFilePath(const QString &path)
{
    g_standardPath = path;
    if (g_standard) {
        // The standard domain stays the same object (callers keep pointers to it):
        // it is re-pointed at the file and read again.
        std::lock_guard lk(g_standard->m_mutex);
        g_standard->m_path = path.isEmpty() ? defaultFilePath() : path;
        // Reloading discards changes that were not written to the former file.
        g_standard->load();
    }
}

QString UserDefaults::defaultFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, since it would make the file depend
    // on the working directory. With /tmp/c the result is /tmp/c/vitrine/vitrine.json.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vitrine/vitrine.json");
}

UserDefaults::UserDefaults(const QString &filePath) : m_path(filePath)
{
    std::lock_guard lk(m_mutex);
    load();
}

// The caller must hold m_mutex, which is not recursive, so nothing in here may call the locking
// getters or setters. The map is emptied first, so each early return leaves an empty, unmodified
// domain.
void UserDefaults::load()
{
    m_values.clear();
    m_dirty = false;
    const QFileInfo info(m_path);
    // A dangling link does not count as existing; the second test lets it go on to the open, whose
    // failure is then logged.
    if (!info.exists() && !info.isSymLink())
        return;
    // A FIFO or device in the file's place is never waited on: the program
    // starts with the defaults (and its next write puts a file there).
    const int fd = imageio::openRegularFile(imageio::fileSystemName(m_path));
    if (fd < 0) {
        const QString reason = errno == EINVAL ? QStringLiteral("not a regular file")
                                               : QString::fromLocal8Bit(std::strerror(errno));
        qWarning().noquote() << QStringLiteral("user defaults: cannot read %1: %2").arg(m_path, reason);
        return;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        qWarning() << "user defaults: cannot read" << m_path << f.errorString();
        return;
    }
    // Read at most one byte past the cap: a larger file is no settings file of ours.
    const QByteArray data = f.read(kMaxFileBytes + 1);
    f.close();
    if (data.size() <= kMaxFileBytes) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
        if (err.error == QJsonParseError::NoError && doc.isObject()) {
            m_values = fromJson(doc.object()).toMap();
            return;
        }
    }
    // Malformed, truncated or oversized: keep it for inspection beside any
    // earlier copy ("NAME.bad", then "NAME.bad.1", ...) and start empty, so
    // the next write does not build on half a file.
    for (int n = 0; n < 1000; ++n) {
        const QString bad = m_path + QStringLiteral(".bad") + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
        if (QFileInfo::exists(bad) || QFileInfo(bad).isSymLink())
            continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(m_path, bad)) {
            qWarning() << "user defaults: unreadable file" << m_path << "moved to" << bad;
            return;
        }
    }
    qWarning() << "user defaults: cannot move" << m_path << "aside";
}

// The caller must hold m_mutex. The generation only grows, so synchronize can tell that a change
// was made during its write even though m_dirty was already true.
void UserDefaults::markDirty()
{
    m_dirty = true;
    ++m_generation;
}

bool UserDefaults::isDirty() const
{
    std::lock_guard lk(m_mutex);
    return m_dirty;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard lk(m_mutex);
    return m_values.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    std::lock_guard lk(m_mutex);
    if (!value.isValid() || value.isNull()) {
        if (m_values.remove(key))
            markDirty();
        return;
    }
    // Store what a reader after a restart will see, so the domain reads the same before and after.
    const QVariant stored = fromJson(toJson(value));
    // Nothing is changed on this path: a value already under the key stays.
    if (!stored.isValid()) {
        qWarning() << "user defaults: a value of type" << value.typeName() << "cannot be stored under" << key;
        return;
    }
    m_values.insert(key, stored);
    markDirty();
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    setObject(QVariant(), key);
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    double d = 0;
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    if (!numberOf(v, &d))
        return 0;
    // Casting a double outside the qint64 range is undefined, so values near the limits (about
    // 9.22e18) are clamped first. Below that the cast drops the fraction: 2.9 gives 2 and -2.9
    // gives -2.
    if (d >= 9.2e18 || d <= -9.2e18)
        return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return qint64(d);
}

double UserDefaults::doubleForKey(const QString &key) const
{
    double d = 0;
    return numberOf(objectForKey(key), &d) ? d : 0.0;
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Words are checked before numbers: " Yes " is true, "no" fails both tests and is false, and
    // "0.5" is true because it is not zero.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("yes") || s == QLatin1String("true"))
            return true;
    }
    double d = 0;
    return numberOf(v, &d) && d != 0;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (isNumber(v) && v.typeId() != QMetaType::Bool)
        return v.toString();
    return QString();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Hashes need no case of their own, because setObject has already turned them into maps.
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant::fromValue(value), key);
}

// The conversion in setObject keeps a whole value as an integer and a non-finite one as 0;
// doubleForKey still reads 2.0 back as 2.
void UserDefaults::setDouble(double value, const QString &key)
{
    setObject(QVariant::fromValue(value), key);
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(QVariant::fromValue(value), key);
}

bool UserDefaults::synchronize()
{
    QByteArray data;
    QString path;
    quint64 generation;
    {
        // Contents, path and generation are copied under one lock so that they belong together;
        // the lock is released before the disk work, so getters and setters do not wait for it.
        std::lock_guard lk(m_mutex);
        generation = m_generation;
        data = QJsonDocument(toJson(m_values).toObject()).toJson(QJsonDocument::Indented);
        path = m_path;
    }
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath())) {
        qWarning() << "user defaults: cannot create the folder of" << path;
        return false;
    }
    // QSaveFile writes a temporary file beside the target, flushes it and
    // renames it over the target; on any failure the old file stays as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning() << "user defaults: cannot write" << path << out.errorString();
        return false;
    }
    if (out.write(data) != data.size()) {
        out.cancelWriting();
        qWarning() << "user defaults: cannot write" << path << out.errorString();
        return false;
    }
    if (!out.commit()) {
        qWarning() << "user defaults: cannot write" << path << out.errorString();
        return false;
    }
    std::lock_guard lk(m_mutex);
    // The path is compared too, because setStandardFilePath may have re-pointed the domain during
    // the write without changing the generation.
    if (m_generation == generation && m_path == path)
        m_dirty = false;   // a change made while writing stays to be written
    return true;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lk(m_mutex);
    return m_values;
}
