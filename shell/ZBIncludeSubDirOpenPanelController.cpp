/*
 * Runs a modal open dialog for files and folders together or for folders alone, with an optional
 * check box for including subfolders. The stored choice is loaded before the dialog runs, the
 * toggled signal carries changes into m_includeSubDir, and a confirmed run writes the choice back
 * to the configuration. The dialog and the chosen URLs stay in members after the run, until the
 * next run replaces them.
 */
#include "shell/ZBIncludeSubDirOpenPanelController.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "kit/ZBOpenPanelWrapper.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <algorithm>

namespace {

// A file dialog in which files and folders can be confirmed together: Open
// with a folder selected takes the folder instead of entering it (a double
// click still enters it).
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool chooseFoldersToo = false;

protected:
    void accept() override
    {
        if (chooseFoldersToo) {
            const QStringList chosen = selectedFiles();
            // all_of is true for an empty list, hence the separate test for emptiness. A name that
            // does not exist falls through to QFileDialog, which deals with it in its usual way.
            if (!chosen.isEmpty()
                && std::all_of(chosen.begin(), chosen.end(), [](const QString &p) { return QFileInfo::exists(p); })) {
                // Calling QDialog directly skips QFileDialog's own accept, which would enter a
                // selected folder instead of returning it.
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
};

}

std::unique_ptr<ZBIncludeSubDirOpenPanelController> ZBIncludeSubDirOpenPanelController::includeSubDirOpenPanelController()
{
    return std::make_unique<ZBIncludeSubDirOpenPanelController>();
}

ZBIncludeSubDirOpenPanelController::ZBIncludeSubDirOpenPanelController() = default;
ZBIncludeSubDirOpenPanelController::~ZBIncludeSubDirOpenPanelController() = default;

void ZBIncludeSubDirOpenPanelController::awakeFromNib()
{
    setIncludeSubDirTitle(Resources::string(QStringLiteral("IDS_ViewPhotosInSubfolder")));
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    setIncludeSubDir(delegate && delegate->mainConfig() && delegate->mainConfig()->viewPhotosInSubfolder());
}

void ZBIncludeSubDirOpenPanelController::setIncludeSubDir(bool include)
{
    m_includeSubDir = include;
    // The member is already set here, so the toggled signal sent by setChecked only stores the
    // same value again.
    if (m_checkBox && m_checkBox->isChecked() != include)
        m_checkBox->setChecked(include);
}

void ZBIncludeSubDirOpenPanelController::setIncludeSubDirTitle(const QString &title)
{
    m_includeSubDirTitle = title;
    if (m_checkBox)
        m_checkBox->setText(title);
}

int ZBIncludeSubDirOpenPanelController::runModalOpenPanelWithDirectory(const QUrl &directory, bool canChooseFiles,
                                                                       bool canChooseSubDirectory)
{
    auto panel = std::make_unique<FilesAndFoldersDialog>();
    // Qt's own dialog is needed: a native one would bypass the accept override and has no Qt
    // layout to take the check box.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::DontResolveSymlinks, false);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    if (canChooseFiles) {
        panel->setFileMode(QFileDialog::ExistingFiles);
        panel->chooseFoldersToo = true;
        AppDelegate *delegate = AppDelegate::sharedDelegate();
        QStringList patterns;
        if (delegate) {
            // An extension such as jpg becomes *.jpg.
            for (const QString &ext : delegate->allowedFileExtensions())
                patterns << QStringLiteral("*.") + ext;
        }
        // Images first; every file on request.
        QStringList filters;
        // Without any extensions the image filter is left out, and the filter for all files is the
        // only one.
        if (!patterns.isEmpty())
            filters << QStringLiteral("%1 (%2)").arg(Resources::string(QStringLiteral("IDS_OpenPanelImages")),
                                                      patterns.join(QLatin1Char(' ')));
        filters << QStringLiteral("%1 (*)").arg(Resources::string(QStringLiteral("IDS_OpenPanelAllFiles")));
        panel->setNameFilters(filters);
    } else {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly, true);
    }

    if (canChooseSubDirectory) {
        // The dialog is the parent and deletes the check box along with itself.
        m_checkBox = new QCheckBox(panel.get());
        m_checkBox->setObjectName(QStringLiteral("includeSubDirCheckBox"));
        // Reads the configuration on every run with the check box, so a value given to
        // setIncludeSubDir beforehand is replaced here.
        awakeFromNib();
        m_checkBox->setText(m_includeSubDirTitle);
        m_checkBox->setChecked(m_includeSubDir);
        QObject::connect(m_checkBox, &QCheckBox::toggled, [this](bool on) { m_includeSubDir = on; });
        // rowCount() is the first row past the existing ones, so the box goes below everything
        // else and spans all columns.
        if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
            grid->addWidget(m_checkBox, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (directory.isValid() && directory.isLocalFile())
        panel->setDirectory(ZBPathString::pathWithFileURL(directory));

    // The member takes over the dialog and frees the one from an earlier run. The local pointer is
    // null from here on, so later steps go through m_openPanel.
    m_openPanel = std::move(panel);
    const int result = ZBOpenPanelWrapper().runModalForOpenPanel(*m_openPanel);
    // Cleared before the result is looked at, so a cancelled run leaves no URLs from an earlier
    // one.
    m_openFileURLs.clear();
    // Only a result of 1 takes the selection and saves the check box; after any other result the
    // configuration keeps its old value.
    if (result == 1) {
        for (const QString &path : m_openPanel->selectedFiles())
            m_openFileURLs.append(ZBPathString::fileURLWithPath(ZBPathString::pathWithQtPath(path)));
        if (canChooseSubDirectory) {
            AppDelegate *delegate = AppDelegate::sharedDelegate();
            if (delegate && delegate->mainConfig())
                delegate->mainConfig()->setViewPhotosInSubfolder(m_includeSubDir);
        }
    }
    return result;
}
