#pragma once
// Type identifiers. A type is a shared-MIME name ("image/jpeg"); the other
// platform's identifiers that the application names ("public.jpeg") map to
// MIME names, and "public.image" stands for every image/* type. A file's type
// comes from its name, as the desktop's own file manager decides it.
// Thread-safe.
#include <QString>
#include <QStringList>

namespace UniformTypes {
// The MIME name of a type identifier; a MIME name is returned unchanged.
QString mimeForIdentifier(const QString &identifier);
// The type of a file, from its name only (empty when unknown).
QString typeOfFile(const QString &path);
// True when type (a MIME name or identifier) is the other type or inherits from it.
bool conformsTo(const QString &type, const QString &otherType);
// The lower-cased file name extensions registered for a type.
QStringList extensionsForType(const QString &type);
}
