/*
 * Fills the list box and the path list in step. The first change switches redraw off; paint
 * switches it on again and draws the batch at once, so it must also follow endRows.
 */
#include "app/ThreadListView.h"

ThreadListView::ThreadListView(CWnd& dialog, CListBox& list, CStringList& allPaths,
                               const CStringList& selPaths)
    : DialogScreen(dialog), m_list(list), m_allPaths(allPaths)
{
    m_remembered.reserve(static_cast<std::size_t>(selPaths.GetCount()));
    for (POSITION pos = selPaths.GetHeadPosition(); pos != nullptr;) {
        m_remembered.insert(static_cast<const char*>(selPaths.GetNext(pos)));
    }
}

int ThreadListView::addRow(const char* title, const char* path)
{
    hold();
    const int index = m_list.AddString(title);
    // A failed add gives a negative index and stores no path, keeping both counts equal.
    if (index >= 0) {
        m_allPaths.AddTail(path);
    }
    return index;
}

void ThreadListView::selectRow(int index)
{
    hold();
    // The range message packs both ends into 16-bit words: 65535 fits, 65536 would wrap to row 0.
    if (index <= 0xFFFF) {
        m_list.SendMessage(LB_SELITEMRANGE, TRUE, MAKELPARAM(index, index));
    } else {
        m_list.SendMessage(LB_SETSEL, TRUE, index);
    }
    m_lastSelected = index;
}

void ThreadListView::paint()
{
    if (!m_redrawOn) {
        m_list.SendMessage(WM_SETREDRAW, TRUE, 0);
        m_redrawOn = true;
    }
    ::RedrawWindow(m_list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

void ThreadListView::endRows()
{
    // Selecting the last row again with LB_SETSEL makes it the caret and scrolls it into view.
    if (m_lastSelected >= 0) {
        hold();
        m_list.SendMessage(LB_SETSEL, TRUE, m_lastSelected);
    }
}

void ThreadListView::hold()
{
    if (m_redrawOn) {
        m_list.SendMessage(WM_SETREDRAW, FALSE, 0);
        m_redrawOn = false;
    }
}
