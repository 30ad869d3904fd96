// A stand-in for the screen of a long operation: it records every title
// and every question in the order they came, and answers the questions
// with the answers it was given (IDOK once they are used up).
#pragma once

#include "operation/OperationView.h"

#include <deque>
#include <string>
#include <vector>

namespace inputtest {

class RecordingView : public OperationView {
public:
    struct Question {
        std::string text;
        UINT type;
        int answer;
    };

    void setTitle(const char* text) override { titles.emplace_back(text); }

    int ask(const char* text, UINT type) override
    {
        int answer = IDOK;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        questions.push_back(Question{text, type, answer});
        return answer;
    }

    std::deque<int> answers;
    std::vector<std::string> titles;
    std::vector<Question> questions;
};

} // namespace inputtest
