#pragma once
// The rules the kit's text controls apply to a proposed edit: the text it
// would give, the length limit (UTF-16 code units, leading and trailing white
// space optionally left out; white space is spaces and tabs, not line breaks)
// and the filters of the numeric and path-name fields. An edit is accepted or
// refused as a whole.
#include <QString>

namespace TextEditRules {

// current with [location, location + length) replaced; a null replacement
// (an edit of attributes only) leaves the text as it is.
QString resultingText(const QString &current, int location, int length, const QString &replacement);
// Spaces and tabs (and other space separators) trimmed from both ends.
QString trimmedWhiteSpace(const QString &text);
// 0 accepts everything.
bool lengthAccepts(const QString &resulting, unsigned allowedMaxLength, bool ignoreWhiteSpace);
// Empty, or only "0" to "9".
bool isAsciiDigits(const QString &text);
// Not empty and its first code unit is ".".
bool beginsWithDot(const QString &text);

}  // namespace TextEditRules
