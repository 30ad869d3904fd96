/*
 * Appends the scan's rows to the list box and restores the remembered selection. The constructor
 * hashes the remembered paths, isRemembered probes that table, and selectRow takes an index such
 * as addRow returns. Changes go through hold, which leaves redraw off until paint, so a paint must
 * follow endRows.
 */
#include "app/ThreadListView.h"

#include <cstdint>
#include <cstring>

namespace {

// FNV-1a of the text's bytes.
std::uint32_t hashOf(const char* text)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        h = (h ^ *p) * 16777619u;
    }
    return h;
}

} // namespace

ThreadListView::ThreadListView(CWnd& dialog, CListBox& list, CStringList& allPaths,
                               const CStringList& selPaths)
    : DialogScreen(dialog), m_list(list), m_allPaths(allPaths)
{
    // Nine paths give 32 slots. At least half stay free, so each probe ends at a nullptr.
    std::size_t slots = 16;
    while (slots < 2 * static_cast<std::size_t>(selPaths.GetCount())) {
        slots *= 2;
    }
    m_remembered.assign(slots, nullptr);
    for (POSITION pos = selPaths.GetHeadPosition(); pos != nullptr;) {
        const char* path = selPaths.GetNext(pos);
        std::size_t at = hashOf(path) & (slots - 1);
        // A path listed twice stops at its own slot and takes no second one.
        while (m_remembered[at] != nullptr && std::strcmp(m_remembered[at], path) != 0) {
            at = (at + 1) & (slots - 1);
        }
        m_remembered[at] = path;
    }
}

bool ThreadListView::isRemembered(const char* path)
{
    const std::size_t mask = m_remembered.size() - 1;
    for (std::size_t at = hashOf(path) & mask; m_remembered[at] != nullptr; at = (at + 1) & mask) {
        if (std::strcmp(m_remembered[at], path) == 0) {
            return true;
        }
    }
    return false;
}

int ThreadListView::addRow(const char* title, const char* path)
{
    hold();
    const int index = m_list.AddString(title);
    // A failed append gives a negative index and adds no path, keeping rows and paths in step.
    if (index >= 0) {
        m_allPaths.AddTail(path);
    }
    return index;
}

void ThreadListView::selectRow(int index)
{
    hold();
    // MAKELPARAM keeps 16 bits of each number: row 65536 would arrive as row 0.
    if (index <= 0xFFFF) {
        m_list.SendMessage(LB_SELITEMRANGE, TRUE, MAKELPARAM(index, index));
    } else {
        m_list.SendMessage(LB_SETSEL, TRUE, index);
    }
    m_lastSelected = index;
}

void ThreadListView::paint()
{
    // Redraw must be on before RedrawWindow, or the list would not draw its new rows.
    if (!m_redrawOn) {
        m_list.SendMessage(WM_SETREDRAW, TRUE, 0);
        m_redrawOn = true;
    }
    ::RedrawWindow(m_list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

void ThreadListView::endRows()
{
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
