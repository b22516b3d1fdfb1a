#pragma once
// One row of the file-association page: a kind of image (JPEG, PNG, …, other
// types) standing for one or more content types, and whether this program is
// their default viewer.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

using FileAssociateInfoType = qint64;

class OptionFileAssociateItemInfo {
public:
    explicit OptionFileAssociateItemInfo(FileAssociateInfoType infoType) : m_infoType(infoType) {}

    FileAssociateInfoType infoType() const { return m_infoType; }
    bool isRawType() const { return m_infoType == 6; }
    bool isOthersType() const { return m_infoType == 7; }
    // The display name's string key ("" for an unknown kind).
    QString dispNameKey() const;
    QString dispName() const;

    bool associated() const { return m_associated; }
    void setAssociated(bool a) { m_associated = a; }
    const QStringList &arraySubFileTypes() const { return m_subTypes; }
    void setArraySubFileTypes(const QStringList &t) { m_subTypes = t; }
    // The sub-types that were ours when the row was last read; none after the
    // user clicked the row.
    const std::optional<QStringList> &arrayPrevAssociatedSubFileTypes() const { return m_prevAssociated; }
    void setArrayPrevAssociatedSubFileTypes(const std::optional<QStringList> &t) { m_prevAssociated = t; }

    // The content type of a kind (a MIME name), empty for raw, others and
    // unknown kinds.
    static QString fileUtiTypeByInfoType(FileAssociateInfoType infoType);

    // The rows for the readable types: JPEG, PNG, TIFF, GIF, BMP, PSD when
    // readable, camera raw, then every other readable type; empty rows left out.
    static QList<OptionFileAssociateItemInfo> buildRows(const QStringList &readableTypes);

    // Reads each row's state: its sub-types now ours, and whether all are.
    static void loadAssociatedState(QList<OptionFileAssociateItemInfo> &rows,
                                    const std::function<bool(const QString &type)> &isOurs);

    // The types a save hands over: every sub-type of a checked row; of an
    // unchecked row that the user did not touch, the sub-types that were ours.
    static QStringList typesToAssociate(const QList<OptionFileAssociateItemInfo> &rows);

private:
    FileAssociateInfoType m_infoType;
    bool m_associated = false;
    QStringList m_subTypes;
    std::optional<QStringList> m_prevAssociated;
};
