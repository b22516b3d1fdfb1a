#include "browser/foldertree/BaseNode.h"

#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

BaseNode::BaseNode() : m_nodeTitle(QStringLiteral("BaseNode Untitled")) {}

void BaseNode::setLeaf(bool leaf)
{
    m_isLeaf = leaf;
    setChildren({});
}

void BaseNode::setChildren(const QList<BaseNodePtr> &children)
{
    for (const BaseNodePtr &c : std::as_const(m_children)) {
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
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

bool ChildNode::buildChildren()
{
    if (m_nodeType != FolderNodeTypePlace && m_nodeType != FolderNodeTypePinned)
        return false;
    const std::optional<ZBFileDate> now = ZBPathString(m_urlString, true).dateModified();
    if (m_listed && m_modDate && now && *m_modDate == *now)
        return false;
    m_modDate = now;
    m_listed = true;

    QList<ChildNodePtr> found;
    const QFileInfoList entries =
        QDir(m_urlString).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')) || !entry.isDir())
            continue;
        auto child = std::make_shared<ChildNode>();
        child->setURL(entry.absoluteFilePath());
        child->setNodeTitle(displayNameAtPath(entry.absoluteFilePath()));
        child->setRootString(m_rootString);
        found.append(child);
    }
    std::stable_sort(found.begin(), found.end(), [](const ChildNodePtr &a, const ChildNodePtr &b) {
        const int c = a->compare(*b);
        return c != 0 ? c < 0 : a->nodeTitle() < b->nodeTitle();
    });
    setChildren(QList<BaseNodePtr>(found.begin(), found.end()));
    return true;
}
