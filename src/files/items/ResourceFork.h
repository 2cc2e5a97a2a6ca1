// The inert ResourceFork class, the result type of two FolderItem methods.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetResourceForkDefinition();
