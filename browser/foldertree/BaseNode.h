#pragma once
// The nodes of the browser's folder tree: the group heading, the user's
// places and pinned folders, and the subfolders below them, which a node
// lists from the file system only when it is expanded, and again only after
// the folder's own modification time changed.
#include "foundation/ZBFileDate.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The kind of a node, carried as "containerType".
using FolderNodeType = qint64;
enum : FolderNodeType {
    FolderNodeTypePlace = 0,
    FolderNodeTypeGroupHeading = 1,
    FolderNodeTypePinned = 2,
};

class BaseNode;
using BaseNodePtr = std::shared_ptr<BaseNode>;

class BaseNode {
public:
    BaseNode();
    virtual ~BaseNode() = default;
    BaseNode(const BaseNode &) = delete;
    BaseNode &operator=(const BaseNode &) = delete;

    QString nodeTitle() const { return m_nodeTitle; }
    void setNodeTitle(const QString &title) { m_nodeTitle = title; }
    QIcon nodeIcon() const { return m_nodeIcon; }
    void setNodeIcon(const QIcon &icon) { m_nodeIcon = icon; }
    // The folder's path for places and pinned folders; the heading's title for the heading.
    QString urlString() const { return m_urlString; }
    void setURL(const QString &url) { m_urlString = url; }
    FolderNodeType nodeType() const { return m_nodeType; }
    void setNodeType(FolderNodeType type) { m_nodeType = type; }

    bool isLeaf() const { return m_isLeaf; }
    // A leaf holds no children (a node cannot be its own child here).
    void setLeaf(bool leaf);
    const QList<BaseNodePtr> &children() const { return m_children; }
    void setChildren(const QList<BaseNodePtr> &children);
    void appendChild(const BaseNodePtr &child);
    bool removeChild(const BaseNode *child);
    BaseNode *parentNode() const { return m_parent; }
    qsizetype indexOfChild(const BaseNode *child) const;

    // Titles compared lower-cased: negative, 0 or positive.
    int compare(const BaseNode &other) const;

protected:
    QString m_nodeTitle;
    QList<BaseNodePtr> m_children;
    bool m_isLeaf = false;
    QIcon m_nodeIcon;
    QString m_urlString;
    FolderNodeType m_nodeType = FolderNodeTypePlace;
    BaseNode *m_parent = nullptr;
};

class ChildNode : public BaseNode {
public:
    explicit ChildNode(bool leaf = false);

    // Lists the subfolders when the folder changed since the last listing:
    // true when the children were listed anew. Hidden folders and entries
    // that are not folders are left out; linked folders count as folders.
    // The children come sorted by their titles (compare).
    bool buildChildren();
    // Whether the subfolders have been listed at least once.
    bool childrenListed() const { return m_listed; }

    std::optional<ZBFileDate> modDate() const { return m_modDate; }
    void setModDate(const std::optional<ZBFileDate> &date) { m_modDate = date; }
    QString rootString() const { return m_rootString; }
    void setRootString(const QString &root) { m_rootString = root; }

    // The display name of a folder: its last path component.
    static QString displayNameAtPath(const QString &path);

private:
    std::optional<ZBFileDate> m_modDate;
    QString m_rootString;
    bool m_listed = false;
};
using ChildNodePtr = std::shared_ptr<ChildNode>;
