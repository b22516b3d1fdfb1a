/*
 * Presents a tree of nodes to Qt views as a one-column model. A hidden root node stands for the
 * invalid index, and a valid index carries a raw pointer to its node, so nodes have to stay alive
 * as long as views use their indexes. Changes go through the methods here, which wrap each edit of
 * the node lists in the begin and end calls that Qt requires. Folders are listed lazily:
 * hasChildren promises an expander first, and refreshChildren fetches the real rows.
 */
#include "browser/foldertree/FolderTreeModel.h"

FolderTreeModel::FolderTreeModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_shared<BaseNode>()) {}

BaseNode *FolderTreeModel::nodeForIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<BaseNode *>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::indexForNode(const BaseNode *node) const
{
    // The root has no index of its own, and a detached node has no row.
    if (!node || node == m_root.get() || !node->parentNode())
        return QModelIndex();
    const qsizetype row = node->parentNode()->indexOfChild(node);
    return row < 0 ? QModelIndex() : createIndex(int(row), 0, const_cast<BaseNode *>(node));
}

QModelIndex FolderTreeModel::appendNode(const BaseNodePtr &node, const QModelIndex &parent)
{
    BaseNode *p = nodeForIndex(parent);
    if (!node || !p)
        return QModelIndex();
    const int row = int(p->children().size());
    // Views must hear of the new row before the child list grows; an append puts it at the old
    // size.
    beginInsertRows(parent, row, row);
    p->appendChild(node);
    endInsertRows();
    return index(row, 0, parent);
}

bool FolderTreeModel::removeNode(const QModelIndex &index)
{
    BaseNode *node = nodeForIndex(index);
    if (!index.isValid() || !node || !node->parentNode())
        return false;
    // Taken while the node is still in the tree, since parent() reads the node behind the index.
    const QModelIndex parent = index.parent();
    beginRemoveRows(parent, index.row(), index.row());
    // This may destroy the node, so it is not touched afterwards.
    node->parentNode()->removeChild(node);
    endRemoveRows();
    return true;
}

void FolderTreeModel::clear()
{
    beginResetModel();
    m_root->setChildren({});
    endResetModel();
}

void FolderTreeModel::refreshChildren(const QModelIndex &index)
{
    auto *node = dynamic_cast<ChildNode *>(nodeForIndex(index));
    if (!index.isValid() || !node || node->urlString().isEmpty())
        return;
    // List into a copy first, so the model's rows change in two clean steps.
    const bool wasListed = node->childrenListed();
    // These shared pointers keep the old nodes alive until the views have dropped their rows.
    const QList<BaseNodePtr> old = node->children();
    if (!node->buildChildren())
        return;
    const QList<BaseNodePtr> fresh = node->children();
    // buildChildren has already swapped the list, so the old one goes back: during beginRemoveRows
    // the views must still find the rows they know. With 3 old and 5 new subfolders, rows 0 to 2
    // go and then rows 0 to 4 arrive. The nodes are new objects even for unchanged folders, so
    // indexes below this one must be fetched again after a refresh.
    node->setChildren(old);
    if (!old.isEmpty()) {
        beginRemoveRows(index, 0, int(old.size()) - 1);
        node->setChildren({});
        endRemoveRows();
    } else if (!wasListed) {
        // The row showed an expander before its first listing.
        emit dataChanged(index, index);
    }
    if (!fresh.isEmpty()) {
        beginInsertRows(index, 0, int(fresh.size()) - 1);
        node->setChildren(fresh);
        endInsertRows();
    }
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    BaseNode *p = nodeForIndex(parent);
    if (!p || column != 0 || row < 0 || row >= p->children().size())
        return QModelIndex();
    return createIndex(row, column, p->children()[row].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    BaseNode *node = nodeForIndex(child);
    if (!child.isValid() || !node)
        return QModelIndex();
    // For a top-level node this is the root, which yields the invalid index Qt expects.
    return indexForNode(node->parentNode());
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    BaseNode *p = nodeForIndex(parent);
    return p ? int(p->children().size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    BaseNode *p = nodeForIndex(parent);
    if (!p)
        return false;
    if (!p->children().isEmpty())
        return true;
    // A folder not listed yet may have subfolders.
    auto *c = dynamic_cast<ChildNode *>(p);
    // Once listed, an empty folder loses its expander.
    return c && parent.isValid() && !c->childrenListed()
           && (c->nodeType() == FolderNodeTypePlace || c->nodeType() == FolderNodeTypePinned);
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    BaseNode *node = nodeForIndex(index);
    if (!index.isValid() || !node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->nodeTitle();
    case Qt::ToolTipRole:
        return node->nodeType() == FolderNodeTypeGroupHeading ? QVariant() : QVariant(node->urlString());
    default:
        return QVariant();
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    BaseNode *node = nodeForIndex(index);
    if (!index.isValid() || !node)
        return Qt::NoItemFlags;
    if (node->nodeType() == FolderNodeTypeGroupHeading)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
