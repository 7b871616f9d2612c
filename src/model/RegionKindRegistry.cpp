/*
 * Keeps one table of region constructors indexed by kind; registration fills a slot, and lookup,
 * test and creation go through the same range check.
 */
#include "RegionKindRegistry.h"

#include <array>

namespace {

std::array<RegionKindRegistry::Constructor, RegionTypeCount> &constructors()
{
    // Built on first use, so a Register call made during another file's static initialisation
    // already finds the table, its slots empty.
    static std::array<RegionKindRegistry::Constructor, RegionTypeCount> table;
    return table;
}

bool isKind(int kind)
{
    return kind >= 0 && kind < RegionTypeCount;
}

} // namespace

namespace RegionKindRegistry {

void Register(RegionType kind, Constructor constructor)
{
    if (isKind(kind))
        constructors()[kind] = std::move(constructor);
}

Constructor ConstructorOf(int kind)
{
    return isKind(kind) ? constructors()[std::size_t(kind)] : Constructor();
}

bool IsRegistered(int kind)
{
    return bool(ConstructorOf(kind));
}

std::unique_ptr<TRegionInfo> Create(int kind, QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node,
                                    int width, int height)
{
    const Constructor constructor = ConstructorOf(kind);
    return constructor ? constructor(owner, templ, node, width, height) : nullptr;
}

} // namespace RegionKindRegistry
