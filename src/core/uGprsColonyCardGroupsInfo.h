#pragma once

#include "uAutoFreeList.h"
#include "uColonyCardInfo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// A named group of GPRS cards; stored groups have ids from 1.
struct TColonyCardGroupInfo
{
    std::int32_t Id = 0;
    QString Name;
};

// The group window's model: the GPRS cards (owned) with two indexes, by
// display name and by terminal id (both exact, the first card of a key wins),
// and the groups.
class TGprsColonyCardGroupsInfo
{
public:
    TAutoFreeList<TColonyCardInfo> Cards;
    QHash<QString, TColonyCardInfo *> CardsByName;
    QHash<QString, TColonyCardInfo *> CardsById;
    QList<TColonyCardGroupInfo> Groups;

    // Reads config/gprsgroups.xml through the settings store and rebuilds both indexes.
    void Load();

    // The smallest id from 1 that no group has.
    std::int32_t NextGroupId() const;
    // The list index of the first group with that id; −1 when none.
    int IndexOfGroup(std::int32_t id) const;
    int FindGroupIndex(std::int32_t id) const { return IndexOfGroup(id); }
    // The id of the group at `index`; −1 for a negative index. Raises for an
    // index past the list.
    std::int32_t GroupIdAt(int index) const;
    void AddGroup(const QString &name);
    // Its cards move to group 0.
    void DeleteGroup(std::int32_t id);

    // Takes the card over.
    void AddCard(std::unique_ptr<TColonyCardInfo> card);
    void RemoveCard(const QString &id);
    TColonyCardInfo *FindCardByName(const QString &name) const;
    TColonyCardInfo *FindCardById(const QString &id) const;

private:
    void indexCard(TColonyCardInfo *card);
};
