/*
 * Finds the class behind a name that a plug-in uses: a former name is first swapped for the
 * current one, then the built-in classes are asked, and last the finder set by the registration,
 * if there is one.
 */
#include "plugins/declarations/PluginTypeClasses.h"

#include "runtime/objects/IntrinsicClassRegistry.h"

namespace {

// Classes that were renamed: plug-ins built against the former names still find them.
const struct {
  const char* former;
  const char* current;
} kClassAliases[] = {
    {"DatabaseCursor", "RecordSet"},
    {"DatabaseCursorField", "DatabaseField"},
    {"ExcelApplication", "OldExcelApplication"},
    {"PowerPointApplication", "OldPowerPointApplication"},
    {"WordApplication", "OldWordApplication"},
};

ObjectDefinition* (*gRegisteredFinder)(const string& name) = nullptr;

}  // namespace

void SetRegisteredPluginClassFinder(ObjectDefinition* (*finder)(const string& name)) { gRegisteredFinder = finder; }

ObjectDefinition* FindPluginTypeClass(const string& name) {
  string current = name;
  // The test reads name, not current, so a replacement is never itself replaced.
  for (const auto& alias : kClassAliases)
    if (name.Compare(string(alias.former)) == 0) current = string(alias.current);
  // A built-in class hides a registered one of the same name.
  if (ObjectDefinition* builtin = FindIntrinsicClass(current)) return builtin;
  return gRegisteredFinder ? gRegisteredFinder(current) : nullptr;
}
