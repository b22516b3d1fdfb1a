#include "FileSystemName.h"

#include <QUtf8StringView>

namespace imageio {

namespace {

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
    QString out;
    out.reserve(bytes.size());
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const int length = validSequence(p + i, n - i);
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
    QString out = path;
    const QChar *chars = path.constData();
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isCarriedByte(chars, i))
            out[i] = QChar(char16_t(chars[i].unicode() - 0xDC00));
    return out;
}

} // namespace imageio
