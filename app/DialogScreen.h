// The dialog as every long operation's view shows it: the progress in the
// dialog's title, and the questions and warnings in modal message boxes
// owned by the dialog (AfxMessageBox, with the program's name as caption).
#pragma once

#include <afxwin.h>

// `View` is the operation's view (ScanView, CopyView); the class that
// derives from DialogScreen<View> adds what else that view needs.
template <class View>
class DialogScreen : public View {
public:
    explicit DialogScreen(CWnd& dialog) : m_dialog(dialog) {}

    void setTitle(const char* text) override { m_dialog.SetWindowText(text); }
    int ask(const char* text, UINT type) override { return AfxMessageBox(text, type); }

private:
    CWnd& m_dialog;
};
