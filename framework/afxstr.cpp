// CString and CStringList.
#include "afxstr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <new>

namespace {

// The text of every empty string that has no buffer of its own. Nothing
// writes into it: strings with capacity 0 allocate before they change.
char s_emptyText[1] = {'\0'};

int textLength(const char* text)
{
    // NULL counts as length 0, and Assign and Append return on that before they read the pointer.
    return text != NULL ? static_cast<int>(std::strlen(text)) : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// CString

CString::CString() : m_pData(s_emptyText), m_nLength(0), m_nCapacity(0) {}

// The default constructor runs first because Assign needs a valid, empty string to work on; it
// also means that the destructor cleans up if Assign throws.
CString::CString(const char* text) : CString()
{
    Assign(text, textLength(text));
}

CString::CString(const CString& other) : CString()
{
    Assign(other.m_pData, other.m_nLength);
}

CString::~CString()
{
    // Capacity 0 marks the shared static text, which must not be freed.
    if (m_nCapacity > 0) {
        std::free(m_pData);
    }
}

CString& CString::operator=(const CString& other)
{
    if (this != &other) {
        Assign(other.m_pData, other.m_nLength);
    }
    return *this;
}

CString& CString::operator=(const char* text)
{
    Assign(text, textLength(text));
    return *this;
}

void CString::Empty()
{
    if (m_nCapacity > 0) {
        std::free(m_pData);
    }
    m_pData = s_emptyText;
    m_nLength = 0;
    m_nCapacity = 0;
}

char CString::GetAt(int index) const
{
    if (index < 0 || index >= m_nLength) {
        return '\0';
    }
    return m_pData[index];
}

void CString::SetAt(int index, char ch)
{
    // Index m_nLength is refused as well, which keeps the terminator from being overwritten.
    if (index < 0 || index >= m_nLength) {
        return;
    }
    m_pData[index] = ch;
}

CString CString::Left(int count) const
{
    // Counts out of range are clamped: of "abc", Left(10) is "abc" and Left(-1) is empty. The
    // count is in bytes.
    if (count < 0) {
        count = 0;
    }
    if (count > m_nLength) {
        count = m_nLength;
    }
    CString result;
    result.Assign(m_pData, count);
    return result;
}

CString& CString::operator+=(const char* text)
{
    Append(text, textLength(text));
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    Append(other.m_pData, other.m_nLength);
    return *this;
}

void CString::Format(const char* format, ...)
{
    if (format == NULL) {
        Empty();
        return;
    }
    va_list args;
    va_start(args, format);
    // The first vsnprintf only measures, and it uses up args; the second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(NULL, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        Empty();
        return;
    }
    Reserve(length);
    std::vsnprintf(m_pData, static_cast<std::size_t>(length) + 1, format, again);
    va_end(again);
    m_nLength = length;
    m_pData[length] = '\0';
}

char* CString::GetBuffer(int minLength)
{
    int want = minLength > m_nLength ? minLength : m_nLength;
    // A capacity of at least 1 also marks the buffer as this string's own.
    if (want < 1) {
        want = 1; // the caller may write a terminator
    }
    Reserve(want);
    return m_pData;
}

void CString::ReleaseBuffer(int newLength)
{
    if (m_nCapacity == 0) {
        return; // no buffer was handed out
    }
    if (newLength < 0) {
        // The search covers the whole buffer and its terminator byte but nothing beyond; if the
        // caller left no zero byte, the length becomes the full capacity.
        const void* end = std::memchr(m_pData, '\0', static_cast<std::size_t>(m_nCapacity) + 1);
        newLength = end != NULL ? static_cast<int>(static_cast<const char*>(end) - m_pData) : m_nCapacity;
    }
    if (newLength > m_nCapacity) {
        newLength = m_nCapacity;
    }
    m_nLength = newLength;
    m_pData[newLength] = '\0';
}

// Makes room for `capacity` bytes before the terminator, keeping the text.
void CString::Reserve(int capacity)
{
    if (capacity <= m_nCapacity && m_nCapacity > 0) {
        return;
    }
    if (capacity < m_nCapacity) {
        capacity = m_nCapacity;
    }
    char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity) + 1));
    if (data == NULL) {
        throw std::bad_alloc();
    }
    // The extra byte copies the terminator along, and the old buffer is freed only after the new
    // one holds the text.
    std::memcpy(data, m_pData, static_cast<std::size_t>(m_nLength) + 1);
    if (m_nCapacity > 0) {
        std::free(m_pData);
    }
    m_pData = data;
    m_nCapacity = capacity;
}

void CString::Append(const char* text, int length)
{
    if (length <= 0) {
        return;
    }
    if (m_nLength + length > m_nCapacity) {
        // The text may lie inside this string's own buffer.
        CString copy;
        // Growth at least doubles the capacity, so that appending byte by byte rarely copies: with
        // 10 of 10 bytes used, one more byte gives 20.
        copy.Reserve(m_nLength + length > 2 * m_nCapacity ? m_nLength + length : 2 * m_nCapacity);
        std::memcpy(copy.m_pData, m_pData, static_cast<std::size_t>(m_nLength));
        std::memcpy(copy.m_pData + m_nLength, text, static_cast<std::size_t>(length));
        copy.m_nLength = m_nLength + length;
        copy.m_pData[copy.m_nLength] = '\0';
        // After the swap the local string holds the old buffer and its capacity, so its destructor
        // frees that buffer, or leaves the shared text alone.
        std::swap(m_pData, copy.m_pData);
        std::swap(m_nCapacity, copy.m_nCapacity);
        m_nLength += length;
        return;
    }
    std::memmove(m_pData + m_nLength, text, static_cast<std::size_t>(length));
    m_nLength += length;
    m_pData[m_nLength] = '\0';
}

void CString::Assign(const char* text, int length)
{
    if (length <= 0) {
        if (m_nCapacity > 0) {
            m_nLength = 0;
            m_pData[0] = '\0';
        }
        return;
    }
    if (length > m_nCapacity) {
        // If the allocation throws, the old text is still in place.
        CString fresh;
        fresh.Reserve(length);
        std::memcpy(fresh.m_pData, text, static_cast<std::size_t>(length));
        fresh.m_pData[length] = '\0';
        fresh.m_nLength = length;
        std::swap(m_pData, fresh.m_pData);
        std::swap(m_nCapacity, fresh.m_nCapacity);
        m_nLength = length;
        return;
    }
    // The source may be a part of this very text, such as its tail, so the ranges may overlap and
    // memcpy would not do.
    std::memmove(m_pData, text, static_cast<std::size_t>(length));
    m_nLength = length;
    m_pData[length] = '\0';
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r;
    r += a;
    r += b;
    return r;
}

bool operator==(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && std::strcmp(a, b) == 0;
}

bool operator==(const CString& a, const char* b)
{
    // NULL equals the empty string here, as in the constructor.
    return std::strcmp(a, b != NULL ? b : "") == 0;
}

bool operator==(const char* a, const CString& b)
{
    return b == a;
}

bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}

bool operator!=(const CString& a, const char* b)
{
    return !(a == b);
}

bool operator!=(const char* a, const CString& b)
{
    return !(b == a);
}

// ---------------------------------------------------------------------------
// CStringList

struct CStringList::CNode {
    // NewNode fills these members by position, so their order must stay as it is.
    CNode* pNext;
    CNode* pPrev;
    CString data;
};

// One allocation: this header, then storage for nBlockSize nodes.
struct CStringList::CBlock {
    CBlock* pNext;

    static std::size_t HeaderSize()
    {
        // Rounds the header up to a multiple of the node alignment, since the first node follows
        // it directly: 4 bytes with an alignment of 8 become (4 + 7) / 8 * 8 = 8.
        const std::size_t align = alignof(CNode);
        return (sizeof(CBlock) + align - 1) / align * align;
    }
};

CStringList::CStringList(int nBlockSize)
    : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pFreeNext(NULL), m_pFreeEnd(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 1)
{
}

CStringList::~CStringList()
{
    RemoveAll();
}

POSITION CStringList::AddTail(const char* newElement)
{
    // The node is complete before any link changes, so a failed allocation leaves the list as it
    // was.
    CNode* node = NewNode(m_pNodeTail, NULL, newElement);
    if (m_pNodeTail != NULL) {
        m_pNodeTail->pNext = node;
    } else {
        m_pNodeHead = node;
    }
    m_pNodeTail = node;
    return reinterpret_cast<POSITION>(node);
}

POSITION CStringList::GetHeadPosition() const
{
    return reinterpret_cast<POSITION>(m_pNodeHead);
}

CString& CStringList::GetNext(POSITION& rPosition)
{
    // rPosition must not be NULL. It moves on before the element is returned and becomes NULL
    // after the last one, which ends a caller's loop.
    CNode* node = reinterpret_cast<CNode*>(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->pNext);
    return node->data;
}

const CString& CStringList::GetNext(POSITION& rPosition) const
{
    const CNode* node = reinterpret_cast<const CNode*>(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->pNext);
    return node->data;
}

CString& CStringList::GetHead()
{
    // The list must not be empty; nothing is checked here.
    return m_pNodeHead->data;
}

const CString& CStringList::GetHead() const
{
    return m_pNodeHead->data;
}

void CStringList::RemoveAll()
{
    for (CNode* node = m_pNodeHead; node != NULL;) {
        // The link is read first because the destructor ends the node's life. Nodes are destroyed
        // by hand since they lie in raw block memory, which the second loop frees.
        CNode* next = node->pNext;
        node->~CNode();
        node = next;
    }
    while (m_pBlocks != NULL) {
        CBlock* next = m_pBlocks->pNext;
        ::operator delete(m_pBlocks);
        m_pBlocks = next;
    }
    m_pNodeHead = NULL;
    m_pNodeTail = NULL;
    m_pFreeNext = NULL;
    m_pFreeEnd = NULL;
    m_nCount = 0;
}

POSITION CStringList::Find(const char* value, POSITION startAfter) const
{
    const char* wanted = value != NULL ? value : "";
    // The search starts behind startAfter, so passing the last result back finds the next match:
    // in a, b, a a search for "a" gives the first, then the third, then NULL.
    const CNode* node = startAfter != NULL ? reinterpret_cast<const CNode*>(startAfter)->pNext : m_pNodeHead;
    for (; node != NULL; node = node->pNext) {
        if (std::strcmp(node->data, wanted) == 0) {
            return reinterpret_cast<POSITION>(const_cast<CNode*>(node));
        }
    }
    return NULL;
}

CStringList::CNode* CStringList::NewNode(CNode* pPrev, CNode* pNext, const char* value)
{
    // Both pointers are NULL in an empty new list, so the first call allocates a block; later ones
    // do so when the newest is used up.
    if (m_pFreeNext == m_pFreeEnd) {
        const std::size_t bytes = static_cast<std::size_t>(m_nBlockSize) * sizeof(CNode);
        unsigned char* raw = static_cast<unsigned char*>(::operator new(CBlock::HeaderSize() + bytes));
        CBlock* block = new (raw) CBlock{m_pBlocks};
        m_pBlocks = block;
        m_pFreeNext = raw + CBlock::HeaderSize();
        m_pFreeEnd = m_pFreeNext + bytes;
    }
    CNode* node = new (m_pFreeNext) CNode{pNext, pPrev, CString(value)};
    // The storage counts as used only once the node is constructed; if copying the text throws,
    // the same place serves the next call. The caller links the neighbours to the node.
    m_pFreeNext += sizeof(CNode);
    ++m_nCount;
    return node;
}
