/*
 * Wraps a Win32 mutex handle: the constructor creates or opens it, Lock and Unlock wait on and
 * release it, and a failed creation makes both return FALSE.
 */
#include "afxmt.h"

CMutex::CMutex(BOOL bInitiallyOwn, const char* lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : m_hObject(::CreateMutexA(lpsaAttribute, bInitiallyOwn, lpszName))
{
}

CMutex::~CMutex()
{
    if (m_hObject != NULL) {
        ::CloseHandle(m_hObject);
    }
}

BOOL CMutex::Lock(DWORD dwTimeout)
{
    if (m_hObject == NULL) {
        return FALSE;
    }
    const DWORD result = ::WaitForSingleObject(m_hObject, dwTimeout);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

BOOL CMutex::Unlock()
{
    return m_hObject != NULL && ::ReleaseMutex(m_hObject);
}
