// The dialog's thread list as the folder scan fills it (one Refresh).
//
// A list box painted for every appended row costs Wine a redraw of its
// scroll bar each time, milliseconds a row once the list scrolls. So the
// list's redraw is held off from the first change after a paint, and the
// scan paints it when it is due (redraw on, the whole window with its
// scroll bar redrawn now); before a question the scan paints it too, and
// redraw stays on while the box is up, so that the list repaints itself
// behind it. The last paint leaves redraw on.
//
// The remembered selection (m_selPaths) is looked up in a hashed set made
// once for the scan: with thousands of logs and thousands of remembered
// paths, walking the list for each row makes a refresh take minutes. The
// set holds the remembered texts themselves, which stay as they are while
// the scan runs, in one table: tens of thousands of them cost no allocation
// each. Equality is exact byte equality, as for the list itself.
//
// A row found again is selected with the range message (LB_SELITEMRANGE,
// the row alone), which selects and does nothing else. LB_SETSEL would also
// make the row the caret and scroll it into view, a quarter of a millisecond
// a row under Wine even with the list's redraw held off (a third of a second
// for 999 rows). When the rows end, the last row found again gets LB_SETSEL,
// which leaves the caret, the anchor and the top row as selecting each row
// with it would have. The range message takes 16-bit row numbers: rows above
// them get LB_SETSEL.
#pragma once

#include <afxwin.h>

#include "app/DialogScreen.h"
#include "threadlist/Scan.h"

#include <vector>

class ThreadListView : public DialogScreen<ScanView> {
public:
    // The title and boxes of `dialog`, its `list` and the paths behind the
    // rows, `allPaths`; the remembered paths are those of `selPaths` now.
    ThreadListView(CWnd& dialog, CListBox& list, CStringList& allPaths, const CStringList& selPaths);

    int addRow(const char* title, const char* path) override;
    bool isRemembered(const char* path) override;
    void selectRow(int index) override;
    void paint() override;
    void endRows() override;

private:
    // Holds the list's redraw off until the next paint.
    void hold();

    CListBox& m_list;
    CStringList& m_allPaths;
    // Open addressing: a power of two of slots, at most half of them taken,
    // nullptr for a free one.
    std::vector<const char*> m_remembered;
    bool m_redrawOn = true;
    // The last row selected, -1 when none.
    int m_lastSelected = -1;
};
