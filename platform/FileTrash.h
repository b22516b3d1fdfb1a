#pragma once
// Moving a file to the user's trash through GIO, which writes the record the
// freedesktop trash standard asks for (the original path percent-encoded, so
// any name restores as it was) and picks the trash of the file's own volume.
// The file is named by its own bytes.
#include <QString>

namespace FileTrash {

// True only when the file has left its folder for the trash; otherwise the
// file stays where it was and error says why.
bool moveToTrash(const QString &path, QString *error = nullptr);

}
