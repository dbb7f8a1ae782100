// Building objects from scene and prefab JSON, and deep copies. Private to src/engine/core.
#pragma once

#include "platform/pack.h"
#include "platform/world.h"

namespace ft {

// Builds every object of a scene file into `into` (as roots) and resolves its references against
// `into` and the persistent scene. No hook runs. Throws LoadError.
void buildScene(World& w, Scene& into, const ParsedJson& src);
// References in a prefab whose path does not start with the prefab's root name objects of the scene
// the copy goes into. Inside a scene file they are resolved once the whole scene is built; a copy
// made while the game runs looks in the active scene; a prefab checked on its own leaves them to the
// scenes that use it.
enum class OutsideRefs { InActiveScene, LeftUnchecked };
// Builds one prefab tree (not attached to anything yet: the caller attaches it). Throws LoadError.
std::unique_ptr<GameObject> buildPrefab(World& w, const Prefab& prefab,
                                        OutsideRefs outside = OutsideRefs::InActiveScene);
// A deep copy of `original`; references inside the copied tree are remapped to the copy.
std::unique_ptr<GameObject> cloneTree(World& w, const GameObject& original);
// Writes an object tree in the scene file format (defaults omitted). For tools and copies.
json writeObject(const GameObject& o);

}  // namespace ft
