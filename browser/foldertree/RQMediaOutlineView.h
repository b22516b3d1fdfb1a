#pragma once
// The folder tree of the thumbnail browser: one group heading ("Folders")
// holding the home folder's Pictures, Desktop, Documents and Downloads (from
// the XDG user folders) and then the pinned folders. Choosing a folder posts
// "OSOutlineViewSelectionChanged" with the dictionary {"container": path,
// "containerType": node type} as its object (none when nothing is chosen).
// The content is built 0.1 s after the tree is handed its model; selections
// made while building are not announced.
#include "browser/foldertree/FolderTreeModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

// Draws one row: a 16 x 16 icon and the title, and the row's own selection
// (grey, lighter while the tree has the focus).
class RQImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RQImageAndTextCell(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The grey of the selection: 225/255 when the tree has the focus in the active window, else 180/255.
    static int selectionGrey(bool focused);
};

class RQMediaOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit RQMediaOutlineView(QWidget *parent = nullptr);

    FolderTreeModel *sourceTreeController() const { return m_model; }
    // Takes the model and builds the content 0.1 s later.
    void initWithNSTreeController(FolderTreeModel *model);
    bool buildingOSView() const { return m_building; }
    bool isBuilt() const { return m_built; }

    // Builds the content now (what the timer runs).
    void populateSourceViewContents();
    void addPlaceSection();
    // Pins a folder: a node at the end of the group, then chosen.
    void addChild_EX(const QString &path, FolderNodeType type);
    // Chooses a folder's node: a place or pinned folder, or a subfolder below
    // one (the folders above it listed and expanded on the way), scrolled into
    // view. False, choosing nothing, when no node of the tree leads to it.
    bool selectFolderNode(const QString &path);
    static bool isSpecialGroup(const BaseNode *node);
    // The first selected node, or none.
    BaseNode *selectedNode() const;
    QModelIndex groupIndex() const;
    void outlineViewDoubleClicked();

    // The home places, in order: Pictures, Desktop, Documents, Downloads.
    static QStringList placePaths();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void postSelection();
    // The selection grey, also behind the expander of a selected row.
    void updateHighlight();
    BaseNodePtr makeFolderNode(const QString &path, FolderNodeType type) const;

    QPointer<FolderTreeModel> m_model;
    bool m_building = false;
    bool m_built = false;
    const BaseNode *m_announced = nullptr;   // the folder last announced (none: nothing chosen)
};
