/*
 * Stateless checks on a proposed edit: resultingText builds the text the edit would give, and the
 * other functions judge a text handed to them.
 */
#include "kit/TextEditRules.h"

namespace TextEditRules {

namespace {
bool isWhiteSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
}  // namespace

QString resultingText(const QString &current, int location, int length, const QString &replacement)
{
    // Null and empty differ here: an empty replacement deletes the range.
    if (replacement.isNull())
        return current;
    const int start = qBound(0, location, int(current.size()));
    // Limits the count to what follows start, without adding location and length, which could
    // overflow. In "abcd", location 3 with length 5 replaces one character.
    const int count = qBound(0, length, int(current.size()) - start);
    QString result = current;
    result.replace(start, count, replacement);
    return result;
}

QString trimmedWhiteSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin)))
        ++begin;
    // Stopping at begin keeps a text of nothing but white space from being walked past its start;
    // it gives an empty string.
    while (end > begin && isWhiteSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool lengthAccepts(const QString &resulting, unsigned allowedMaxLength, bool ignoreWhiteSpace)
{
    if (allowedMaxLength == 0)
        return true;
    const QString counted = ignoreWhiteSpace ? trimmedWhiteSpace(resulting) : resulting;
    return quint64(counted.size()) <= allowedMaxLength;
}

bool isAsciiDigits(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

bool beginsWithDot(const QString &text)
{
    return !text.isEmpty() && text.at(0) == QLatin1Char('.');
}

}  // namespace TextEditRules
