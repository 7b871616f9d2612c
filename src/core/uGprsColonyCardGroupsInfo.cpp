/*
 * Keeps the cards and groups of the group window consistent with each other. Cards owns the
 * objects and the two hashes only point into it, so cards have to come and go through Load,
 * AddCard and RemoveCard. A card refers to its group by id, not by list position.
 */
#include "uGprsColonyCardGroupsInfo.h"

#include "uSystemConfigHandler.h"

void TGprsColonyCardGroupsInfo::Load()
{
    TSystemConfigHandler::Instance().LoadGprsColonyCardGroups(*this);
    // Emptied first, so that no pointer from the previous list survives and wins over a loaded
    // card.
    CardsByName.clear();
    CardsById.clear();
    for (TColonyCardInfo *card : Cards)
        indexCard(card);
}

std::int32_t TGprsColonyCardGroupsInfo::NextGroupId() const
{
    // With ids 1, 2 and 4 in use the result is 3.
    std::int32_t id = 1;
    while (IndexOfGroup(id) >= 0)
        ++id;
    return id;
}

int TGprsColonyCardGroupsInfo::IndexOfGroup(std::int32_t id) const
{
    for (int i = 0; i < Groups.size(); ++i) {
        if (Groups.at(i).Id == id)
            return i;
    }
    return -1;
}

std::int32_t TGprsColonyCardGroupsInfo::GroupIdAt(int index) const
{
    if (index < 0)
        return -1;
    if (index >= Groups.size())
        throw QvError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return Groups.at(index).Id;
}

void TGprsColonyCardGroupsInfo::AddGroup(const QString &name)
{
    Groups.append({NextGroupId(), name});
}

void TGprsColonyCardGroupsInfo::DeleteGroup(std::int32_t id)
{
    // NextGroupId can hand a freed id out again, and cards left on it would then join the new
    // group.
    for (TColonyCardInfo *card : Cards) {
        if (card->GroupId == id)
            card->GroupId = 0;
    }
    const int index = IndexOfGroup(id);
    if (index >= 0)
        Groups.removeAt(index);
}

void TGprsColonyCardGroupsInfo::AddCard(std::unique_ptr<TColonyCardInfo> card)
{
    indexCard(Cards.add(std::move(card)));
}

void TGprsColonyCardGroupsInfo::indexCard(TColonyCardInfo *card)
{
    // QHash::insert would replace the earlier card, hence the test.
    if (!CardsByName.contains(card->Name))
        CardsByName.insert(card->Name, card);
    if (!CardsById.contains(card->Id))
        CardsById.insert(card->Id, card);
}

void TGprsColonyCardGroupsInfo::RemoveCard(const QString &id)
{
    TColonyCardInfo *card = CardsById.value(id);
    if (!card)
        return;
    // Only the entries that are this card's: a second card of the same name
    // keeps its own place in the list.
    if (CardsByName.value(card->Name) == card)
        CardsByName.remove(card->Name);
    CardsById.remove(id);
    // Comes last because the lines above still read the card's Name.
    Cards.remove(card);
}

TColonyCardInfo *TGprsColonyCardGroupsInfo::FindCardByName(const QString &name) const
{
    return CardsByName.value(name);
}

TColonyCardInfo *TGprsColonyCardGroupsInfo::FindCardById(const QString &id) const
{
    return CardsById.value(id);
}
