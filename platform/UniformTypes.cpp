/*
 * Answers questions about file types by turning uniform type identifiers into MIME types and
 * asking Qt's MIME database. conformsTo and extensionsForType first pass their arguments through
 * mimeForIdentifier, so they take identifiers and MIME names alike.
 */
#include "UniformTypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

const QHash<QString, QString> &identifierTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("public.image"), QStringLiteral("image/*")},
        {QStringLiteral("public.jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("public.png"), QStringLiteral("image/png")},
        {QStringLiteral("com.compuserve.gif"), QStringLiteral("image/gif")},
        {QStringLiteral("com.microsoft.bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("public.tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("public.jpeg-2000"), QStringLiteral("image/jp2")},
        {QStringLiteral("public.camera-raw-image"), QStringLiteral("image/x-dcraw")},
        {QStringLiteral("com.adobe.photoshop"), QStringLiteral("image/vnd.adobe.photoshop")},
    };
    return table;
}

} // namespace

namespace UniformTypes {

QString mimeForIdentifier(const QString &identifier)
{
    // An unknown name comes back unchanged, which is what lets MIME names pass.
    return identifierTable().value(identifier, identifier);
}

QString typeOfFile(const QString &path)
{
    static const QMimeDatabase db;
    // Goes by the name alone; the file's content is not read.
    const QMimeType t = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The default type, application/octet-stream, means no match.
    if (!t.isValid() || t.isDefault())
        return {};
    return t.name();
}

bool conformsTo(const QString &type, const QString &otherType)
{
    const QString a = mimeForIdentifier(type);
    const QString b = mimeForIdentifier(otherType);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // The database knows no wildcard type, so this case is decided by prefix: image/png conforms
    // to public.image.
    if (b == QLatin1String("image/*"))
        return a.startsWith(QLatin1String("image/"));
    static const QMimeDatabase db;
    const QMimeType t = db.mimeTypeForName(a);
    return t.isValid() && t.inherits(b);
}

QStringList extensionsForType(const QString &type)
{
    static const QMimeDatabase db;
    const QMimeType t = db.mimeTypeForName(mimeForIdentifier(type));
    QStringList out;
    if (!t.isValid())
        return out;
    for (const QString &s : t.suffixes())
        out << s.toLower();
    return out;
}

} // namespace UniformTypes
