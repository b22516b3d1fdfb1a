#pragma once
// The identity of one file: its path string, stored exactly as given, and a
// directory flag that only decides the form of its URL. Equality and hashing
// are exact (file systems here are case-sensitive); the by-name order is
// case-insensitive and numeric, with the exact string as the last tie-break.
#include "foundation/ZBFileDate.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <functional>
#include <optional>

class ZBPathString {
public:
    ZBPathString() = default;
    explicit ZBPathString(const QString &path, bool isDirectory = false)
        : m_path(path), m_isDirectory(isDirectory) {}

    // Convenience for the designated initialiser's name.
    static ZBPathString initWithString(const QString &path, bool isDirectory) { return ZBPathString(path, isDirectory); }

    const QString &path() const { return m_path; }
    QString description() const { return m_path; }
    bool isEmpty() const { return m_path.isEmpty(); }

    size_t hash() const { return qHash(m_path); }
    bool isEqual(const ZBPathString &other) const { return m_path == other.m_path; }
    bool isEqual(const QString &other) const { return m_path == other; }
    friend bool operator==(const ZBPathString &a, const ZBPathString &b) { return a.m_path == b.m_path; }
    friend bool operator!=(const ZBPathString &a, const ZBPathString &b) { return !(a == b); }

    // File URL of the path; a folder URL (trailing slash) when the directory flag is set.
    // Its bytes are the file system's own, percent-encoded (see fileURI).
    QUrl filePathURL() const;
    // The enclosing folder, with the directory flag set.
    ZBPathString parentDirectory() const;

    // By-name order: parent folder strings, then file names, both compared
    // case-insensitively with digit runs as numbers; the exact strings break
    // remaining ties, so only equal paths compare 0. Result -1, 0 or 1.
    int compare(const ZBPathString &other) const;
    friend bool operator<(const ZBPathString &a, const ZBPathString &b) { return a.compare(b) < 0; }

    // Read from the file system now; none when the attributes cannot be read.
    std::optional<ZBFileDate> dateModified() const;

    // The file system's own bytes of the path: a name that is not UTF-8 is
    // carried in the string byte for byte (see imageio/FileSystemName.h), so
    // every open, stat, rename and save goes through this, never QFile::encodeName.
    QByteArray fileSystemRepresentation() const { return fileSystemRepresentation(m_path); }
    static QByteArray fileSystemRepresentation(const QString &path);
    // The path string of bytes read from the file system or the command line.
    static QString stringWithFileSystemRepresentation(const QByteArray &bytes);
    // A readable form of a path or name for titles and menus.
    static QString displayString(const QString &path);
    // The file URI of a path with the file system's bytes percent-encoded
    // ("file:///a/caf%E9.jpg"), for URI lists, D-Bus calls and programs;
    // as a QUrl, which keeps those bytes. Never QUrl::fromLocalFile.
    static QByteArray fileURI(const QString &path);
    static QUrl fileURLWithPath(const QString &path);
    // The path of a file URL or URI (empty when it is not a local file). Never QUrl::toLocalFile.
    static QString pathWithFileURL(const QUrl &url);
    static QString pathWithFileURI(const QByteArray &uri);
    // A path Qt decoded (file dialogs, QDir listings), its names that are not
    // UTF-8 found again by their folder's entries (see imageio/FileSystemName.h).
    static QString pathWithQtPath(const QString &path);
    // The path made absolute against the working folder.
    static QString absolutePath(const QString &path);

    bool isMemoryFilePathString() const { return m_path == memoryFilePath(); }
    static ZBPathString memoryFilePathString() { return ZBPathString(memoryFilePath(), false); }
    static QString memoryFilePath() { return QStringLiteral("$memoryfile$"); }

    // String rules for the last path component:
    // "/a/b.jpg" -> "/a", "/a" -> "/", "a.jpg" -> "", "/" -> "/", "/a/b/" -> "/a".
    static QString stringByDeletingLastPathComponent(const QString &path);
    // "/a/b.jpg" -> "b.jpg", "/a/b/" -> "b", "/" -> "/", "" -> "".
    static QString lastPathComponent(const QString &path);
    // Case-insensitive comparison in which runs of digits compare by their value.
    static int compareCaseInsensitiveNumeric(QStringView a, QStringView b);

    // The by-name order over a path split once into its parent and last
    // component (views into it), for sorts that compare each path many times.
    struct NameKey {
        QStringView parent;
        QStringView last;
        QStringView path;
        // The start of last's order as bytes (folded characters; a digit run
        // as its length and digits), compared as one number: where the codes
        // differ within both their known bytes, that difference is the order.
        quint64 lastCode[2] = {0, 0};
        quint8 lastCodeBytes = 0;
    };
    static NameKey nameKey(QStringView path);
    static int compareNameKeys(const NameKey &a, const NameKey &b);

private:
    QString m_path;
    bool m_isDirectory = false;
};

inline size_t qHash(const ZBPathString &p, size_t seed = 0) { return qHash(p.path(), seed); }

template <>
struct std::hash<ZBPathString> {
    size_t operator()(const ZBPathString &p) const noexcept { return p.hash(); }
};

Q_DECLARE_METATYPE(ZBPathString)
