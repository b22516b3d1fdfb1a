#!/bin/sh
# Fails when program code converts a path with Qt's own name encoding. Names
# that are not UTF-8 are carried in path strings byte for byte; Qt's
# conversions turn those bytes into U+FFFD or EF BF BD, so a command would act
# on another file. Every conversion between a path and its bytes or its file
# URI goes through platform/imageio/FileSystemName (ZBPathString forwards to it).
#   path_bytes_check.sh <source tree>
cd "$1" || exit 2
pattern='QFile::encodeName|QFile::decodeName|toLocal8Bit|fromLocal8Bit\(argv|QUrl::fromLocalFile|toLocalFile\(|QFile::moveToTrash|\.moveToTrash\(|QDir::currentPath\('
found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" app platform foundation kit viewer shell browser editing |
    grep -v '^platform/imageio/FileSystemName\.' |
    grep -vE '^[^:]+:[0-9]+:[[:space:]]*//')
if [ -n "$found" ]; then
    echo "Paths converted outside platform/imageio/FileSystemName (use ZBPathString::fileSystemRepresentation,"
    echo "fileURI, fileURLWithPath, pathWithFileURL, pathWithQtPath or imageio::fileSystemName and its kin):"
    echo "$found"
    exit 1
fi
echo "every path goes through its own bytes"
