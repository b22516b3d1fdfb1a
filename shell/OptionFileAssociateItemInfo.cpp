/*
 * Sorts the readable content types into rows of kinds 0 to 7 and works out which types a save
 * should claim. The rows pass through three steps in order: buildRows groups the types,
 * loadAssociatedState records which are ours, and typesToAssociate reads the check marks and that
 * record back. Between the last two the user may change rows, and a cleared record is what marks a
 * row as touched.
 */
#include "shell/OptionFileAssociateItemInfo.h"

#include "platform/Resources.h"
#include "platform/UniformTypes.h"

namespace {

// The type of kind 6, and also the parent type that buildRows tests the readable types against.
const QString kCameraRaw = QStringLiteral("image/x-dcraw");

} // namespace

QString OptionFileAssociateItemInfo::dispNameKey() const
{
    switch (m_infoType) {
    case 0: return QStringLiteral("IDS_NAME_JPG");
    case 1: return QStringLiteral("IDS_NAME_PNG");
    case 2: return QStringLiteral("IDS_NAME_TIF");
    case 3: return QStringLiteral("IDS_NAME_GIF");
    case 4: return QStringLiteral("IDS_NAME_BMP");
    case 5: return QStringLiteral("IDS_NAME_PSD");
    case 6: return QStringLiteral("IDS_NAME_ALLRAW");
    case 7: return QStringLiteral("IDS_NAME_OtherImageType");
    default: return QString();
    }
}

QString OptionFileAssociateItemInfo::dispName() const
{
    const QString key = dispNameKey();
    return key.isEmpty() ? QString() : Resources::string(key);
}

QString OptionFileAssociateItemInfo::fileUtiTypeByInfoType(FileAssociateInfoType infoType)
{
    switch (infoType) {
    case 0: return QStringLiteral("image/jpeg");
    case 1: return QStringLiteral("image/png");
    case 2: return QStringLiteral("image/tiff");
    case 3: return QStringLiteral("image/gif");
    case 4: return QStringLiteral("image/bmp");
    case 5: return QStringLiteral("image/vnd.adobe.photoshop");
    case 6: return kCameraRaw;
    default: return QString();
    }
}

// Kinds 0 to 5 hold at most their one type, kind 6 holds what conforms to camera raw, and kind 7
// collects the rest. With only image/png and image/bmp readable, the result is two rows, kinds 1
// and 4, so a row's index is not its kind.
QList<OptionFileAssociateItemInfo> OptionFileAssociateItemInfo::buildRows(const QStringList &readableTypes)
{
    QStringList known;
    for (FileAssociateInfoType t = 0; t <= 5; ++t)
        known.append(fileUtiTypeByInfoType(t));
    QStringList raw;
    for (const QString &type : readableTypes)
        if (UniformTypes::conformsTo(type, kCameraRaw))
            raw.append(type);

    QList<OptionFileAssociateItemInfo> rows;
    for (FileAssociateInfoType t = 0; t <= 7; ++t) {
        OptionFileAssociateItemInfo row(t);
        QStringList sub;
        if (t <= 5) {
            const QString own = fileUtiTypeByInfoType(t);
            if (readableTypes.contains(own))
                sub.append(own);
        } else if (t == 6) {
            sub = raw;
        } else {
            // Leaves out whatever an earlier kind covers, so no type lands in two rows; the last
            // test drops repeats in the input.
            for (const QString &type : readableTypes)
                if (!known.contains(type) && !raw.contains(type) && !sub.contains(type))
                    sub.append(type);
        }
        if (sub.isEmpty())
            continue;
        row.setArraySubFileTypes(sub);
        rows.append(row);
    }
    return rows;
}

void OptionFileAssociateItemInfo::loadAssociatedState(QList<OptionFileAssociateItemInfo> &rows,
                                                      const std::function<bool(const QString &type)> &isOurs)
{
    for (OptionFileAssociateItemInfo &row : rows) {
        QStringList ours;
        for (const QString &type : row.arraySubFileTypes())
            if (isOurs && isOurs(type))
                ours.append(type);
        // A row is checked only when all its types are ours. With two of three raw types ours it
        // is unchecked, yet those two are recorded, so that a save can keep them.
        row.setAssociated(!row.arraySubFileTypes().isEmpty() && ours.size() == row.arraySubFileTypes().size());
        row.setArrayPrevAssociatedSubFileTypes(ours);
    }
}

QStringList OptionFileAssociateItemInfo::typesToAssociate(const QList<OptionFileAssociateItemInfo> &rows)
{
    QStringList types;
    for (const OptionFileAssociateItemInfo &row : rows) {
        if (row.associated())
            types += row.arraySubFileTypes();
        else if (row.arrayPrevAssociatedSubFileTypes())
            types += *row.arrayPrevAssociatedSubFileTypes();
    }
    return types;
}
