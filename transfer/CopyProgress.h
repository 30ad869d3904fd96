// The screen of one running copy, between the copy and its view.
//
// The progress title goes on its clock (operation/ProgressTitle.h), and every
// question and warning of the copy is asked with the title brought up to
// date first, so that the title names the log the box is about.
#pragma once

#include "operation/OperationView.h"
#include "operation/ProgressTitle.h"

class CopyProgress : public OperationView {
public:
    // A copy whose title and boxes `screen` shows. `question` is its Esc
    // question, `action` what its progress text says is done to each log.
    CopyProgress(OperationView& screen, const char* question, const char* action);
    // Sets a title that still waits: the copy has ended.
    ~CopyProgress();
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;

    // Sets `text` as the title now (a fixed text before a blocking step);
    // a progress text that waits is dropped.
    void setTitle(const char* text) override;
    // Sets a title that waits, then asks through the screen.
    int ask(const char* text, UINT type) override;

    // The step before each log: true when Esc was pressed and the user
    // stops the copy there. Otherwise the progress becomes
    // "[Esc]で中断：『title』を<action>中..." with the log's title, or with
    // `path` when its title cannot be read; false.
    bool stopOrShowProgress(const char* path);

    // Sets a title that waits now.
    void flush() { m_title.flush(); }
    ProgressTitle& title() { return m_title; }

private:
    OperationView& m_screen;
    const char* m_question;
    const char* m_action;
    ProgressTitle m_title;
};
