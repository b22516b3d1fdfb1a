/*
 * Shows the folder tree as a dark sidebar and announces the chosen folder to the rest of the
 * program. After a model is attached, a short delay passes before one heading is filled with the
 * standard places and the pinned folders. Expanding a row makes the model list that folder, and
 * selecting one, by click or from code, runs through selectionChanged to postSelection, which
 * posts a notification. Two flags guard the start: one mutes announcements while the tree is being
 * filled, the other keeps it from being filled twice. Until the heading exists, adding or
 * selecting a folder does nothing.
 */
#include "browser/foldertree/RQMediaOutlineView.h"

#include "foundation/MainConfig.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QPainter>
#include <QStandardPaths>

int RQImageAndTextCell::selectionGrey(bool focused) { return focused ? 225 : 180; }

void RQImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *model = qobject_cast<const FolderTreeModel *>(index.model());
    BaseNode *node = model ? model->nodeForIndex(index) : nullptr;
    if (!node)
        return;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const auto *view = qobject_cast<const QWidget *>(option.widget);
    if (selected) {
        // Keyboard focus alone is not enough: in an inactive window the selection takes the darker
        // grey.
        const bool focused = view && view->hasFocus() && view->window()->isActiveWindow();
        const int g = selectionGrey(focused);
        painter->fillRect(option.rect, QColor(g, g, g));
    }
    QRect r = option.rect;
    const bool heading = node->nodeType() == FolderNodeTypeGroupHeading;
    if (!heading && !node->urlString().isEmpty()) {
        // Folders listed below a place get the plain folder icon.
        static const QIcon folder = QFileIconProvider().icon(QFileIconProvider::Folder);
        const QIcon icon = node->nodeIcon().isNull() ? folder : node->nodeIcon();
        // In a row 22 high the icon starts 3 below the top. It covers left + 3 to left + 18, so
        // the text begins at left + 22.
        const QRect iconRect(r.left() + 3, r.top() + (r.height() - 16) / 2, 16, 16);
        icon.paint(painter, iconRect);
        r.setLeft(iconRect.right() + 4);
    } else {
        r.setLeft(r.left() + 3);
    }
    QFont font = option.font;
    font.setPointSizeF(heading ? 8.5 : 9.5);
    font.setBold(heading);
    painter->setFont(font);
    painter->setPen(selected ? QColor(Qt::black) : (heading ? QColor(150, 150, 150) : QColor(Qt::white)));
    // Measured with the font set above and the width left beside the icon; the middle is cut, so
    // both the start and the end of a long name stay readable.
    const QString text = painter->fontMetrics().elidedText(node->nodeTitle(), Qt::ElideMiddle, r.width() - 2);
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    painter->restore();
}

QSize RQImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Leaves room for the 16-pixel icon even with a small font.
    s.setHeight(std::max(s.height(), 22));
    return s;
}

RQMediaOutlineView::RQMediaOutlineView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("sourceTreeView"));
    setHeaderHidden(true);
    setItemDelegate(new RQImageAndTextCell(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // outlineViewDoubleClicked toggles the row itself; with the built-in toggle also on, the two
    // would cancel each other.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setAllColumnsShowFocus(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f));
    p.setColor(QPalette::Text, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    connect(this, &QTreeView::doubleClicked, this, [this] { outlineViewDoubleClicked(); });
    // Fires for expansions by the user and by expand() alike, so each of them brings the
    // subfolders up to date.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (m_model)
            m_model->refreshChildren(index);
    });
    verticalScrollBar()->setValue(0);
    updateHighlight();
}

void RQMediaOutlineView::updateHighlight()
{
    const int g = RQImageAndTextCell::selectionGrey(hasFocus() && window()->isActiveWindow());
    QPalette p = palette();
    // The delegate fills only its own cell. Setting the same grey in both colour groups makes
    // whatever the tree paints with the highlight colour match it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Highlight, QColor(g, g, g));
    setPalette(p);
}

void RQMediaOutlineView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    updateHighlight();
}

void RQMediaOutlineView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    updateHighlight();
}

void RQMediaOutlineView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    // The grey depends on the window being active as well as on the focus.
    if (event->type() == QEvent::ActivationChange)
        updateHighlight();
}

void RQMediaOutlineView::initWithNSTreeController(FolderTreeModel *model)
{
    m_model = model;
    setModel(model);
    // The view may be destroyed before the delay ends, in which case the pointer reads null and
    // nothing is filled.
    QPointer<RQMediaOutlineView> self(this);
    performAfterDelay(0.1, [self] {
        if (self)
            self->populateSourceViewContents();
    });
}

QStringList RQMediaOutlineView::placePaths()
{
    return {QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
}

// The node starts unlisted, so it shows an expander until its first refresh. An empty path yields
// a node without title or icon.
BaseNodePtr RQMediaOutlineView::makeFolderNode(const QString &path, FolderNodeType type) const
{
    auto node = std::make_shared<ChildNode>(false);
    node->setURL(path);
    node->setNodeType(type);
    if (!path.isEmpty()) {
        node->setNodeTitle(ChildNode::displayNameAtPath(path));
        // The desktop's icon of the folder (a themed Pictures or Downloads icon).
        static QFileIconProvider icons;
        const QFileInfo info(path);
        // A path that is not an existing folder still gets a row, with the generic folder icon.
        node->setNodeIcon(info.isDir() ? icons.icon(info) : icons.icon(QFileIconProvider::Folder));
    }
    return node;
}

void RQMediaOutlineView::populateSourceViewContents()
{
    // A second call, such as after attaching a model again, must not add the heading twice.
    if (!m_model || m_built)
        return;
    m_building = true;
    hide();
    addPlaceSection();
    // No folder is chosen when the tree appears.
    clearSelection();
    // Clearing the selection leaves the current index in place, so that is reset separately.
    setCurrentIndex(QModelIndex());
    // Reset only after the selection is cleared, so that none of the steps above is announced.
    m_building = false;
    show();
    m_built = true;
}

void RQMediaOutlineView::addPlaceSection()
{
    if (!m_model)
        return;
    auto heading = std::make_shared<ChildNode>(false);
    const QString title = Resources::string(QStringLiteral("IDS_Folders"));
    heading->setNodeTitle(title);
    heading->setURL(title);
    heading->setNodeType(FolderNodeTypeGroupHeading);
    // The heading goes in first because its index is the parent for the rows that follow.
    const QModelIndex group = m_model->appendNode(heading);
    for (const QString &path : placePaths())
        m_model->appendNode(makeFolderNode(path, FolderNodeTypePlace), group);
    if (MainConfig *config = mainConfig()) {
        for (const QString &path : config->favoriteFolders())
            m_model->appendNode(makeFolderNode(path, FolderNodeTypePinned), group);
    }
    // The refresh this triggers leaves the rows alone, since buildChildren refuses to list a
    // heading.
    expand(group);
}

// The heading is the first top-level row; before it is added, the model returns an invalid index
// here.
QModelIndex RQMediaOutlineView::groupIndex() const { return m_model ? m_model->index(0, 0) : QModelIndex(); }

void RQMediaOutlineView::addChild_EX(const QString &path, FolderNodeType type)
{
    const QModelIndex group = groupIndex();
    if (!m_model || !group.isValid())
        return;
    const QModelIndex added = m_model->appendNode(makeFolderNode(path, type), group);
    // Selecting the new row also announces it through selectionChanged.
    selectionModel()->setCurrentIndex(added, QItemSelectionModel::ClearAndSelect);
}

bool RQMediaOutlineView::selectFolderNode(const QString &path)
{
    const QModelIndex group = groupIndex();
    if (!m_model || !group.isValid() || path.isEmpty())
        return false;
    auto leadsTo = [&path](const QString &folder) {
        // The trailing slash keeps the match to whole path components: "/a/b" leads to "/a/b/c"
        // but not to "/a/bc".
        return folder == path || (!folder.isEmpty() && path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')));
    };
    // The deepest place or pinned folder that holds the folder.
    QModelIndex at;
    qsizetype atLength = -1;
    for (int row = 0; row < m_model->rowCount(group); ++row) {
        const QModelIndex index = m_model->index(row, 0, group);
        const BaseNode *node = m_model->nodeForIndex(index);
        // The longest match wins, so "/home/u/Pictures/Trips" starts from a pinned
        // "/home/u/Pictures" rather than from "/home/u". For equal paths the upper row is kept, as
        // a later one is not longer.
        if (node && leadsTo(node->urlString()) && node->urlString().size() > atLength) {
            at = index;
            atLength = node->urlString().size();
        }
    }
    if (!at.isValid())
        return false;
    // Down through the subfolders.
    while (m_model->nodeForIndex(at)->urlString() != path) {
        // Refreshed before the child indexes are taken, because a new listing replaces the child
        // nodes. Each round goes one folder deeper, until the path matches or no child leads on.
        m_model->refreshChildren(at);
        QModelIndex next;
        for (int row = 0; row < m_model->rowCount(at) && !next.isValid(); ++row) {
            const QModelIndex child = m_model->index(row, 0, at);
            const BaseNode *node = m_model->nodeForIndex(child);
            if (node && leadsTo(node->urlString()))
                next = child;
        }
        if (!next.isValid())
            return false;   // hidden, or gone meanwhile
        // Only folders above the target are opened; the target itself is selected without being
        // expanded.
        expand(at);
        at = next;
    }
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
    return true;
}

bool RQMediaOutlineView::isSpecialGroup(const BaseNode *node)
{
    return node && node->nodeType() == FolderNodeTypeGroupHeading;
}

BaseNode *RQMediaOutlineView::selectedNode() const
{
    if (!m_model || !selectionModel())
        return nullptr;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    // Single selection in a one-column tree gives one index at most.
    return rows.isEmpty() ? nullptr : m_model->nodeForIndex(rows.first());
}

void RQMediaOutlineView::outlineViewDoubleClicked()
{
    BaseNode *node = selectedNode();
    if (!node || !m_model)
        return;
    const QModelIndex index = m_model->indexForNode(node);
    // Opening a row here emits the expanded signal, which refreshes its subfolders.
    setExpanded(index, !isExpanded(index));
}

void RQMediaOutlineView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The base class goes first so that the view has handled the change before observers hear of
    // it.
    QTreeView::selectionChanged(selected, deselected);
    if (!m_building)
        postSelection();
}

void RQMediaOutlineView::postSelection()
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (rows.size() > 1)
        return;
    BaseNode *chosen = rows.isEmpty() ? nullptr : m_model->nodeForIndex(rows.first());
    // Compared by node address, with null for no selection, so repeated signals for the same row
    // stay silent.
    if (chosen == m_announced)
        return;   // only changes are announced
    // Stored before posting, so if an observer changes the selection during the call, that change
    // is compared with the new choice.
    m_announced = chosen;
    Notification n;
    n.name = QStringLiteral("OSOutlineViewSelectionChanged");
    // With nothing selected the notification still goes out, but without a value, which tells
    // observers that the choice was cleared.
    if (chosen) {
        if (BaseNode *node = chosen) {
            n.objectValue = QVariantMap{{QStringLiteral("container"), node->urlString()},
                                        {QStringLiteral("containerType"), node->nodeType()}};
        }
    }
    NotificationCenter::defaultCenter().postNotification(n);
}
