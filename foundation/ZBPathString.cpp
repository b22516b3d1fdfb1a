#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include "platform/imageio/FileSystemName.h"
#include <sys/stat.h>

namespace {

int sign(qsizetype v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    return c.toCaseFolded().unicode();
}

// Strips trailing slashes, keeping a lone "/".
QStringView withoutTrailingSlashes(QStringView s)
{
    while (s.size() > 1 && s.endsWith(u'/'))
        s.chop(1);
    return s;
}

} // namespace

QUrl ZBPathString::filePathURL() const
{
    QString p = m_path;
    if (m_isDirectory && !p.endsWith(u'/'))
        p += u'/';
    return imageio::fileUrl(p);
}

ZBPathString ZBPathString::parentDirectory() const
{
    // A relative path is taken against the working folder, as its file URL would be.
    const QString p = imageio::absolutePath(m_path);
    return ZBPathString(stringByDeletingLastPathComponent(p), true);
}

namespace {

// Views into the path, so that comparing never allocates.
QStringView parentView(QStringView path)
{
    QStringView s = withoutTrailingSlashes(path);
    if (s == u"/")
        return s;
    const qsizetype slash = s.lastIndexOf(u'/');
    if (slash < 0)
        return QStringView();
    if (slash == 0)
        return s.left(1);
    return withoutTrailingSlashes(s.left(slash));
}

QStringView lastComponentView(QStringView path)
{
    QStringView s = withoutTrailingSlashes(path);
    if (s == u"/")
        return s;
    const qsizetype slash = s.lastIndexOf(u'/');
    return slash < 0 ? s : s.mid(slash + 1);
}

} // namespace

QString ZBPathString::stringByDeletingLastPathComponent(const QString &path)
{
    return parentView(path).toString();
}

QString ZBPathString::lastPathComponent(const QString &path)
{
    return lastComponentView(path).toString();
}

int ZBPathString::compareCaseInsensitiveNumeric(QStringView a, QStringView b)
{
    // An exactly equal start compares equal; the walk begins at the first
    // difference, or at the start of the digit run it falls in, which has to
    // be compared by value as a whole.
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype k = 0;
    while (k < shorter && a[k] == b[k])
        ++k;
    while (k > 0 && isDigit(a[k - 1]))
        --k;
    qsizetype i = k, j = k;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the digit runs by value: skip leading zeros, then the
            // longer run is the larger number, else the first differing digit.
            qsizetype ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            qsizetype is = i, js = j;
            while (is < ie - 1 && a[is] == u'0') ++is;
            while (js < je - 1 && b[js] == u'0') ++js;
            if (ie - is != je - js)
                return sign((ie - is) - (je - js));
            for (qsizetype k = 0; k < ie - is; ++k) {
                if (a[is + k] != b[js + k])
                    return a[is + k] < b[js + k] ? -1 : 1;
            }
            i = ie;
            j = je;
            continue;
        }
        const char16_t ca = folded(a[i]);
        const char16_t cb = folded(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

namespace {

// Codes the start of a name in the order compareCaseInsensitiveNumeric gives:
// a character as its folded byte, a run of digits as '0' (how any digit
// compares with a character), the count of its digits without leading zeros,
// then those digits; the end as zero bytes. Coding stops at a character
// outside ASCII or a run too long for one count byte; only the bytes before
// that stop are known.
void codeName(QStringView name, ZBPathString::NameKey &key)
{
    constexpr int kBytes = 16;
    quint8 bytes[kBytes] = {};
    int n = 0;
    bool complete = true;
    qsizetype i = 0;
    while (n < kBytes && i < name.size()) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80 || c == 0) {
            complete = false;
            break;
        }
        if (c < u'0' || c > u'9') {
            bytes[n++] = quint8((c >= u'A' && c <= u'Z') ? c + 32 : c);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < name.size() && isDigit(name[end]))
            ++end;
        qsizetype start = i;
        while (start < end - 1 && name[start] == u'0')
            ++start;
        if (end - start > 255) {
            complete = false;
            break;
        }
        bytes[n++] = quint8('0');
        if (n < kBytes)
            bytes[n++] = quint8(end - start);
        for (qsizetype k = start; k < end && n < kBytes; ++k)
            bytes[n++] = quint8(name[k].unicode());
        i = end;
    }
    // A name that ended is known to its last byte: the zeros say "ended".
    key.lastCodeBytes = quint8(complete ? kBytes : n);
    for (int w = 0; w < 2; ++w) {
        quint64 v = 0;
        for (int b = 0; b < 8; ++b)
            v = (v << 8) | bytes[w * 8 + b];
        key.lastCode[w] = v;
    }
}

// -1 or 1 where the codes decide the order, 0 where they do not.
int compareNameCodes(const ZBPathString::NameKey &a, const ZBPathString::NameKey &b)
{
    const int known = std::min(a.lastCodeBytes, b.lastCodeBytes);
    for (int w = 0; w < 2; ++w) {
        const quint64 x = a.lastCode[w] ^ b.lastCode[w];
        if (x == 0)
            continue;
        const int differing = w * 8 + __builtin_clzll(x) / 8;
        if (differing >= known)
            return 0;
        return a.lastCode[w] < b.lastCode[w] ? -1 : 1;
    }
    return 0;
}

ZBPathString::NameKey withCode(ZBPathString::NameKey key)
{
    codeName(key.last, key);
    return key;
}

} // namespace

ZBPathString::NameKey ZBPathString::nameKey(QStringView path)
{
    // Both parts from one scan for the last slash (the same split as
    // parentView and lastComponentView): sorts and merges make many keys.
    const QStringView s = withoutTrailingSlashes(path);
    if (s == u"/")
        return withCode(NameKey{s, s, path});
    const qsizetype slash = s.lastIndexOf(u'/');
    if (slash < 0)
        return withCode(NameKey{QStringView(), s, path});
    const QStringView parent = slash == 0 ? s.left(1) : withoutTrailingSlashes(s.left(slash));
    return withCode(NameKey{parent, s.mid(slash + 1), path});
}

int ZBPathString::compareNameKeys(const NameKey &a, const NameKey &b)
{
    // Files of one folder share their parent string: skip the walk through it.
    const bool sameParent = (a.parent.data() == b.parent.data() && a.parent.size() == b.parent.size())
                            || a.parent == b.parent;
    int r = sameParent ? 0 : compareCaseInsensitiveNumeric(a.parent, b.parent);
    if (r != 0)
        return r;
    r = compareNameCodes(a, b);
    if (r != 0)
        return r;
    r = compareCaseInsensitiveNumeric(a.last, b.last);
    if (r != 0)
        return r;
    const int exact = a.path.compare(b.path, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int ZBPathString::compare(const ZBPathString &other) const
{
    return compareNameKeys(nameKey(m_path), nameKey(other.m_path));
}

std::optional<ZBFileDate> ZBPathString::dateModified() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    struct stat st;
    if (::stat(fileSystemRepresentation().constData(), &st) != 0)
        return std::nullopt;
    return ZBFileDate::fromTimespec(st.st_mtim);
}

QByteArray ZBPathString::fileSystemRepresentation(const QString &path)
{
    return imageio::fileSystemName(path);
}

QString ZBPathString::stringWithFileSystemRepresentation(const QByteArray &bytes)
{
    return imageio::stringFromFileSystemName(bytes);
}

QString ZBPathString::displayString(const QString &path)
{
    return imageio::displayFileName(path);
}

QByteArray ZBPathString::fileURI(const QString &path)
{
    return imageio::fileUri(path);
}

QUrl ZBPathString::fileURLWithPath(const QString &path)
{
    return imageio::fileUrl(path);
}

QString ZBPathString::pathWithFileURL(const QUrl &url)
{
    return imageio::pathFromFileUrl(url);
}

QString ZBPathString::pathWithFileURI(const QByteArray &uri)
{
    return imageio::pathFromFileUri(uri);
}

QString ZBPathString::pathWithQtPath(const QString &path)
{
    return imageio::pathFromQtPath(path);
}

QString ZBPathString::absolutePath(const QString &path)
{
    return imageio::absolutePath(path);
}
