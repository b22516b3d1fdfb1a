/*
 * Redirects resource lookups to a temporary folder through a process-wide environment variable.
 * Solid images carry a colour computed from their name, which lets nameOfImage() tell from the
 * pixels which image was used. Nested objects must be destroyed in reverse order, or the wrong
 * value is restored.
 */
#include "support/KitTestResources.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

KitTestResources::KitTestResources()
{
    // Kept apart from the value, because qgetenv() gives an empty array for both an unset and an
    // empty variable.
    m_hadPrevious = qEnvironmentVariableIsSet("VITRINE_RESOURCES");
    m_previous = qgetenv("VITRINE_RESOURCES");
    QDir(m_dir.path()).mkpath(QStringLiteral("images"));
    QDir(m_dir.path()).mkpath(QStringLiteral("strings"));
    qputenv("VITRINE_RESOURCES", QFile::encodeName(m_dir.path()));
}

KitTestResources::~KitTestResources()
{
    if (m_hadPrevious)
        qputenv("VITRINE_RESOURCES", m_previous);
    else
        qunsetenv("VITRINE_RESOURCES");
}

void KitTestResources::addImage(const QString &fileName, const QImage &image)
{
    image.save(m_dir.path() + QStringLiteral("/images/") + fileName + QStringLiteral(".png"));
}

QColor KitTestResources::colourForName(const QString &name)
{
    // The fixed seed keeps colours repeatable, and lower-casing gives "Close" and "close" the same
    // one.
    const size_t h = qHash(name.toLower(), 7u);
    return QColor(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff));
}

void KitTestResources::addSolidImage(const QString &fileName, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colourForName(fileName));
    addImage(fileName, image);
}

QString KitTestResources::nameOfImage(const QImage &image, const QStringList &names)
{
    if (image.isNull())
        return QString();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    // Only 24 bits of the hash are used, so should two names share a colour, the first in the list
    // wins.
    for (const QString &n : names) {
        if (colourForName(n) == c)
            return n;
    }
    return QStringLiteral("?");
}

void KitTestResources::setStrings(const QMap<QString, QString> &strings)
{
    QJsonObject obj;
    for (auto it = strings.begin(); it != strings.end(); ++it)
        obj.insert(it.key(), it.value());
    // WriteOnly truncates, so each call replaces the earlier strings instead of adding to them.
    QFile f(m_dir.path() + QStringLiteral("/strings/en.json"));
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(obj).toJson());
}
