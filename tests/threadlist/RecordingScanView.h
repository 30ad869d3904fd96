// A stand-in for the thread list and the screen of a scan: it keeps the rows
// and their paths as a list would, and records every call of the scan in
// one log, in order (titles, rows added, rows selected, paints, the end of
// the rows, questions with their answers).
#pragma once

#include "threadlist/Scan.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace scantest {

struct Call {
    enum Kind {
        title,
        row,
        select,
        paint,
        endRows,
        ask
    };
    Kind kind;
    std::string text; // the title, the row's title, or the question
    std::string path; // a row's path
    int index;        // a row added or selected; -1 for a refused row
    UINT type;        // a question's type
    int answer;       // a question's answer
};

inline std::ostream& operator<<(std::ostream& os, const Call& c)
{
    switch (c.kind) {
    case Call::title:
        return os << "title " << c.text;
    case Call::row:
        return os << "row " << c.index << " " << c.text << " " << c.path;
    case Call::select:
        return os << "select " << c.index;
    case Call::paint:
        return os << "paint";
    case Call::endRows:
        return os << "end of rows";
    case Call::ask:
        return os << "ask " << c.text << " -> " << c.answer;
    }
    return os;
}

class RecordingScanView : public ScanView {
public:
    void setTitle(const char* text) override
    {
        log.push_back(Call{Call::title, text, "", -1, 0, 0});
        if (onTitle) {
            onTitle(text);
        }
    }

    int ask(const char* text, UINT type) override
    {
        const int a = answer ? answer(text, type) : IDOK;
        log.push_back(Call{Call::ask, text, "", -1, type, a});
        return a;
    }

    int addRow(const char* title, const char* path) override
    {
        const int index = refuseFrom >= 0 && static_cast<int>(rows.size()) >= refuseFrom
                              ? LB_ERRSPACE
                              : static_cast<int>(rows.size());
        if (index >= 0) {
            rows.push_back(title);
            paths.push_back(path);
        }
        log.push_back(Call{Call::row, title, path, index, 0, 0});
        if (onAdded) {
            onAdded(index);
        }
        return index;
    }

    bool isRemembered(const char* path) override { return remembered.count(path) != 0; }

    void selectRow(int index) override { log.push_back(Call{Call::select, "", "", index, 0, 0}); }
    void paint() override
    {
        log.push_back(Call{Call::paint, "", "", -1, 0, 0});
        if (onPaint) {
            onPaint();
        }
    }
    void endRows() override { log.push_back(Call{Call::endRows, "", "", -1, 0, 0}); }

    // The calls of one kind, in order.
    std::vector<Call> calls(Call::Kind kind) const
    {
        std::vector<Call> out;
        for (const Call& c : log) {
            if (c.kind == kind) {
                out.push_back(c);
            }
        }
        return out;
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls(Call::title)) {
            out.push_back(c.text);
        }
        return out;
    }

    // What the scan is told.
    std::set<std::string> remembered;
    // Rows from this index on are refused (LB_ERRSPACE); -1: none.
    int refuseFrom = -1;
    // The answer to each question (IDOK when unset).
    std::function<int(const std::string& text, UINT type)> answer;
    // Called after every title, every row added or refused, every paint.
    std::function<void(const std::string& text)> onTitle;
    std::function<void(int index)> onAdded;
    std::function<void()> onPaint;

    // What the scan did.
    std::vector<std::string> rows;
    std::vector<std::string> paths;
    std::vector<Call> log;
};

} // namespace scantest
