#pragma once
// The folder tree's content as an item model over its nodes: the group
// heading at the top with the places and pinned folders below it, and each
// folder's subfolders once it was expanded. Headings cannot be selected.
#include "browser/foldertree/BaseNode.h"

#include <QAbstractItemModel>

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject *parent = nullptr);

    BaseNode *nodeForIndex(const QModelIndex &index) const;
    QModelIndex indexForNode(const BaseNode *node) const;
    const QList<BaseNodePtr> &topLevelNodes() const { return m_root->children(); }

    // Appends a node below parent (the top level for an invalid index); the
    // new node's index.
    QModelIndex appendNode(const BaseNodePtr &node, const QModelIndex &parent = QModelIndex());
    bool removeNode(const QModelIndex &index);
    void clear();
    // Brings a folder's subfolders up to date (before it is shown expanded).
    void refreshChildren(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    BaseNodePtr m_root;
};
