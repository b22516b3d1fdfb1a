#pragma once
// The private copies of one share: a folder of their own ("set-XXXXXX")
// under the share folder of the user's cache ($XDG_CACHE_HOME/vitrine/share),
// removed once the mail program has taken the files, or at a later start
// when it is older than a day. Every name is handled as the file system's
// bytes, so a name that is not UTF-8 copies the very file it names.
#include <QString>

namespace ShareCopySet {

// $XDG_CACHE_HOME/vitrine/share, else ~/.cache/vitrine/share.
QString defaultRoot();
// A new set under root (root made when missing); empty with the reason in error.
QString make(const QString &root, QString *error);
// Copies the bytes of source into the set under name (made unique within the
// set: "a 2.jpg"); the copy's path, or empty with the reason in error.
QString copyInto(const QString &source, const QString &set, const QString &name, QString *error);
// Removes a set and everything in it.
bool remove(const QString &set);
// Removes the sets under root not changed for maxAgeSeconds.
void removeSetsOlderThan(const QString &root, qint64 maxAgeSeconds);

}
