#pragma once

#include "ByteStream.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The common base of the objects a project file stores one after another: a
// sign, a display, a program and a region. It carries nothing; the virtual
// destructor lets an owner free or identify them through the base.
class DataBase
{
public:
    DataBase() = default;
    virtual ~DataBase() = default;

    DataBase(const DataBase &) = delete;
    DataBase &operator=(const DataBase &) = delete;
};

// The change callback of model objects; the sender is the object that changed.
using TNotifyEvent = std::function<void(void *sender)>;

// Calls the callback with `sender` when one is set.
inline void Notify(const TNotifyEvent &event, void *sender)
{
    if (event)
        event(sender);
}

// The setter of a field that reports every write, changed or not.
template <typename T>
void StoreAndNotify(T &field, const T &value, const TNotifyEvent &event, void *sender)
{
    field = value;
    Notify(event, sender);
}

// A reader for a record stored in a project file: over the first `size` bytes
// of `data` (never more than it holds), positioned at `offset`. Reading past
// the end raises the project file's damage error.
ByteReader ProjectRecordReader(const QByteArray &data, qsizetype offset, qsizetype size);

// Reads a record through its LoadFromReader from a project file's data.
template <typename Record>
void LoadProjectRecord(Record &record, const QByteArray &data, qsizetype offset, qsizetype size)
{
    ByteReader reader = ProjectRecordReader(data, offset, size);
    record.LoadFromReader(reader);
}
