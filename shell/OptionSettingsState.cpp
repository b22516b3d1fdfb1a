/*
 * Holds the edited copies of the option values, the association rows, the current page and the
 * marks that decide what a save does. show fills the copies from MainConfig when the window was
 * hidden, the toggles change only the copies and mark them dirty, and save writes them back. close
 * drops only the marks, so discarded values are replaced when the next show reloads them. Wherever
 * a config pointer is taken it may be null, and the store is then left out.
 */
#include "shell/OptionSettingsState.h"

#include "foundation/MainConfig.h"

const QList<int> &OptionSettingsState::fileInfoTypesShown()
{
    static const QList<int> types = {0, 1, 2, 3, 18, 6, 7, 10, 8, 11};
    return types;
}

OptionSettingsState::OptionSettingsState(const QStringList &readableTypes, bool sandboxed)
    : m_readableTypes(readableTypes), m_sandboxed(sandboxed),
      m_rows(OptionFileAssociateItemInfo::buildRows(readableTypes))
{
}

void OptionSettingsState::loadStoredTab(MainConfig *config)
{
    const OptionTabType stored = config ? config->curOptionTabType() : 2;
    m_curTab = (stored >= 1 && stored <= 3) ? stored : 2;
    // Page 3 has no toolbar item in the sandbox, so a stored 3 becomes 2 here; the store itself
    // keeps its 3.
    if (m_curTab == 3 && m_sandboxed)
        m_curTab = 2;
}

void OptionSettingsState::readRows(const AssociationReader &isOurs)
{
    // The desktop is asked every time, whether or not we ever applied
    // associations: a type the user gave us elsewhere shows as checked.
    OptionFileAssociateItemInfo::loadAssociatedState(m_rows, isOurs);
}

void OptionSettingsState::show(MainConfig *config, OptionTabType tab, bool associateAll, bool wasVisible,
                               const AssociationReader &isOurs)
{
    if (associateAll) {
        m_showedWithWantAssociatedFileTypes = true;
        for (OptionFileAssociateItemInfo &row : m_rows) {
            row.setAssociated(true);
            row.setArrayPrevAssociatedSubFileTypes(std::nullopt);
        }
    } else if (!m_showedWithWantAssociatedFileTypes) {
        // Skipped while an associate-all showing has not been closed, because a fresh read could
        // uncheck the rows it checked.
        readRows(isOurs);
    }
    if (tab >= 1 && tab <= 3 && !(tab == 3 && m_sandboxed))
        m_curTab = tab;
    if (associateAll) {
        m_dirty = true;
        m_associationsTouched = true;
    }
    // A window already on screen may hold unsaved edits, so the store is read only when it was
    // hidden.
    if (!wasVisible && config) {
        m_values.zoomWhileMouseWheel = config->zoomWhileMouseWheel();
        m_values.animationZoom = config->animationZoom();
        m_values.keepZoomRatio = config->keepZoomScale();
        m_values.viewPhotosInSubfolder = config->viewPhotosInSubfolder();
        m_values.mouseWheelEnabled = config->mouseWheelEnabled();
        m_values.filePropertyMask = config->filePropertyMask();
    }
}

void OptionSettingsState::close()
{
    m_dirty = false;
    m_associationsTouched = false;
    m_showedWithWantAssociatedFileTypes = false;
}

void OptionSettingsState::chooseTab(OptionTabType tab, MainConfig *config)
{
    if (!toolbarTabs().contains(tab))
        return;
    m_curTab = tab;
    if (config)
        config->setCurOptionTabType(int(tab));
}

QList<OptionTabType> OptionSettingsState::toolbarTabs() const
{
    if (m_sandboxed)
        return {1, 2};
    return {1, 2, 3};
}

bool OptionSettingsState::toggleMouseWheelEnabled()
{
    m_values.mouseWheelEnabled = !m_values.mouseWheelEnabled;
    // The assignment itself yields the true that is returned, so two clicks that restore the old
    // value still leave the state dirty.
    return m_dirty = true;
}

bool OptionSettingsState::toggleAnimationZoom()
{
    m_values.animationZoom = !m_values.animationZoom;
    return m_dirty = true;
}

bool OptionSettingsState::toggleKeepZoomRatio()
{
    m_values.keepZoomRatio = !m_values.keepZoomRatio;
    return m_dirty = true;
}

bool OptionSettingsState::toggleViewPhotosInSubfolder()
{
    m_values.viewPhotosInSubfolder = !m_values.viewPhotosInSubfolder;
    return m_dirty = true;
}

bool OptionSettingsState::chooseWheelZoom(bool zoom)
{
    if (m_values.zoomWhileMouseWheel == zoom)
        return false;
    m_values.zoomWhileMouseWheel = zoom;
    return m_dirty = true;
}

bool OptionSettingsState::toggleFileInfo(int fileInfoType)
{
    if (!fileInfoTypesShown().contains(fileInfoType))
        return false;
    // The exclusive or flips one bit and leaves the others alone: mask 5 with type 2 gives 5 ^ 4 =
    // 1, and a second click gives 5 again.
    m_values.filePropertyMask ^= (qint64(1) << fileInfoType);
    return m_dirty = true;
}

bool OptionSettingsState::fileInfoShown(int fileInfoType) const
{
    // The range is tested first, since shifting by a negative count or past the width is
    // undefined; bit 63, the sign bit, is left out.
    return fileInfoType >= 0 && fileInfoType < 63 && (m_values.filePropertyMask & (qint64(1) << fileInfoType));
}

bool OptionSettingsState::clickAssociationRow(int row)
{
    if (row < 0 || row >= m_rows.size() || m_sandboxed)
        return false;
    OptionFileAssociateItemInfo &info = m_rows[row];
    info.setArrayPrevAssociatedSubFileTypes(std::nullopt);
    info.setAssociated(!info.associated());
    m_associationsTouched = true;
    return m_dirty = true;
}

OptionSettingsState::SaveResult OptionSettingsState::save(
    MainConfig *config, const std::function<void(const QStringList &types)> &applyAssociations)
{
    SaveResult result;
    // Associations change only when the user changed a row in this showing
    // (or took the offer to associate every type): an untouched OK never
    // gives away defaults set elsewhere.
    if (m_associationsTouched && !m_sandboxed) {
        result.associatedTypes = OptionFileAssociateItemInfo::typesToAssociate(m_rows);
        if (applyAssociations)
            applyAssociations(result.associatedTypes);
        result.appliedAssociations = true;
        // A second Apply does not set the associations again until another row is clicked.
        m_associationsTouched = false;
    }
    // Independent of the association step: without a config the associations are still applied,
    // while the values stay dirty and unwritten.
    if (m_dirty && config) {
        config->setMouseWheelEnabled(m_values.mouseWheelEnabled);
        config->setZoomWhileMouseWheel(m_values.zoomWhileMouseWheel);
        config->setAnimationZoom(m_values.animationZoom);
        config->setViewPhotosInSubfolder(m_values.viewPhotosInSubfolder);
        config->setFilePropertyMask(m_values.filePropertyMask);
        config->setKeepZoomScale(m_values.keepZoomRatio);
        m_dirty = false;
        config->save(false);
        result.wroteSettings = true;
    }
    return result;
}
