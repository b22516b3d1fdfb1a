#pragma once
// The loading of one file the viewer shows: the image sizes already asked
// for, the load operations for the shared queue, the decode itself on a
// worker thread, and the storing of a finished load into the file's cache
// entry. Results come back as a NavLoadResult through NavFileLoadEvents,
// always on the main thread and only while the events object lives.
#include "foundation/ImageScaleType.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBNavFileInfo.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

struct NavLoadResult {
    enum Outcome : int { Done = 0, Failed = -1, Cancelled = -2 };
    ZBPathString filePath;
    ImageScaleType type = ImageScaleTypeNone;
    Outcome outcome = Failed;
    ZBImagePtr image;
    // The type the decoder actually produced when it stands for the asked one.
    ImageScaleType equivalentType = ImageScaleTypeNone;

    // The user info of the "didLoadImage" notification other views observe.
    QVariantMap toUserInfo() const;
};

// What loads report, each on the main thread.
struct NavFileLoadEvents {
    std::function<void(const NavLoadResult &)> loaded;
    // A load read the file's header (before decoding).
    std::function<void(const ZBPathString &)> headerRead;
    // A large-thumbnail load made a small thumbnail of at most 160 pixels.
    std::function<void(const ZBPathString &, const ZBImagePtr &)> smallThumbMade;
};

class NavFileLoad {
public:
    // What storing a result into the entry did.
    struct Stored {
        bool stored = false;         // the entry was updated (or the result was fit to be)
        bool headerLearned = false;  // the entry took its header from the decoded image
    };

    // A load operation of the type for the entry, or none when the type was
    // asked for already, is cached or failed. The operation reports to the
    // events for as long as they live.
    std::shared_ptr<ZBBlockOperation> createOperation(const ZBNavFileInfoPtr &info, ImageScaleType type,
                                                      bool highPriority,
                                                      const std::shared_ptr<const NavFileLoadEvents> &events);
    // The bits (imageScaleTypeBit) of the types asked for so far.
    qint64 requestedMask() const { return m_requestedMask; }

    // Stores a finished load into the file's entry. The reduced sizes are kept
    // only for the current file; a decode of an older state of the file is dropped.
    static Stored store(const ZBNavFileInfoPtr &entry, const NavLoadResult &result, bool current);

    // The operation name of a load: "load <type> <path>".
    static QString operationName(ImageScaleType type, const ZBPathString &path);

private:
    static void run(const ZBNavFileInfoPtr &info, ImageScaleType type, ZBBlockOperation *operation,
                    const std::weak_ptr<const NavFileLoadEvents> &events);
    static void makeSmallThumb(const ZBImagePtr &image, const ZBPathString &path, ZBBlockOperation *operation,
                               const std::weak_ptr<const NavFileLoadEvents> &events);

    qint64 m_requestedMask = 0;
};
