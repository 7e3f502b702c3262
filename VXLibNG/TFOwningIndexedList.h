#pragma once

#include "VXLibNG/TFIndexedList.h"

// An indexed list of pointers to objects that it owns: clearing it, deleting its first element
// and destroying it delete the pointed objects too (null elements are skipped). RemoveAt hands
// ownership back to the caller, as on the plain list.
template <typename T> class TFOwningIndexedList : public TFIndexedList<T*>
{
    using Base = TFIndexedList<T*>;

public:
    TFOwningIndexedList() = default;
    TFOwningIndexedList(const TFOwningIndexedList&) = delete;
    TFOwningIndexedList& operator=(const TFOwningIndexedList&) = delete;
    ~TFOwningIndexedList() { Clear(); }

    void Clear()
    {
        // The cursor field serves as the walking position, as the game's own walk did.
        for (this->m_cursor = this->m_head->next; this->m_cursor != this->m_head;
             this->m_cursor = this->m_cursor->next)
            delete static_cast<typename Base::Node*>(this->m_cursor)->value;
        Base::Clear();
    }

    // The caller makes sure the list is not empty.
    void DeleteFirst()
    {
        assert(this->m_count > 0);
        typename Base::NodeLinks* first = this->m_head->next;
        delete static_cast<typename Base::Node*>(first)->value;
        this->Release(this->Unlink(first));
        this->m_cursorInvalid = 1;
    }
};
