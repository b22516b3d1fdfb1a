/*
 * Keeps the set of selected indexes together with an anchor, where a range starts, and a focus,
 * the index last reached. Clicks, key moves and rubber bands each build a complete new set and
 * pass it to assign, which enforces single selection and reports whether the set changed. Callers
 * update anchor and focus before assign, since it consults the focus.
 */
#include "platform/ImageBrowserSelection.h"

#include <algorithm>

void ImageBrowserSelection::setAllowsMultipleSelection(bool multiple)
{
    m_multiple = multiple;
    // Turning multiple selection off keeps the lowest index, whatever the focus is.
    if (!multiple && m_indexes.size() > 1)
        assign({*m_indexes.begin()});
}

bool ImageBrowserSelection::assign(std::set<qsizetype> next)
{
    if (!m_multiple && next.size() > 1) {
        // In single selection the focused index wins if it is in the new set, otherwise the
        // lowest.
        const qsizetype keep = m_focus && next.count(*m_focus) ? *m_focus : *next.begin();
        next = {keep};
    }
    if (next == m_indexes)
        return false;
    m_indexes = std::move(next);
    return true;
}

bool ImageBrowserSelection::setIndexes(const std::set<qsizetype> &indexes)
{
    std::set<qsizetype> next;
    for (qsizetype i : indexes) {
        if (i >= 0)
            next.insert(i);
    }
    // An empty set leaves anchor and focus as they were, so a later extending click can still
    // start from the old anchor.
    if (!next.empty()) {
        m_anchor = *next.begin();
        m_focus = *next.begin();
    }
    return assign(std::move(next));
}

bool ImageBrowserSelection::clickItem(qsizetype index, int modifiers)
{
    if (index < 0)
        return false;
    // The anchor stays put, so repeated extending clicks pivot on it: from anchor 3, a click on 6
    // selects 3 to 6, and one on 1 then selects 1 to 3. With Toggle the range is added to the
    // selection instead of replacing it.
    if ((modifiers & Extend) && m_anchor && m_multiple) {
        const qsizetype a = std::min(*m_anchor, index), b = std::max(*m_anchor, index);
        std::set<qsizetype> next = (modifiers & Toggle) ? m_indexes : std::set<qsizetype>{};
        for (qsizetype i = a; i <= b; ++i)
            next.insert(i);
        m_focus = index;
        return assign(std::move(next));
    }
    m_anchor = index;
    m_focus = index;
    if ((modifiers & Toggle) && m_multiple) {
        std::set<qsizetype> next = m_indexes;
        // erase returns 0 when the index was not selected, and then it is added.
        if (!next.erase(index))
            next.insert(index);
        return assign(std::move(next));
    }
    return assign({index});
}

bool ImageBrowserSelection::clickBackground(int modifiers)
{
    if (modifiers & (Toggle | Extend))
        return false;
    return assign({});
}

void ImageBrowserSelection::beginRubberBand(int modifiers)
{
    m_bandModifiers = modifiers;
    m_bandBase = (modifiers & (Toggle | Extend)) ? m_indexes : std::set<qsizetype>{};
}

bool ImageBrowserSelection::updateRubberBand(const QList<qsizetype> &touched)
{
    // Starting from the saved base each time lets cells the band has left regain their earlier
    // state. With Toggle and base {2, 5}, touching 5 and 6 gives {2, 6}; shrinking to 6 alone
    // gives {2, 5, 6}.
    std::set<qsizetype> next = m_bandBase;
    for (qsizetype i : touched) {
        if (m_bandModifiers & Toggle) {
            if (!next.erase(i))
                next.insert(i);
        } else {
            next.insert(i);
        }
    }
    if (!touched.isEmpty() && !(m_bandModifiers & (Toggle | Extend))) {
        m_anchor = touched.first();
        m_focus = touched.last();
    }
    return assign(std::move(next));
}

bool ImageBrowserSelection::selectAll(qsizetype count)
{
    if (!m_multiple)
        return false;
    std::set<qsizetype> next;
    for (qsizetype i = 0; i < count; ++i)
        next.insert(next.end(), i);
    return assign(std::move(next));
}

bool ImageBrowserSelection::moveTo(qsizetype index, bool extend)
{
    if (index < 0)
        return false;
    if (extend && m_anchor && m_multiple) {
        m_focus = index;
        const qsizetype a = std::min(*m_anchor, index), b = std::max(*m_anchor, index);
        std::set<qsizetype> next;
        for (qsizetype i = a; i <= b; ++i)
            next.insert(i);
        return assign(std::move(next));
    }
    m_anchor = index;
    m_focus = index;
    return assign({index});
}

bool ImageBrowserSelection::clampToCount(qsizetype count)
{
    if (m_anchor && *m_anchor >= count)
        m_anchor.reset();
    if (m_focus && *m_focus >= count)
        m_focus.reset();
    // The set is ordered, so everything before the first index not below count survives: {1, 4, 7}
    // with count 5 becomes {1, 4}.
    std::set<qsizetype> next(m_indexes.begin(), m_indexes.lower_bound(std::max<qsizetype>(0, count)));
    return assign(std::move(next));
}

QList<qsizetype> ImageBrowserSelection::indexesAfterMove(const QList<qsizetype> &moved, qsizetype destination)
{
    // destination counts positions before the move, so moved items in front of it shift it down.
    // Moving 1, 2 and 6 to 5 has two in front, and they land at 3, 4 and 5.
    const qsizetype before = std::count_if(moved.begin(), moved.end(), [&](qsizetype i) { return i < destination; });
    QList<qsizetype> out;
    for (qsizetype k = 0; k < moved.size(); ++k)
        out.append(destination - before + k);
    return out;
}
