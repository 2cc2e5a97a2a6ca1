// Class types named by built-in members whose owning subsystem may not be part
// of the program yet.
#pragma once

#include "runtime/objects/TypeReference.h"

// The registered built-in class of that name; when none is registered, a
// definition that carries only the name, so that declarations and signature
// keys still read "o<Name>". The stand-in is never registered or converted by
// the registry. Ask once the classes are registered.
const TypeReference* ClassTypeNamed(const char* name);
