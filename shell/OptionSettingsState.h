#pragma once
// What the options window edits, without the window: working copies of the
// settings, the association rows, the page shown and whether anything changed.
// The window only draws this state and forwards clicks to it.
#include "shell/OptionFileAssociateItemInfo.h"

#include <QList>
#include <QStringList>

#include <functional>

class MainConfig;

using OptionTabType = qint64;

class OptionSettingsState {
public:
    // The settings of the two first pages.
    struct Values {
        bool mouseWheelEnabled = true;
        bool zoomWhileMouseWheel = false;
        bool animationZoom = true;
        bool keepZoomRatio = false;
        bool viewPhotosInSubfolder = false;
        qint64 filePropertyMask = 0;
        bool operator==(const Values &) const = default;
    };

    // The FileInfoTypes that have a check button, in the page's order; the
    // other bits of the mask are kept as they are.
    static const QList<int> &fileInfoTypesShown();

    // Reads the desktop's associations: true when the type opens with us.
    using AssociationReader = std::function<bool(const QString &type)>;

    explicit OptionSettingsState(const QStringList &readableTypes, bool sandboxed);

    // --- showing ---
    // Loads the working values from the store (a hidden window), re-reads the
    // rows unless this showing continues an associate-all showing, and takes
    // the page (0 keeps the current one).
    void show(MainConfig *config, OptionTabType tab, bool associateAll, bool wasVisible,
              const AssociationReader &isOurs);
    // The page stored at first load (1 to 3; anything else shows page 2).
    void loadStoredTab(MainConfig *config);
    void close();

    // --- pages ---
    OptionTabType curOptionTabType() const { return m_curTab; }
    // Choosing a page from the toolbar stores it at once.
    void chooseTab(OptionTabType tab, MainConfig *config);
    // The toolbar's pages: File Association only outside the sandbox.
    QList<OptionTabType> toolbarTabs() const;

    // --- edits (each returns whether it changed something) ---
    bool toggleMouseWheelEnabled();
    bool toggleAnimationZoom();
    bool toggleKeepZoomRatio();
    bool toggleViewPhotosInSubfolder();
    bool chooseWheelZoom(bool zoom);
    bool toggleFileInfo(int fileInfoType);
    bool clickAssociationRow(int row);

    // --- saving ---
    // Writes the values when dirty (then `posted` is true) and applies the
    // associations when a row was clicked or every type was offered.
    struct SaveResult {
        bool wroteSettings = false;
        bool appliedAssociations = false;
        QStringList associatedTypes;
    };
    SaveResult save(MainConfig *config, const std::function<void(const QStringList &types)> &applyAssociations);

    // After associations were applied: the rows as the desktop holds them now.
    void rereadRows(const AssociationReader &isOurs)
    {
        m_showedWithWantAssociatedFileTypes = false;
        readRows(isOurs);
    }

    const Values &values() const { return m_values; }
    bool dirty() const { return m_dirty; }
    bool showedWithWantAssociatedFileTypes() const { return m_showedWithWantAssociatedFileTypes; }
    const QList<OptionFileAssociateItemInfo> &rows() const { return m_rows; }
    bool radiosEnabled() const { return m_values.mouseWheelEnabled; }
    bool fileInfoShown(int fileInfoType) const;

private:
    void readRows(const AssociationReader &isOurs);

    QStringList m_readableTypes;
    bool m_sandboxed = false;
    Values m_values;
    bool m_dirty = false;
    bool m_associationsTouched = false;
    bool m_showedWithWantAssociatedFileTypes = false;
    OptionTabType m_curTab = 2;
    QList<OptionFileAssociateItemInfo> m_rows;
};
