// Text strings and lists of strings, in the manner of the Windows framework.
//
// This part needs nothing from Windows, so the portable code that holds
// paths and titles (and its native tests) can use it on any host. Text is
// bytes in the ANSI code page and is never converted.
#pragma once

#include <cstddef>

#ifdef _WIN32
// The same definitions as the platform's headers, which may come before or
// after this one.
typedef int BOOL;
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#else
typedef int BOOL;
#define FALSE 0
#define TRUE  1
#endif

#if defined(__MINGW32__)
#include <cstdio> // __MINGW_PRINTF_FORMAT: the rules of the runtime's printf in use
#define AFX_PRINTF_FORMAT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define AFX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define AFX_PRINTF_FORMAT(f, a)
#endif

// A terminated byte string that owns its buffer. Copies are deep.
class CString {
public:
    CString();
    CString(const char* text); // NULL gives an empty string
    CString(const CString& other);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(const char* text);

    operator const char*() const { return m_pData; }

    int GetLength() const { return m_nLength; }
    BOOL IsEmpty() const { return m_nLength == 0; }
    void Empty();

    char GetAt(int index) const;
    void SetAt(int index, char ch);

    CString Left(int count) const;

    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    CString& operator+=(const CString& other);

    // printf-style formatting (the runtime's rules) into this string.
    void Format(const char* format, ...) AFX_PRINTF_FORMAT(2, 3);

    // Room for at least minLength bytes and a terminator. The contents stay;
    // ReleaseBuffer sets the length from newLength, or from the terminator
    // when newLength is -1.
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

private:
    char* m_pData; // always terminated; never NULL
    int m_nLength;
    int m_nCapacity; // bytes usable before the terminator; 0 for the shared empty text

    void Reserve(int capacity);
    void Append(const char* text, int length);
    void Assign(const char* text, int length);
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);

// An opaque place in a list.
struct AfxPositionTag;
typedef AfxPositionTag* POSITION;

// A doubly linked list of strings. Nodes come from blocks of nBlockSize
// nodes each, allocated as the list grows; RemoveAll and the destructor give
// all blocks back. A POSITION stays
// valid until its node is removed, whatever is added meanwhile.
class CStringList {
public:
    explicit CStringList(int nBlockSize = 10);
    ~CStringList();
    CStringList(const CStringList&) = delete;
    CStringList& operator=(const CStringList&) = delete;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    POSITION AddTail(const char* newElement);

    POSITION GetHeadPosition() const;
    CString& GetNext(POSITION& rPosition);
    const CString& GetNext(POSITION& rPosition) const;
    CString& GetHead();
    const CString& GetHead() const;

    void RemoveAll();

    // The first element after startAfter (from the head when NULL) whose
    // bytes equal value exactly; NULL when there is none.
    POSITION Find(const char* value, POSITION startAfter = NULL) const;

private:
    struct CNode;
    struct CBlock;

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;
    unsigned char* m_pFreeNext; // unused node storage left in the newest block
    unsigned char* m_pFreeEnd;
    CBlock* m_pBlocks;
    int m_nBlockSize;

    CNode* NewNode(CNode* pPrev, CNode* pNext, const char* value);
};
