// The folder scan behind Refresh: it walks a folder and every folder below
// it, depth first in the file system's order, and lists each thread log the
// reader accepts under its title, through a view of the thread list.
//
// The caller makes one WholeScan for the whole listing, calls ScanFolder on
// the top folder and ends the scan with WholeScan::end. The scan knows the
// screen only through ScanView, so that it runs without a window.
#pragma once

#include "operation/OperationView.h"
#include "operation/ProgressTitle.h"

#include <windows.h>

#include <vector>

// What the scan needs from the screen: the title and the questions of every
// long operation, and the thread list it fills.
class ScanView : public OperationView {
public:
    // Appends a row titled `title` for the log at `path`; the row's index,
    // or a negative value when the list takes no more (the path is then not
    // kept either).
    virtual int addRow(const char* title, const char* path) = 0;
    // True when `path` is one of the remembered selection.
    virtual bool isRemembered(const char* path) = 0;
    // Selects row `index`, the row just added.
    virtual void selectRow(int index) = 0;
    // Brings the list on the screen now: every row and selection so far.
    virtual void paint() = 0;
    // No more rows come; the list's last paint follows.
    virtual void endRows() = 0;
};

// Longest time the list goes unpainted while rows arrive.
const DWORD PAINT_INTERVAL_MS = 40;

// A folder as the file system knows it, whatever path leads to it.
struct FolderId {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;

    bool operator==(const FolderId& o) const
    {
        return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow;
    }
};

// The state of one whole scan, shared by every level of the recursion: the
// view, the progress title, the list's paint clock and the folders being
// searched.
//
// The list is painted when rows or selections wait and PAINT_INTERVAL_MS
// have passed since its last paint (a list painted for every row costs
// Wine a redraw of its scroll bar each time); before every question,
// after the title; and at the end. The title names the folder entered last,
// on its own clock (ProgressTitle).
class WholeScan {
public:
    using Clock = ProgressTitle::Clock;

    // Begins a scan shown through `view`; `now` is the clock of the title
    // and of the paints, by default the system's tick count. The list counts
    // as painted at the start.
    explicit WholeScan(ScanView& view);
    WholeScan(ScanView& view, Clock now);
    WholeScan(const WholeScan&) = delete;
    WholeScan& operator=(const WholeScan&) = delete;

    // Ends the scan, however it ended: the view's endRows, the list's last
    // paint, then a waiting title is set.
    void end();

private:
    friend int ScanFolder(WholeScan& scan, const char* dir);

    // The step before each entry: the title and the list brought up to date
    // when their clocks are due, then the Esc poll; true when the scan must
    // stop there.
    bool stopBeforeEntry();
    // Lists the file at `path` when it is a log the reader takes: 0 to go
    // on, -1 when the scan must stop (a refused row, the 1000 question).
    int listLog(const char* path);

    // A row was added or selected since the last paint.
    void changed() { m_waiting = true; }
    // Paints the list when something waits and the interval has passed.
    void paintWhenDue();
    // Sets a waiting title, then paints the list: before every question.
    void showNow();
    void paint();

    ScanView& m_view;
    Clock m_now;
    ProgressTitle m_title;
    // The folders being searched, outermost first: the one a ScanFolder
    // call searches and every one above it.
    std::vector<FolderId> m_searched;
    bool m_waiting = false;
    DWORD m_lastPaint = 0;
};

// Lists the logs of `dir` and of every folder below it; `dir` as the folder
// box shows it, the current folder when empty. Each folder entered becomes
// the title: "[Esc]で中断：<folder>を検索中...".
//
// For each entry, "." and ".." included, the Esc key is polled first: after
// a press the user is asked "[Esc]キーが押されました。\n検索を中断しますか？",
// and only No lets the scan go on (stopOnEscape). A folder whose name
// begins with "." is not entered, nor one that is a folder being searched
// already (a link back to it or to a folder above); a link to a folder
// elsewhere is followed like any folder. A file is listed when its
// extension is ".dat" (ASCII letters in any case) and the reader takes its
// title ("（タイトル不明）" when it is empty); its row is selected when its
// path is remembered. Paths are built in 260-byte buffers: an entry whose
// path would not fit is passed over, and a folder whose search pattern would
// not fit is not searched. After every 1000th row the user is asked
// whether to go on, and a row the list refuses stops the scan with a
// warning. A folder that cannot be searched lists nothing and says nothing.
//
// 0 when the walk is done, -1 when it stopped (Esc, the 1000 question, a
// refused row); the rows so far stay.
int ScanFolder(WholeScan& scan, const char* dir);
