#include "transfer/CopyProgress.h"

#include "operation/EscapeKey.h"
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

CopyProgress::CopyProgress(OperationView& screen, const char* question, const char* action)
    : m_screen(screen), m_question(question), m_action(action)
{
    m_title.begin(m_screen);
}

CopyProgress::~CopyProgress()
{
    m_title.end();
}

void CopyProgress::setTitle(const char* text)
{
    m_title.set(text);
}

int CopyProgress::ask(const char* text, UINT type)
{
    m_title.flush();
    return m_screen.ask(text, type);
}

bool CopyProgress::stopOrShowProgress(const char* path)
{
    if (stopOnEscape(m_question, *this)) {
        return true;
    }

    // The log's title serves the progress text alone, so it is read when the
    // text is set: the log of a text replaced while it waits is not read.
    m_title.show([logPath = CString(path), action = m_action](CString* text) {
        // A log whose title cannot be read is shown by its path.
        const char* display = logPath;
        if (logReadTitle(&g_message, &g_logFile, logPath) == 0) {
            display = g_message.title;
        }
        text->Format("[Esc]で中断：『%s』を%s中...", display, action);
    });
    return false;
}
