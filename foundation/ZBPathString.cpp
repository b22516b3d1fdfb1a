#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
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
    return QUrl::fromLocalFile(p);
}

ZBPathString ZBPathString::parentDirectory() const
{
    // A relative path is taken against the working folder, as its file URL would be.
    QString p = m_path;
    if (!p.startsWith(u'/'))
        p = QDir::currentPath() + u'/' + p;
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
    qsizetype i = 0, j = 0;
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

ZBPathString::NameKey ZBPathString::nameKey(QStringView path)
{
    return NameKey{parentView(path), lastComponentView(path), path};
}

int ZBPathString::compareNameKeys(const NameKey &a, const NameKey &b)
{
    // Files of one folder share their parent string: skip the walk through it.
    int r = a.parent == b.parent ? 0 : compareCaseInsensitiveNumeric(a.parent, b.parent);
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
