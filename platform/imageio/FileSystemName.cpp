/*
 * Converts between path strings and the bytes system calls take, and between paths and file URIs,
 * keeping bytes that are not UTF-8. stringFromFileSystemName turns such bytes into lone low
 * surrogates and fileSystemName turns them back; the URI functions go through this pair,
 * percent-encoding on the way out and decoding on the way in. pathFromQtPath instead recovers
 * bytes already lost, by reading the folders. Relative paths depend on the process's working
 * folder at the time of the call.
 */
#include "FileSystemName.h"

#include <QUtf8StringView>

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio {

namespace {

// The range starts at 0x80 because a lower byte is valid UTF-8 by itself and is not carried; 0xE9
// becomes U+DCE9.
constexpr char16_t kCarriedFirst = 0xDC80;
constexpr char16_t kCarriedLast = 0xDCFF;

// A carried byte: a low surrogate of that range not preceded by a high one.
bool isCarriedByte(const QChar *chars, qsizetype i)
{
    const char16_t c = chars[i].unicode();
    return c >= kCarriedFirst && c <= kCarriedLast && (i == 0 || !chars[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence at p (strict: no overlong forms, no
// surrogates, nothing above U+10FFFF); 0 when there is none.
int validSequence(const uchar *p, qsizetype left)
{
    const uchar b = p[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    // The minimum for the length rejects overlong forms: C0 AF gives 0x2F, below 0x80. ED B2 80
    // gives 0xDC80, a surrogate, so its three bytes are carried one by one and cannot be confused
    // with a carried 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QByteArray fileSystemName(const QString &path)
{
    const QChar *chars = path.constData();
    const qsizetype n = path.size();
    qsizetype first = -1;
    for (qsizetype i = 0; i < n && first < 0; ++i)
        if (isCarriedByte(chars, i))
            first = i;
    if (first < 0)
        return path.toUtf8();
    QByteArray out = QStringView(chars, first).toUtf8();
    qsizetype run = first;   // start of the characters not yet written
    for (qsizetype i = first; i < n; ++i) {
        if (!isCarriedByte(chars, i))
            continue;
        // The run before the carried byte is encoded in one piece so that surrogate pairs stay
        // together.
        out += QStringView(chars + run, i - run).toUtf8();
        out += char(chars[i].unicode() - 0xDC00);
        run = i + 1;
    }
    out += QStringView(chars + run, n - run).toUtf8();
    return out;
}

QString stringFromFileSystemName(const QByteArray &bytes)
{
    if (QUtf8StringView(bytes).isValidUtf8()) {
        // Qt's check lets encoded surrogates through; they are carried bytes here.
        if (!bytes.contains("\xED"))
            return QString::fromUtf8(bytes);
    }
    // Valid text with an 0xED byte also gets here, since that byte leads the ordinary characters
    // U+D000 to U+D7FF too; they come out the same, one sequence at a time.
    QString out;
    out.reserve(bytes.size());
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const int length = validSequence(p + i, n - i);
        // In "caf\xE9.jpg" E9 announces three bytes but a dot follows, so E9 alone is carried and
        // decoding resumes at the dot.
        if (length == 0) {
            out += QChar(char16_t(0xDC00 + p[i]));
            ++i;
            continue;
        }
        out += QString::fromUtf8(reinterpret_cast<const char *>(p + i), length);
        i += length;
    }
    return out;
}

QString displayFileName(const QString &path)
{
    // One unit replaces one unit, so indexes agree in both strings. The result no longer works as
    // a path: U+00E9 would encode as C3 A9, not E9.
    QString out = path;
    const QChar *chars = path.constData();
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isCarriedByte(chars, i))
            out[i] = QChar(char16_t(chars[i].unicode() - 0xDC00));
    return out;
}

namespace {

// The characters a URI path carries as they are: the unreserved ones, the
// sub-delimiters, ':', '@' and the slash.
bool keptInUriPath(uchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // '%', '?' and '#' are not in the list, so those in a name are escaped and pathFromFileUri
    // cannot take them for syntax.
    return c && QByteArrayView("-._~!$&'()*+,;=:@/").contains(char(c));
}

QByteArray workingFolder()
{
    QByteArray buffer(4096, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        // ERANGE means the buffer is too small, so it doubles; another error, or failure with more
        // than 1 MiB, falls back to the root.
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return QByteArray("/");
        buffer.resize(buffer.size() * 2);
    }
    buffer.truncate(qsizetype(qstrlen(buffer.constData())));
    return buffer;
}

bool exists(const QByteArray &bytes)
{
    struct stat st;
    return ::lstat(bytes.constData(), &st) == 0;
}

} // namespace

QString absolutePath(const QString &path)
{
    if (path.startsWith(u'/'))
        return path;
    return stringFromFileSystemName(workingFolder()) + u'/' + path;
}

QByteArray fileUri(const QString &path)
{
    QByteArray bytes = fileSystemName(path);
    if (!bytes.startsWith('/'))
        bytes = workingFolder() + '/' + bytes;
    QByteArray out("file://");
    out.reserve(out.size() + bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : std::as_const(bytes)) {
        const uchar c = uchar(ch);
        if (keptInUriPath(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QUrl fileUrl(const QString &path)
{
    return QUrl::fromEncoded(fileUri(path), QUrl::StrictMode);
}

QString pathFromFileUri(const QByteArray &uri)
{
    if (!uri.startsWith("file:"))
        return QString();
    QByteArray rest = uri.mid(5);
    if (rest.startsWith("//")) {
        // An authority: none or this machine.
        const qsizetype slash = rest.indexOf('/', 2);
        const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2);
        if (!host.isEmpty() && host != "localhost")
            return QString();
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    // Fragment and query are cut before decoding, so an escaped %23 or %3F stays part of the name.
    const qsizetype end = rest.indexOf('#') >= 0 ? rest.indexOf('#') : rest.size();
    rest.truncate(end);
    if (const qsizetype query = rest.indexOf('?'); query >= 0)
        rest.truncate(query);
    if (!rest.startsWith('/'))
        return QString();
    return stringFromFileSystemName(QByteArray::fromPercentEncoding(rest));
}

QString pathFromFileUrl(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    // The encoded form keeps an escape such as %E9 as it is, where a decoded string could not hold
    // that byte.
    return pathFromFileUri(url.toEncoded(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

QString pathFromQtPath(const QString &path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return path;
    QByteArray whole = fileSystemName(path);
    // A name that really contains U+FFFD exists as written and must not be matched against others.
    if (exists(whole))
        return path;
    // Walk the components; each one that is missing as written and reads
    // U+FFFD takes the bytes of the one entry of its folder that Qt reads alike.
    const QStringList parts = path.split(u'/');
    QByteArray done = path.startsWith(u'/') ? QByteArray("/") : QByteArray();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty())
            continue;
        QByteArray name = fileSystemName(part);
        const QByteArray folder = done.isEmpty() ? QByteArray(".") : done;
        const QByteArray here = done.isEmpty() || done.endsWith('/') ? done + name : done + '/' + name;
        // A missing component without U+FFFD is kept as written, so a file yet to be created can
        // still have its folders resolved. The folder searched is built from the components
        // already recovered.
        if (part.contains(QChar::ReplacementCharacter) && !exists(here)) {
            std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), ::closedir);
            QByteArray found;
            int matches = 0;
            while (dir) {
                const dirent *entry = ::readdir(dir.get());
                if (!entry)
                    break;
                const QByteArray entryName(entry->d_name);
                if (QString::fromUtf8(entryName) == part) {
                    found = entryName;
                    ++matches;
                }
            }
            // With both "caf\xE9" and "caf\xE8" in the folder, two entries read alike and neither
            // can be chosen. A folder that cannot be opened gives zero matches.
            if (matches != 1)
                return path;   // nothing or more than one: keep what was written
            name = found;
        }
        done = done.isEmpty() || done.endsWith('/') ? done + name : done + '/' + name;
    }
    // The split drops empty parts, so a trailing slash has to be put back.
    if (path.endsWith(u'/') && !done.endsWith('/'))
        done += '/';
    return stringFromFileSystemName(done);
}

} // namespace imageio
