#pragma once
// Class operations on folders and paths: free file names (proposed and
// claimed), emptying a folder, the local-disk test, the user data folder and
// the path-prefix rule. No state; callable from any thread.
#include <QString>
#include <QUrl>

class ZBPathTools {
public:
    // The path of a name that is free in the folder: the name itself, else
    // "<stem>_<n>.<ext>" for the first free n (see the numbering rule in the
    // implementation). Creates nothing; empty when either argument is missing
    // or no free name was found. Writers use the claiming forms below, since a
    // proposed name may be taken by another writer before it is used.
    static QString writableFilePathInDirectory(const QUrl &directory, const QString &fileName);

    // Like writableFilePathInDirectory, but the chosen name is created
    // exclusively (an empty file, O_EXCL) so that no other writer can get it;
    // a name lost to another writer moves on to the next candidate. Returns
    // the created path, empty on failure. The caller writes into that file, or
    // renames its own temporary file onto it.
    static QString claimWritableFilePathInDirectory(const QUrl &directory, const QString &fileName);

    // Moves sourcePath onto a free name in the folder without ever replacing
    // an existing item (rename with no-replace over the same candidates).
    // Returns the new path, empty on failure (the source then stays).
    static QString moveFileToWritableFilePathInDirectory(const QString &sourcePath, const QUrl &directory,
                                                         const QString &fileName);

    // Gives an open file that has no name yet (O_TMPFILE) a free name in the
    // folder, over the same candidates; nothing is ever replaced. Returns the
    // path, empty on failure.
    static QString linkDescriptorToWritableFilePathInDirectory(int fd, const QUrl &directory, const QString &fileName);
    // Gives such a file the name to, only when nothing exists there (errno
    // EEXIST when it does).
    static bool linkDescriptorNoReplace(int fd, const QString &to);

    // Renames from onto to only when nothing exists at to (RENAME_NOREPLACE,
    // or link + unlink where the file system lacks it). False when to exists
    // or the rename fails; nothing is replaced either way.
    static bool renameNoReplace(const QString &from, const QString &to);

    // Deletes every visible item directly inside the folder with everything
    // inside it. Symbolic links are removed themselves and never followed;
    // hidden items directly in the folder stay; errors are skipped.
    static void removeAllFilesUnderDirectory(const QUrl &directory);

    // True when the URL's file lies on an internal, local volume (not a
    // network file system, not a removable device).
    static bool isFileOnLocalDisk(const QUrl &fileUrl);

    // The home folder for an empty name; else home + name when it is a folder
    // or could be created there; empty otherwise.
    static QString userDataDirectoryWithSubDir(const QString &subDir);

    // The file system's answers for a path, asked with its own bytes (never
    // through QFileInfo or QFile, which read a name that is not UTF-8 as
    // another): a regular file or a folder (links followed), and unlinking one.
    static bool isRegularFile(const QString &path);
    static bool isDirectory(const QString &path);
    static bool removeFile(const QString &path);
    // The path with every link resolved (realpath); empty when it does not resolve.
    static QString resolvedPath(const QString &path);

    // A begins with B (exact), and either they have the same length, B is
    // "/", or the character of A after B is "/".
    static bool isPath(const QString &path, const QString &prefix);
};
