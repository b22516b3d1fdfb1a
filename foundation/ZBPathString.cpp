#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

int sign(qsizetype v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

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

QString ZBPathString::stringByDeletingLastPathComponent(const QString &path)
{
    QStringView s = withoutTrailingSlashes(path);
    if (s == u"/")
        return QStringLiteral("/");
    const qsizetype slash = s.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    QStringView parent = s.left(slash);
    return withoutTrailingSlashes(parent).toString();
}

QString ZBPathString::lastPathComponent(const QString &path)
{
    QStringView s = withoutTrailingSlashes(path);
    if (s == u"/")
        return QStringLiteral("/");
    const qsizetype slash = s.lastIndexOf(u'/');
    return (slash < 0 ? s : s.mid(slash + 1)).toString();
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
        const char16_t ca = a[i].toCaseFolded().unicode();
        const char16_t cb = b[j].toCaseFolded().unicode();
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

int ZBPathString::compare(const ZBPathString &other) const
{
    int r = compareCaseInsensitiveNumeric(stringByDeletingLastPathComponent(m_path),
                                          stringByDeletingLastPathComponent(other.m_path));
    if (r != 0)
        return r;
    r = compareCaseInsensitiveNumeric(lastPathComponent(m_path), lastPathComponent(other.m_path));
    if (r != 0)
        return r;
    const int exact = QString::compare(m_path, other.m_path, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

std::optional<ZBFileDate> ZBPathString::dateModified() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return std::nullopt;
    return ZBFileDate::fromTimespec(st.st_mtim);
}
