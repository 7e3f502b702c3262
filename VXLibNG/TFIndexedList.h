#pragma once

#include "VXLibNG/VXTypes.h"

#include <cassert>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>

// The list container of the whole game: a doubly linked circular list with a sentinel, extended
// by a cached cursor (the node last reached by index). Counted loops of GetAt(i) then cost one
// link step per element, and any other index is reached from the nearest of the first node, the
// cursor and the sentinel. Elements never move: a pointer from GetAt stays valid until that
// element is removed. Reading by index moves the cursor, so even reads are not const.
// Indexes are not checked: callers keep them in range (0 .. count-1, or 0 .. count to seek or insert).
// A list that is refilled often can Reserve: from then on its nodes come from blocks it owns and
// removed nodes are kept for the next insertion, so filling it again asks the heap for nothing.
template <typename T> class TFIndexedList
{
public:
    struct NodeLinks
    {
        NodeLinks* next;
        NodeLinks* prev;
    };
    struct Node : NodeLinks
    {
        explicit Node(const T& v) : value(v) {}
        T value;
    };

    TFIndexedList()
    {
        m_head = new NodeLinks;
        m_head->next = m_head;
        m_head->prev = m_head;
    }
    TFIndexedList(const TFIndexedList& other) : TFIndexedList()
    {
        for (const T& value : other)
            Append(value);
    }
    TFIndexedList& operator=(const TFIndexedList& other)
    {
        if (this != &other)
        {
            Clear();
            for (const T& value : other)
                Append(value);
        }
        return *this;
    }
    ~TFIndexedList() { Destroy(); }

    // Pools the nodes (see above) and makes room for n elements in all. The elements already held
    // move into the pool: pointers taken from GetAt before the first Reserve are stale after it.
    void Reserve(i32 n)
    {
        if (!m_pooled)
        {
            m_pooled = 1;
            const i32 held = m_count;
            AddBlock(held > n ? held : n);
            for (i32 k = 0; k < held; ++k)
            {
                NodeLinks* old = m_head->next;
                const T value = static_cast<Node*>(old)->value;
                Unlink(old);
                delete static_cast<Node*>(old);
                LinkBefore(m_head, value);
            }
            m_cursorInvalid = 1;
            return;
        }
        if (n > m_count + m_spareCount)
            AddBlock(n - m_count - m_spareCount);
    }

    i32 GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // Moves the cursor to position i (count puts it on the sentinel).
    void Seek(i32 i)
    {
        assert(i >= 0 && i <= m_count);
        const i32 n = m_count;
        if (m_cursorInvalid)
        {
            if (i > (n + 1) / 2)
            {
                m_cursor = m_head;
                Walk(i - n);
            }
            else
            {
                m_cursor = m_head->next;
                Walk(i);
            }
            m_cursorInvalid = 0;
            m_cursorIndex = i;
            return;
        }
        const i32 c = m_cursorIndex;
        if (i == c)
            return;
        if (i < c)
        {
            if (i < (c + 1) / 2)
            {
                m_cursor = m_head->next;
                Walk(i);
            }
            else
                Walk(i - c);
        }
        else
        {
            if (i < (c + n) / 2)
                Walk(i - c);
            else
            {
                m_cursor = m_head;
                Walk(i - n);
            }
        }
        m_cursorIndex = i;
    }

    T* GetAt(i32 i)
    {
        assert(i >= 0 && i < m_count);
        Seek(i);
        return &static_cast<Node*>(m_cursor)->value;
    }

    // Linear search by equality; direction 1 searches forward (first match), any other value
    // backward (last match). A match leaves the cursor on it; no match invalidates the cursor.
    i32 Find(const T& value, u8 direction)
    {
        m_sought = value;
        m_findForward = direction == 1 ? 1 : 0;
        NodeLinks* node = nullptr;
        i32 index = -1;
        if (m_findForward)
        {
            NodeLinks* at = m_head->next;
            for (i32 k = 0; k < m_count; ++k, at = at->next)
            {
                if (static_cast<Node*>(at)->value == m_sought)
                {
                    node = at;
                    index = k;
                    break;
                }
            }
        }
        else
        {
            NodeLinks* at = m_head->prev;
            for (i32 k = m_count; k > 0; --k, at = at->prev)
            {
                if (static_cast<Node*>(at)->value == m_sought)
                {
                    node = at;
                    index = k - 1;
                    break;
                }
            }
        }
        m_foundIndex = index;
        if (!node)
        {
            m_cursorInvalid = 1;
            return -1;
        }
        m_cursor = node;
        m_cursorIndex = index;
        m_cursorInvalid = 0;
        return index;
    }

    // The new element takes index i; index count appends without seeking.
    void InsertAt(const T& value, i32 i)
    {
        assert(i >= 0 && i <= m_count);
        if (i == m_count)
            LinkBefore(m_head, value);
        else
        {
            Seek(i);
            LinkBefore(m_cursor, value);
        }
        m_cursorInvalid = 1;
    }

    void Append(const T& value)
    {
        LinkBefore(m_head, value);
        m_cursorInvalid = 1;
    }

    void AddUnique(const T& value)
    {
        if (Find(value, 1) == -1)
            Append(value);
    }

    void RemoveAt(i32 i)
    {
        assert(i >= 0 && i < m_count);
        Seek(i);
        Release(Unlink(m_cursor));
        m_cursorInvalid = 1;
    }

    // Appends copies of the other list's elements in order, reading it by index.
    void AppendAll(TFIndexedList& other)
    {
        const i32 n = other.m_count; // fixed first, so a list can append itself
        for (i32 i = 0; i < n; ++i)
            Append(*other.GetAt(i));
        m_cursorInvalid = 1;
    }

    // Inserts copies of the other list's elements so that they occupy indexes i, i+1, ...
    void InsertAll(TFIndexedList& other, i32 i)
    {
        assert(i >= 0 && i <= m_count);
        const i32 n = other.m_count;
        NodeLinks* before = m_head;
        if (i != m_count)
        {
            Seek(i);
            before = m_cursor;
        }
        for (i32 k = 0; k < n; ++k)
            LinkBefore(before, *other.GetAt(k));
        m_cursorInvalid = 1;
    }

    void Clear()
    {
        while (m_head->next != m_head)
            Release(Unlink(m_head->next));
        m_cursorInvalid = 1;
    }

    // Cursor and last search, for code that reads them and for checks of the walking rule.
    bool IsCursorValid() const { return m_cursorInvalid == 0; }
    i32 GetCursorIndex() const { return m_cursorIndex; }
    u8 GetFindDirection() const { return m_findForward; }
    i32 GetFoundIndex() const { return m_foundIndex; }
    const T& GetSoughtValue() const { return m_sought; }
    // Link steps taken by cursor walks since construction.
    u32 GetWalkSteps() const { return m_walkSteps; }

    // Direct walks over every element, node by node; they leave the cursor alone.
    template <typename V, typename L> class BasicIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        BasicIterator() : m_node(nullptr) {}
        explicit BasicIterator(L* node) : m_node(node) {}
        V& operator*() const { return static_cast<Node*>(const_cast<NodeLinks*>(m_node))->value; }
        V* operator->() const { return &**this; }
        BasicIterator& operator++()
        {
            m_node = m_node->next;
            return *this;
        }
        BasicIterator operator++(int)
        {
            BasicIterator was = *this;
            m_node = m_node->next;
            return was;
        }
        bool operator==(const BasicIterator& other) const { return m_node == other.m_node; }
        bool operator!=(const BasicIterator& other) const { return m_node != other.m_node; }

    private:
        L* m_node;
    };
    using Iterator = BasicIterator<T, NodeLinks>;
    using ConstIterator = BasicIterator<const T, const NodeLinks>;

    Iterator begin() { return Iterator(m_head->next); }
    Iterator end() { return Iterator(m_head); }
    ConstIterator begin() const { return ConstIterator(m_head->next); }
    ConstIterator end() const { return ConstIterator(m_head); }

protected:
    void Walk(i32 k)
    {
        for (; k > 0; --k, ++m_walkSteps)
            m_cursor = m_cursor->next;
        for (; k < 0; ++k, ++m_walkSteps)
            m_cursor = m_cursor->prev;
    }

    void LinkBefore(NodeLinks* at, const T& value)
    {
        Node* node;
        if (!m_pooled)
            node = new Node(value);
        else
        {
            if (!m_spare)
                AddBlock(m_count > 16 ? m_count : 16);
            NodeLinks* slot = m_spare;
            m_spare = slot->next;
            --m_spareCount;
            node = ::new (static_cast<void*>(slot)) Node(value);
        }
        node->next = at;
        node->prev = at->prev;
        at->prev->next = node;
        at->prev = node;
        ++m_count;
    }

    // Takes the node out of the chain; Release then frees it (or keeps it in the pool).
    NodeLinks* Unlink(NodeLinks* node)
    {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --m_count;
        return node;
    }

    void Release(NodeLinks* node)
    {
        if (!m_pooled)
        {
            delete static_cast<Node*>(node);
            return;
        }
        static_cast<Node*>(node)->~Node();
        NodeLinks* slot = ::new (static_cast<void*>(node)) NodeLinks;
        slot->next = m_spare;
        m_spare = slot;
        ++m_spareCount;
    }

    // One heap block for n nodes, its slots chained in order onto the spare chain; the blocks
    // chain through their first word.
    void AddBlock(i32 n)
    {
        if (n < 1)
            n = 1;
        struct alignas(Node) BlockHeader
        {
            void* next;
        };
        void* raw = ::operator new(sizeof(BlockHeader) + sizeof(Node) * static_cast<size_t>(n));
        static_cast<BlockHeader*>(raw)->next = m_blocks;
        m_blocks = raw;
        auto* slots = reinterpret_cast<Node*>(static_cast<BlockHeader*>(raw) + 1);
        for (i32 k = n - 1; k >= 0; --k)
        {
            NodeLinks* slot = ::new (static_cast<void*>(&slots[k])) NodeLinks;
            slot->next = m_spare;
            m_spare = slot;
        }
        m_spareCount += n;
    }

    void Destroy()
    {
        if (!m_head)
            return;
        Clear();
        delete m_head;
        m_head = nullptr;
        m_count = 0;
        while (m_blocks)
        {
            void* next = *static_cast<void**>(m_blocks);
            ::operator delete(m_blocks);
            m_blocks = next;
        }
        m_spare = nullptr;
        m_spareCount = 0;
    }

    NodeLinks* m_head = nullptr;
    i32 m_count = 0;
    NodeLinks* m_cursor = nullptr;
    u8 m_cursorInvalid = 1;
    i32 m_cursorIndex = 0;
    u8 m_findForward = 1;
    i32 m_foundIndex = -1;
    T m_sought{};
    u32 m_walkSteps = 0;
    u8 m_pooled = 0;
    i32 m_spareCount = 0;
    NodeLinks* m_spare = nullptr; // free slots of the pool, chained through next
    void* m_blocks = nullptr;
};
