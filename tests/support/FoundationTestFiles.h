#pragma once
// Files made by the foundation tests in their temporary folders.
#include <QByteArray>
#include <QString>

namespace filetest {

// Creates path (or empties it) with the content; a test failure naming the
// path when it cannot be opened.
void touch(const QString &path, const QByteArray &content = QByteArray());
// Sets the file's access and modification times to sec.nsec.
void setMtime(const QString &path, qint64 sec, qint64 nsec = 0);

} // namespace filetest
