#pragma once
// The selection rules of the image browser grid, without widgets: a click
// chooses one cell, Ctrl-click toggles one, Shift-click selects the range
// from the anchor, a rubber band selects what it touches (with Ctrl toggled
// against, with Shift added to the selection it started from), Ctrl+A
// selects everything, and arrow keys move (with Shift extending from the
// anchor). Without multiple selection every rule leaves at most one index.
#include <QList>
#include <optional>
#include <set>

class ImageBrowserSelection {
public:
    enum Modifier { None = 0, Toggle = 1, Extend = 2 };

    bool allowsMultipleSelection() const { return m_multiple; }
    void setAllowsMultipleSelection(bool multiple);

    const std::set<qsizetype> &indexes() const { return m_indexes; }
    QList<qsizetype> sortedIndexes() const { return QList<qsizetype>(m_indexes.begin(), m_indexes.end()); }
    bool contains(qsizetype index) const { return m_indexes.count(index) > 0; }
    bool isEmpty() const { return m_indexes.empty(); }
    std::optional<qsizetype> anchor() const { return m_anchor; }
    // The cell keyboard moves start from (the last one clicked or moved to).
    std::optional<qsizetype> focus() const { return m_focus; }

    // Each answers whether the selection changed.
    bool setIndexes(const std::set<qsizetype> &indexes);
    bool clickItem(qsizetype index, int modifiers);
    bool clickBackground(int modifiers);
    // A rubber band: call begin at the press, then update with the indexes
    // the band touches now.
    void beginRubberBand(int modifiers);
    bool updateRubberBand(const QList<qsizetype> &touched);
    bool selectAll(qsizetype count);
    // The keyboard moved the focus to index.
    bool moveTo(qsizetype index, bool extend);
    // The grid now holds count items: indexes at or past it leave.
    bool clampToCount(qsizetype count);
    // Where items stand after the ones at moved (ascending) were moved to
    // stand, in their order, before destination (an index before the move).
    static QList<qsizetype> indexesAfterMove(const QList<qsizetype> &moved, qsizetype destination);

private:
    bool assign(std::set<qsizetype> next);

    std::set<qsizetype> m_indexes;
    std::optional<qsizetype> m_anchor;
    std::optional<qsizetype> m_focus;
    bool m_multiple = true;
    std::set<qsizetype> m_bandBase;
    int m_bandModifiers = None;
};
