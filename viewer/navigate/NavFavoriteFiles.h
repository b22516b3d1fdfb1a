#pragma once
// What the viewer, its photo bin and the main window ask of the favorites
// collection. The favorites controller (browser/favorites) answers it; the
// viewer reaches it through NavHost::favoriteViewController.
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBPathString.h"

#include <QImage>
#include <optional>

class NavFavoriteFiles {
public:
    virtual ~NavFavoriteFiles() = default;
    virtual bool isFavoriteFile(const ZBPathString &path) const = 0;
    virtual qsizetype favoriteFileCount() const = 0;
    // Appends a favorite (a path that is one already changes nothing).
    virtual void addFovoriteFile(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                 const QImage &smallThumb) = 0;
    virtual void removeFavoriteFile(const ZBPathString &path) = 0;
    virtual std::optional<ZBPathString> getLastFavoriteFile() const = 0;
    // The favorite's small thumbnail (null when it has none yet) and its
    // header's display angle; a thumbnail the file mirrors comes mirrored
    // already, so that turning it by the angle shows it upright. False when
    // the path is not a favorite.
    virtual bool favoriteThumb(const ZBPathString &path, QImage *thumb, qint64 *orientationAngle) const = 0;
};
