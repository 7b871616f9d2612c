#pragma once

#include "uAutoFreeList.h"
#include "uDataBase.h"

#include <utility>

// An owning list of project parts (displays, programs, regions) that passes
// their change reports up to its owner. Adding an item reports OnChange
// (sender: the list) and hands the handler to the item; removing one reports
// OnChange before the item is freed. T needs SetOnChange(TNotifyEvent).
template <typename T>
class ChangeReportingList : public TAutoFreeList<T>
{
public:
    ChangeReportingList()
    {
        this->OnAdded = [this](T *item) {
            Notify(OnChange, this);
            item->SetOnChange(OnChange);
        };
        this->OnRemoving = [this](T *) { Notify(OnChange, this); };
    }
    // The handlers above hold the list's address.
    ChangeReportingList(ChangeReportingList &&) = delete;
    ChangeReportingList &operator=(ChangeReportingList &&) = delete;

    TNotifyEvent OnChange;

    T *GetItem(int index) const { return this->at(index); }

    // Sets the handler of the list and of every item in it.
    void SetOnChange(TNotifyEvent handler)
    {
        OnChange = std::move(handler);
        for (T *item : *this)
            item->SetOnChange(OnChange);
    }
};
