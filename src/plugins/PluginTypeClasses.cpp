#include "plugins/PluginTypeClasses.h"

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

}  // namespace

ObjectDefinition* FindPluginTypeClass(const string& name) {
  string current = name;
  for (const auto& alias : kClassAliases)
    if (name.Compare(string(alias.former)) == 0) current = string(alias.current);
  return FindIntrinsicClass(current);
}
