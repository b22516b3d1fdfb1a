#include "Resources.h"
#include "platform/imageio/FileSystemName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QImageReader>

#include <tiffio.h>

#include <memory>

namespace {

// Everything read from one resource folder. When the root changes (tests point
// $VITRINE_RESOURCES elsewhere) the whole cache is dropped; the string tables
// are read again when their files change. Only found paths and images are kept,
// so a picture added later is still found.
struct Cache {
    QString root;
    bool stringsLoaded = false;
    QString stringsStamp;
    QHash<QString, QString> strings;
    QHash<QString, QString> paths;  // lookup key -> path
    QHash<QString, QImage> images;  // lookup key -> image
};

QMutex &cacheMutex()
{
    static QMutex m;
    return m;
}

Cache &cache()
{
    static Cache c;
    return c;
}

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// An installed program uses its own share folder, even where the build folder
// it was installed from still exists; a program run from its build folder uses
// the resources the build gathered there.
QString fallbackRoot()
{
    static const QString root = [] {
        const QString exe = executableDir();
        const QString shared = QDir::cleanPath(exe + QStringLiteral("/../share/vitrine/resources"));
        if (QFileInfo(shared).isDir())
            return shared;
#ifdef VITRINE_RESOURCE_DIR
        if (QFileInfo(QStringLiteral(VITRINE_RESOURCE_DIR)).isDir())
            return QStringLiteral(VITRINE_RESOURCE_DIR);
#endif
        return QDir::cleanPath(exe + QStringLiteral("/resources"));
    }();
    return root;
}

// The cache for the current root; the caller holds cacheMutex().
Cache &currentCache()
{
    Cache &c = cache();
    const QString r = Resources::root();
    if (c.root != r) {
        c = Cache();
        c.root = r;
    }
    return c;
}

void mergeStringTable(QHash<QString, QString> &into, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.value().isString())
            into.insert(it.key(), it.value().toString());
    }
}

// The tables for the user's language, most general first.
QStringList stringTables(const QString &root)
{
    const QString dir = root + QStringLiteral("/strings/");
    QStringList tables{dir + QStringLiteral("en.json")};
    const QString locale = QLocale().name();  // e.g. "de_DE"
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    if (language.isEmpty() || language == QLatin1String("C"))
        return tables;
    if (language != QLatin1String("en"))
        tables << dir + language + QStringLiteral(".json");
    if (locale.contains(QLatin1Char('_')))
        tables << dir + locale + QStringLiteral(".json");
    return tables;
}

QString stampOf(const QStringList &files)
{
    QString stamp;
    for (const QString &f : files) {
        const QFileInfo info(f);
        stamp += QString::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1) + QLatin1Char(':')
                 + QString::number(info.size()) + QLatin1Char(';');
    }
    return stamp;
}

void loadStrings(Cache &c)
{
    const QStringList tables = stringTables(c.root);
    const QString stamp = stampOf(tables);
    if (c.stringsLoaded && stamp == c.stringsStamp)
        return;
    c.stringsLoaded = true;
    c.stringsStamp = stamp;
    c.strings.clear();
    for (const QString &t : tables)
        mergeStringTable(c.strings, t);
}

bool isFileName(const QString &name)
{
    return name.contains(QLatin1Char('.'));
}

QString existing(const QString &path)
{
    return QFileInfo(path).isFile() ? path : QString();
}

// The path for a name at 1x (scale 1) or 2x (scale 2); the caller holds the lock.
QString lookupPath(Cache &c, const QString &name, int scale)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QString key = name + QLatin1Char('@') + QString::number(scale);
    auto found = c.paths.constFind(key);
    if (found != c.paths.constEnd())
        return *found;
    QString path;
    if (isFileName(name)) {
        if (scale == 1) {
            path = existing(c.root + QStringLiteral("/images/") + name);
            if (path.isEmpty())
                path = existing(c.root + QLatin1Char('/') + name);
        }
    } else {
        const QString base = c.root + QStringLiteral("/images/") + name.toLower();
        path = existing(base + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
    }
    if (!path.isEmpty())
        c.paths.insert(key, path);
    return path;
}

// Resource TIFF files (Qt carries no TIFF reader here); premultiplied RGBA.
QImage readTiff(const QString &path)
{
    std::unique_ptr<TIFF, void (*)(TIFF *)> tif(TIFFOpen(imageio::fileSystemName(path).constData(), "r"),
                                              [](TIFF *t) { if (t) TIFFClose(t); });
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    // Resource pictures are small; refuse anything absurd before allocating.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || quint64(w) * h > (quint64(1) << 26))
        return {};
    QImage img(int(w), int(h), QImage::Format_RGBA8888_Premultiplied);
    if (img.isNull())
        return {};
    // The RGBA interface yields R, G, B, A bytes with associated alpha, as asked
    // top row first.
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, reinterpret_cast<uint32_t *>(img.bits()),
                                   ORIENTATION_TOPLEFT, 0))
        return {};
    return img;
}

QImage readImage(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return readTiff(path);
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    // Premultiplied pixels draw fastest and match the decoded images of the program.
    if (!img.isNull() && img.hasAlphaChannel() && img.format() != QImage::Format_ARGB32_Premultiplied)
        img.convertTo(QImage::Format_ARGB32_Premultiplied);
    return img;
}

}  // namespace

namespace Resources {

QString root()
{
    const QByteArray env = qgetenv("VITRINE_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(imageio::stringFromFileSystemName(env));
    return fallbackRoot();
}

QString string(const QString &key)
{
    QMutexLocker lock(&cacheMutex());
    Cache &c = currentCache();
    loadStrings(c);
    auto it = c.strings.constFind(key);
    if (it == c.strings.constEnd() || it->isEmpty())
        return key;
    return *it;
}

QString literalLabel(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QString label(const QString &key) { return literalLabel(string(key)); }

QString text(const char *key) { return string(QString::fromLatin1(key)); }

QString labelText(const char *key) { return label(QString::fromLatin1(key)); }

QString imagePath(const QString &name)
{
    QMutexLocker lock(&cacheMutex());
    return lookupPath(currentCache(), name, 1);
}

QString imagePath2x(const QString &name)
{
    QMutexLocker lock(&cacheMutex());
    return lookupPath(currentCache(), name, 2);
}

bool hasImage(const QString &name)
{
    return !imagePath(name).isEmpty();
}

QImage image(const QString &name, qreal devicePixelRatio)
{
    QMutexLocker lock(&cacheMutex());
    Cache &c = currentCache();
    const bool want2x = devicePixelRatio > 1.0 && !isFileName(name);
    const QString key = (isFileName(name) ? name : name.toLower()) + (want2x ? QStringLiteral("@2") : QStringLiteral("@1"));
    auto found = c.images.constFind(key);
    if (found != c.images.constEnd())
        return *found;

    QImage img;
    if (want2x) {
        const QString path2x = lookupPath(c, name, 2);
        if (!path2x.isEmpty()) {
            img = readImage(path2x);
            if (!img.isNull())
                img.setDevicePixelRatio(2.0);
        }
    }
    if (img.isNull()) {
        const QString path = lookupPath(c, name, 1);
        if (!path.isEmpty()) {
            img = readImage(path);
            if (!img.isNull())
                img.setDevicePixelRatio(1.0);
        }
    }
    if (!img.isNull())
        c.images.insert(key, img);
    return img;
}

QString filePath(const QString &relativePath)
{
    if (relativePath.isEmpty())
        return {};
    const QString r = root();
    const QString path = QDir::cleanPath(r + QLatin1Char('/') + relativePath);
    if (!path.startsWith(r + QLatin1Char('/')))
        return {};
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace Resources
