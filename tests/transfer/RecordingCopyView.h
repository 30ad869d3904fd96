// A stand-in for the dialog as the copies see it (CopyView). It keeps one
// ordered log of what the copy showed and asked, so that order can be
// checked: every title ("title TEXT"), every question with its answer ("ask
// TEXT -> Yes") and every archive name written back ("name NAME"). The
// questions are answered by the recording view of tests/input, in turn with
// `screen.answers` (IDOK once they are used up); the archive-name box's
// text is `nameBox`.
#pragma once

#include "transfer/Copies.h"

#include "tests/operation/RecordingView.h"

#include <functional>
#include <string>
#include <vector>

namespace transfertest {

// The log's lines.
inline std::string titleLine(const std::string& text)
{
    return "title " + text;
}

inline std::string askLine(const std::string& text, int answer)
{
    const char* word = answer == IDYES      ? "Yes"
                       : answer == IDNO     ? "No"
                       : answer == IDOK     ? "OK"
                       : answer == IDCANCEL ? "Cancel"
                                            : "none";
    return "ask " + text + " -> " + word;
}

inline std::string nameLine(const std::string& name)
{
    return "name " + name;
}

class RecordingCopyView : public CopyView {
public:
    void setTitle(const char* text) override
    {
        screen.setTitle(text);
        log.push_back(titleLine(text));
        if (onTitle) {
            onTitle(text);
        }
    }

    int ask(const char* text, UINT type) override
    {
        captions.push_back(screen.titles.empty() ? std::string() : screen.titles.back());
        const int answer = screen.ask(text, type);
        log.push_back(askLine(text, answer));
        if (onAsk) {
            onAsk(text);
        }
        return answer;
    }

    CString archiveNameText() override { return CString(nameBox.c_str()); }

    void showArchiveName(const char* name) override
    {
        nameBox = name;
        log.push_back(nameLine(name));
    }

    // Forgets what was recorded (not the answers still to give, nor the box).
    void clearLog()
    {
        log.clear();
        captions.clear();
        screen.titles.clear();
        screen.questions.clear();
    }

    inputtest::RecordingView screen;
    std::vector<std::string> log;
    // The title shown when each question came (empty before any title).
    std::vector<std::string> captions;
    std::string nameBox;
    // Called after each title is recorded, and after each question has been
    // answered (as the user who presses Esc on a box, or right after it).
    std::function<void(const std::string& title)> onTitle;
    std::function<void(const std::string& question)> onAsk;
};

} // namespace transfertest
