#pragma once

#include "uRegionInfo.h"

#include <functional>
#include <memory>

class QObject;

// Makes regions by kind, for the program's record reader. Each region kind
// registers its constructor once at start (the kinds' module does this for all
// seven); the reader then needs no knowledge of the kinds' classes.
namespace RegionKindRegistry {

using Constructor = std::function<std::unique_ptr<TRegionInfo>(QObject *owner, const TRegionBaseInfo *templ,
                                                               ITreeNode *node, int width, int height)>;

// Replaces the constructor of `kind`; an empty one removes it.
void Register(RegionType kind, Constructor constructor);
// The constructor of `kind` (empty when none is registered or the kind is
// outside 0 … 6).
Constructor ConstructorOf(int kind);
bool IsRegistered(int kind);
// A new region of `kind`; null when no constructor is registered for it.
std::unique_ptr<TRegionInfo> Create(int kind, QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node,
                                    int width, int height);

} // namespace RegionKindRegistry
