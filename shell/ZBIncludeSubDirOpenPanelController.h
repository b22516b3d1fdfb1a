#pragma once
// The Open panel of the Open command and of the sandbox-access tip: files and
// folders can be chosen together, several at once; for the Open command an
// accessory check box offers to include subfolders and the choice is stored
// in the settings when the user confirms.
#include <QCheckBox>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>

class QFileDialog;

class ZBIncludeSubDirOpenPanelController {
public:
    static std::unique_ptr<ZBIncludeSubDirOpenPanelController> includeSubDirOpenPanelController();
    ZBIncludeSubDirOpenPanelController();
    ~ZBIncludeSubDirOpenPanelController();

    // Runs the panel modally; 1 when the user confirmed.
    int runModalOpenPanelWithDirectory(const QUrl &directory, bool canChooseFiles, bool canChooseSubDirectory);
    QList<QUrl> openFileURLs() const { return m_openFileURLs; }

    bool includeSubDir() const { return m_includeSubDir; }
    void setIncludeSubDir(bool include);
    QString includeSubDirTitle() const { return m_includeSubDirTitle; }
    void setIncludeSubDirTitle(const QString &title);

    // The panel of the last run (while it runs: the accessory is its check box).
    QFileDialog *openPanel() const { return m_openPanel.get(); }
    // The accessory check box, made when the accessory is offered.
    QCheckBox *accessoryCheckBox() const { return m_checkBox; }

private:
    void awakeFromNib();
    std::unique_ptr<QFileDialog> m_openPanel;
    QPointer<QCheckBox> m_checkBox;
    bool m_includeSubDir = false;
    QString m_includeSubDirTitle;
    QList<QUrl> m_openFileURLs;
};
