/*
 * Keeps a tree of titled nodes and fills a folder's node with its subfolders read from disk.
 * Parents own their children through shared pointers, while the way back up is a raw pointer that
 * the child-changing methods keep in step with the list. A listing reads the directory, builds one
 * node per subfolder, sorts them and swaps in the whole set, and a remembered modification time
 * lets later calls skip that work.
 */
#include "browser/foldertree/BaseNode.h"

#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

BaseNode::BaseNode() : m_nodeTitle(QStringLiteral("BaseNode Untitled")) {}

void BaseNode::setLeaf(bool leaf)
{
    m_isLeaf = leaf;
    setChildren({});
}

void BaseNode::setChildren(const QList<BaseNodePtr> &children)
{
    for (const BaseNodePtr &c : std::as_const(m_children)) {
        // A child that was meanwhile attached to another node keeps its new parent.
        if (c && c->m_parent == this)
            c->m_parent = nullptr;
    }
    m_children = children;
    for (const BaseNodePtr &c : std::as_const(m_children)) {
        if (c)
            c->m_parent = this;
    }
}

void BaseNode::appendChild(const BaseNodePtr &child)
{
    if (!child)
        return;
    child->m_parent = this;
    m_children.append(child);
}

bool BaseNode::removeChild(const BaseNode *child)
{
    const qsizetype i = indexOfChild(child);
    if (i < 0)
        return false;
    // Cleared before the removal, which may release the last reference to the child.
    m_children[i]->m_parent = nullptr;
    m_children.removeAt(i);
    return true;
}

qsizetype BaseNode::indexOfChild(const BaseNode *child) const
{
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child)
            return i;
    }
    return -1;
}

int BaseNode::compare(const BaseNode &other) const
{
    return m_nodeTitle.toLower().compare(other.m_nodeTitle.toLower());
}

ChildNode::ChildNode(bool leaf)
{
    m_nodeTitle = QString();
    m_isLeaf = leaf;
}

QString ChildNode::displayNameAtPath(const QString &path)
{
    const QString name = ZBPathString::lastPathComponent(path);
    return ZBPathString::displayString(name.isEmpty() ? path : name);
}

bool ChildNode::buildChildren()
{
    if (m_nodeType != FolderNodeTypePlace && m_nodeType != FolderNodeTypePinned)
        return false;
    const std::optional<ZBFileDate> now = ZBPathString(m_urlString, true).dateModified();
    // Skipping needs both times: if either is missing, the folder is listed again.
    if (m_listed && m_modDate && now && *m_modDate == *now)
        return false;
    // Taken before reading the directory, so a change made during the listing shows up as a newer
    // time on the next call.
    m_modDate = now;
    m_listed = true;

    QList<ChildNodePtr> found;
    // By the names' own bytes: a folder name that is not UTF-8 stays its folder.
    const QByteArray folder = ZBPathString::fileSystemRepresentation(ZBPathString::absolutePath(m_urlString));
    QList<QString> subfolders;
    // A folder that cannot be opened ends up with no children, yet counts as listed and returns
    // true.
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const QByteArray path = folder.endsWith('/') ? folder + entry->d_name : folder + '/' + entry->d_name;
            struct stat st;
            if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                subfolders.append(QDir::cleanPath(ZBPathString::stringWithFileSystemRepresentation(path)));
        }
        ::closedir(dir);
    }
    for (const QString &path : subfolders) {
        // The new node keeps the default type, a place, so it can be listed in turn.
        auto child = std::make_shared<ChildNode>();
        child->setURL(path);
        child->setNodeTitle(displayNameAtPath(path));
        child->setRootString(m_rootString);
        found.append(child);
    }
    std::stable_sort(found.begin(), found.end(), [](const ChildNodePtr &a, const ChildNodePtr &b) {
        const int c = a->compare(*b);
        // Titles that differ only in case get a fixed order: "Foo" comes before "foo".
        return c != 0 ? c < 0 : a->nodeTitle() < b->nodeTitle();
    });
    setChildren(QList<BaseNodePtr>(found.begin(), found.end()));
    return true;
}
