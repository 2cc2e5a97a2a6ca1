// The plug-in callbacks that enumerate a class's methods and properties and find
// a method of an object, or a built-in global function, by a prototype written
// as declaration text. Member look-ups are cached per class, the answers that
// find nothing included; classes never change their tables once made.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
int32_t VORNCountClassMethods(RuntimeClass* cls) noexcept;
int32_t VORNGetClassMethod(RuntimeClass* cls, int32_t index, void** outCode, stringStorage** outDeclaration) noexcept;
int32_t VORNCountClassProperties(RuntimeClass* cls) noexcept;
int32_t VORNGetClassProperty(RuntimeClass* cls, int32_t index, void** outGetter, void** outSetter,
                             int32_t* outParameter, stringStorage** outDeclaration) noexcept;
void* VORNLoadObjectMethod(RuntimeObject* object, const char* prototype) noexcept;
void* VORNLoadGlobalMethod(const char* moduleName, const char* prototype) noexcept;
}

// How many times a class's member tables were searched: tests see through it
// that a cached answer searched nothing.
int32_t PluginMemberSearchCount();
void CountPluginMemberSearch();
