// Registration of plug-in classes, class extensions, interfaces, modules and
// global methods, and the conversion of their records into object definitions.
#include "plugins/loading/PluginRegistration.h"

#include <cstdlib>
#include <cstring>

#include <unordered_set>

#include "plugins/controls/PluginControls.h"
#include "plugins/declarations/PluginDeclaration.h"
#include "plugins/declarations/PluginTypeClasses.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/strings/UStr.h"
#include "runtime/support/StringMap.h"
#include "runtime/text/Fields.h"

namespace {

constexpr const char* kSource = "plugin";
constexpr uint32_t kMapBuckets = 256;
// The oldest plug-in versions served: classes, class extensions and later-layout global methods
// need 3, interfaces and modules 4. A record from an older plug-in is dropped without a report.
constexpr int32_t kClassVersion = 3;
constexpr int32_t kModuleVersion = 4;

// Registration pushes onto these four lists while a plug-in's main function runs, and the entries
// stay allocated. Class and module entries also go into a name map. Class entries stay bare, with
// name, constructor and destructor only, until CompletePendingPluginClasses links super classes
// and converts members; module methods are converted at registration.
LoadedClass* gClasses = nullptr;
// Wherever registration is linked in, types may name the classes it registers.
[[maybe_unused]] const bool gFinderSet = (SetRegisteredPluginClassFinder(FindRegisteredPluginClass), true);
LoadedModule* gModules = nullptr;
PluginClassExtension* gExtensions = nullptr;
PluginGlobalMethod* gGlobalMethods = nullptr;

// Made at first use and never deleted, so a lookup works during static initialisation and during
// exit, whatever order other objects are built or destroyed in.
StringMap<LoadedClass*>& ClassMap() {
  static auto* map = new StringMap<LoadedClass*>(kMapBuckets);
  return *map;
}

StringMap<LoadedModule*>& ModuleMap() {
  static auto* map = new StringMap<LoadedModule*>(kMapBuckets);
  return *map;
}

// Null text gives an empty string, so callers test IsEmpty instead of checking the record's
// pointer first.
string Ascii(const char* text) { return text ? string(text, uint32_t(strlen(text)), kEncodingASCII) : string(); }

bool IsDefault(VORNproc code) { return code == VORNnoImplementation; }

// The plug-in loading now, when its version reaches minimum.
LoadedPlugin* LoadingPluginOfVersion(int32_t minimum) {
  // Nil covers both no plug-in loading and a version too low, so callers need one test for both.
  LoadedPlugin* plugin = LoadingPlugin();
  return plugin && plugin->version >= minimum ? plugin : nullptr;
}

// Value type names are tried first, then classes. Nil, for a missing name or a type nobody knows,
// makes AddPluginProperties leave the property out.
const TypeReference* PropertyType(const char* name) {
  static const struct {
    const char* name;
    BuiltinTypeIndex type;
  } kValueTypes[] = {{"Color", kTypeColor},   {"Integer", kTypeInteger}, {"Boolean", kTypeBoolean},
                     {"Single", kTypeSingle}, {"Double", kTypeDouble},   {"String", kTypeString}};
  string typeName = Ascii(name);
  if (typeName.IsEmpty()) return nullptr;
  for (const auto& value : kValueTypes)
    if (typeName.Compare(string(value.name)) == 0) return BuiltinType(value.type);
  return FindPluginTypeClass(typeName);
}

// The accessors as plain code addresses. A null invalidateSetter means the type has no redrawing
// variant, and the ordinary setter is used even if the record asks for a redraw.
struct DefaultAccessors {
  void* getter;
  void* setter;
  void* invalidateSetter;
};

#define VQ_CODE(function) reinterpret_cast<void*>(&(function))

// The runtime's accessors for a property whose value lies in the plug-in's data.
DefaultAccessors DefaultAccessorsFor(const TypeReference* type) {
  if (type == BuiltinType(kTypeString))
    return {VQ_CODE(stringGetter), VQ_CODE(stringSetter), VQ_CODE(stringInvalidateSetter)};
  if (type == BuiltinType(kTypeBoolean))
    return {VQ_CODE(boolGetter), VQ_CODE(boolSetter), VQ_CODE(boolInvalidateSetter)};
  // The type must not be nil here: the comparisons above would let nil pass, and this line reads
  // its kind.
  if (type->kind == kClassTypeKind) return {VQ_CODE(objGetter), VQ_CODE(objSetter), VQ_CODE(objInvalidateSetter)};
  // Single and Double values are read and stored at their own width, not as 32-bit integers.
  if (type == BuiltinType(kTypeSingle)) return {VQ_CODE(singleGetter), VQ_CODE(singleSetter), nullptr};
  if (type == BuiltinType(kTypeDouble)) return {VQ_CODE(doubleGetter), VQ_CODE(doubleSetter), nullptr};
  // What is left, such as Integer and Color, is handled as a 32-bit integer.
  return {VQ_CODE(intGetter), VQ_CODE(intSetter), VQ_CODE(intInvalidateSetter)};
}

// A parameter array the definition can own: its destructor frees them with delete[].
ParameterDescriptor* OwnedParameters(ParsedPluginDeclaration& parsed) {
  // The parser's array comes from malloc, which delete[] must not release, hence the copy. The
  // copy is shallow: the name pointers move to the new array, so only the old array is freed, not
  // the names. Clearing parsed.parameters keeps the parser's result from pointing at freed memory.
  if (!parsed.parameters) return nullptr;
  auto* copy = new ParameterDescriptor[size_t(parsed.parameterCount)];
  for (int32_t i = 0; i < parsed.parameterCount; ++i) copy[i] = parsed.parameters[i];
  free(parsed.parameters);
  parsed.parameters = nullptr;
  return copy;
}

// Gives the index of a class's first own event. With 3 events in the super class and 2 in the one
// above it, the class's own start at 5. The count is right only once definition->super is set and
// the super classes have their events.
int32_t EventCountOfSupers(const ObjectDefinition* definition) {
  int32_t count = 0;
  for (const ObjectDefinition* s = definition->super; s; s = s->super)
    for (const ObjectHook* h = s->hooks; h; h = h->next) ++count;
  return count;
}

// The classes being completed: a chain of super classes that comes back to one
// of them ends there, so that completion always ends and no class becomes its
// own ancestor.
std::unordered_set<const LoadedClass*>& ClassesInCompletion() {
  static auto* classes = new std::unordered_set<const LoadedClass*>;
  return *classes;
}

// Completes the super class first, by recursion, because this class's size, data offset and event
// numbers all build on it. A record's dataOffset of 0 means not completed; it turns non-zero here,
// so a class reached first as someone's super class is not converted again.
void CompletePluginClass(LoadedClass* loaded) {
  VORNclassDefinition* record = loaded->record;
  ObjectDefinition* definition = &loaded->definition;
  ObjectDefinition* super = nullptr;
  ClassesInCompletion().insert(loaded);
  if (record->superName && *record->superName) {
    super = FindPluginTypeClass(Ascii(record->superName));
    // Only a class registered by a plug-in can still be waiting; a built-in class or a control is
    // used as found. Comparing addresses makes sure the map entry is the very definition the
    // lookup returned, not another of the same name.
    LoadedClass* superClass = nullptr;
    if (super && ClassMap().GetEntry(super->className, superClass) && &superClass->definition == super &&
        superClass->record->dataOffset == 0) {
      // If A names B and B names A, completing A starts B, and B finds A in the set. B then
      // becomes a root class and A is completed as its subclass.
      if (ClassesInCompletion().count(superClass)) {
        super = nullptr;
      } else {
        // The super class may come from another plug-in, so its own plug-in is the current one
        // while it is completed. The previous one is put back because the rest of this class still
        // has to be converted.
        LoadedPlugin* plugin = LoadingPlugin();
        SetLoadingPlugin(superClass->plugin);
        CompletePluginClass(superClass);
        SetLoadingPlugin(plugin);
      }
    }
  }
  // The guard is needed only while the super chain is followed; from here on no other class is
  // completed.
  ClassesInCompletion().erase(loaded);
  if (super) {
    definition->super = super;
    // The class's data follows the super class's. With a super class of 48 bytes and a dataSize of
    // 12, the data starts at 48 and the object takes 60.
    definition->objectSize = super->objectSize + record->dataSize;
    record->dataOffset = super->objectSize;
  } else {
    definition->objectSize = record->dataSize + kPluginRootObjectSize;
    record->dataOffset = kPluginRootObjectSize;
  }
  // Default accessors reach the class's own data, wherever its super class ends it.
  AddPluginProperties(definition, record->properties, record->propertyCount, record->dataOffset, false);
  AddPluginMethods(definition, record->methods, record->methodCount, record->version, true);
  // Must come after definition->super is set, since event numbers continue from the super classes.
  AddPluginEvents(definition, record->events, record->eventCount);
  AddPluginEventInstances(definition, record->eventInstances, record->eventInstanceCount);
  AddPluginInterfaces(definition, record->interfaces);
}

}  // namespace

LoadedClass* PluginClasses() { return gClasses; }
LoadedModule* PluginModules() { return gModules; }
PluginClassExtension* PluginClassExtensions() { return gExtensions; }
PluginGlobalMethod* PluginGlobalMethods() { return gGlobalMethods; }

void AddPluginProperties(ObjectDefinition* definition, VORNproperty* properties, int32_t count, int32_t base,
                         bool control) {
  for (int32_t i = 0; properties && i < count; ++i) {
    VORNproperty& record = properties[i];
    // Written into the plug-in's own record before the type is looked up, so a property left out
    // for its unknown type is marked too.
    record.flags |= kPluginPropertyConverted;
    const TypeReference* type = PropertyType(record.type);
    if (!type) continue;
    auto* property = new InstanceVariable;
    property->name = Ascii(record.name);
    property->kind = kNotInPropertyTable;
    property->flags = kDescriptorFurther;
    if (record.flags & kPluginPropertyReadOnly) property->userFlags = kUserReadOnly;
    property->varType = type;
    DefaultAccessors defaults = DefaultAccessorsFor(type);
    // A redraw needs all three: a control, the record's flag and a redrawing setter for the type.
    // It matters only for a default setter; a plug-in's own setter is taken as it is.
    bool invalidate = control && (record.flags & kPluginPropertyRedraw) && defaults.invalidateSetter;
    // Default accessors find the value by its offset in the whole object: with base 48 and a
    // record parameter of 4 it lies at 52. When the plug-in supplies both accessors the parameter
    // is not stored.
    if (IsDefault(record.getter) || IsDefault(record.setter)) property->parameter = record.parameter + base;
    property->getter = IsDefault(record.getter) ? defaults.getter : reinterpret_cast<void*>(record.getter);
    property->setter = IsDefault(record.setter) ? (invalidate ? defaults.invalidateSetter : defaults.setter)
                                                : reinterpret_cast<void*>(record.setter);
    // Pushed at the front, so the definition lists properties in the reverse of the record's
    // order.
    property->next = definition->instanceVariables;
    definition->instanceVariables = property;
  }
}

void AddPluginMethods(ObjectDefinition* definition, const void* methods, int32_t count, int32_t recordVersion,
                      bool withTexts) {
  for (int32_t i = 0; methods && i < count; ++i) {
    const VORNmethodDefinition* record = NthMethodRecord(methods, recordVersion, i);
    ParsedPluginDeclaration parsed;
    // A declaration that cannot be parsed drops this method alone; the ones after it are still
    // added.
    if (!ParsePluginDeclaration(record->declaration, parsed)) continue;
    auto* method = new ObjectMethod;
    method->name = parsed.name;
    method->record.returnType = parsed.returnType;
    method->record.parameterCount = parsed.parameterCount;
    method->record.parameters = OwnedParameters(parsed);
    // The two flags are independent, so each of the four combinations has its own mode.
    method->record.extendsMode = parsed.extends ? (parsed.assigns ? kExtendsAndAssigns : kExtendsFirst)
                                                : (parsed.assigns ? kAssignsLast : kExtendsNone);
    method->record.function.toc = reinterpret_cast<void*>(record->function);
    method->record.function.reserved = 1;  // owned by the method
    // Null and the default-accessor mark both mean no setter here. The mark is -1, not an address,
    // and must not be stored as code.
    if (record->setter && !IsDefault(record->setter)) {
      method->record.setter.toc = reinterpret_cast<void*>(record->setter);
      method->record.setter.reserved = 1;
    }
    if (withTexts) {
      // The declaration's texts are stored first, then replaced by what ObjectMethod builds from
      // the finished method. The name, return type and parameters must therefore be in place
      // before this block.
      method->parameterListText = parsed.parameterText;
      method->returnTypeText = parsed.returnText;
      method->parameterListText = ObjectMethod::ParameterListText(method);
      method->returnTypeText = ObjectMethod::ReturnTypeText(method);
    }
    method->next = definition->methods;
    definition->methods = method;
  }
}

void AddPluginEvents(ObjectDefinition* definition, VORNevent* events, int32_t count) {
  for (int32_t i = 0; events && i < count; ++i) {
    ParsedPluginDeclaration parsed;
    if (!ParsePluginDeclaration(events[i].declaration, parsed)) continue;
    // An event keeps its parameters only as text, so the parsed names and their array are released
    // here. AddPluginMethods keeps the names, because its descriptors still point to them.
    for (int32_t k = 0; k < parsed.parameterCount; ++k) free(const_cast<char*>(parsed.parameters[k].name));
    free(parsed.parameters);
    auto* hook = new ObjectHook;
    hook->name = parsed.name;
    hook->parameterText = parsed.parameterText;
    hook->returnTypeText = parsed.returnText;
    // Events are appended, unlike the other members, because each takes the number after the one
    // before it. With 5 events in the super classes the first gets 5, the next 6.
    if (!definition->hooks) {
      hook->eventIndex = EventCountOfSupers(definition);
      definition->hooks = hook;
    } else {
      ObjectHook* tail = definition->hooks;
      // One walk does two things: it compares the new name with each event already present and
      // leaves tail at the last one.
      for (ObjectHook* h = tail; h; h = h->next) {
        if (h->name.Compare(hook->name) == 0) {
          std::string message = "Duplicate name found while trying to build class events.  Matched names are: ";
          message += hook->name.CString();
          DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, kSource, 4809, "tail->name != h->name",
                                   message.c_str());
        }
        tail = h;
      }
      hook->eventIndex = tail->eventIndex + 1;
      tail->next = hook;
    }
    // Hands the plug-in the event through its own record. A record whose declaration did not parse
    // is passed over, and its hook is not written.
    events[i].hook = hook;
  }
}

void AddPluginEventInstances(ObjectDefinition* definition, const VORNeventInstance* instances, int32_t count) {
  for (int32_t i = 0; instances && i < count; ++i) {
    auto* handler = new ObjectHookInstance;
    handler->eventName = Ascii(instances[i].eventName);
    handler->handler.toc = reinterpret_cast<void*>(instances[i].handler);
    handler->next = definition->hookInstances;
    definition->hookInstances = handler;
  }
}

void AddPluginInterfaces(ObjectDefinition* definition, const char* names) {
  // No interfaces is the ordinary case and may come as null or as empty text.
  if (!names || !*names) return;
  string list = Ascii(names);
  string comma(",");
  // Fields are counted from 1.
  for (int32_t i = 1, n = CountFieldsCore(list, comma); i <= n; ++i) {
    std::string piece = NthFieldCore(list, comma, i).CString();
    // "A, B" names B: the blanks around a name are not part of it.
    size_t first = piece.find_first_not_of(' ');
    // For "Readable, Writable" the second piece is " Writable": first is 1, last is 8, and the 8
    // characters between them are the name. A piece of blanks only, as after a trailing comma, is
    // skipped.
    size_t last = piece.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    piece = piece.substr(first, last - first + 1);
    ObjectDefinition* found = FindPluginTypeClass(string(piece.data(), uint32_t(piece.size()), kEncodingASCII));
    // Unknown names and names of ordinary classes are passed over without a report.
    if (found && found->isInterface) ObjectDefinition::AddInterface(definition, found);
  }
}

ObjectDefinition* FindRegisteredPluginClass(const string& name) {
  LoadedClass* loaded = nullptr;
  // A plug-in class hides a control of the same name.
  if (ClassMap().GetEntry(name, loaded)) return &loaded->definition;
  return FindPluginControl(name);
}

ObjectDefinition* FindPluginClassByName(const string& name) {
  string current = name;
  // The older names are translated before both lookups, so they count as taken whenever their
  // current names are.
  if (name.Compare(string("DatabaseCursor")) == 0) current = string("RecordSet");
  if (name.Compare(string("DatabaseCursorField")) == 0) current = string("DatabaseField");
  if (ObjectDefinition* builtin = FindIntrinsicClass(current)) return builtin;
  return FindRegisteredPluginClass(current);
}

bool PluginNameRegistered(const string& name) { return FindPluginClassByName(name) != nullptr; }

void CompletePendingPluginClasses() {
  // Zero is the mark for not completed, and the records are the plug-ins' own data, which may hold
  // anything there. Because the marks are cleared here, a second call would convert every class
  // again and add its members twice.
  for (LoadedClass* c = gClasses; c; c = c->next) c->record->dataOffset = 0;
  for (LoadedClass* c = gClasses; c; c = c->next) {
    // Already completed as the super class of one earlier in the list.
    if (c->record->dataOffset != 0) continue;
    // Loading must be over: the loop sets the current plug-in for each class and leaves none
    // behind.
    if (LoadingPlugin()) ReportFailedAssertion(kSource, 5854, "!loadingPlugin");
    SetLoadingPlugin(c->plugin);
    CompletePluginClass(c);
    SetLoadingPlugin(nullptr);
  }
}

namespace {

// The entry points' work, apart: their locals must not make the entry points
// themselves realign the stack.
__attribute__((noinline)) void RegisterClass(VORNclassDefinition* record) {
  LoadedPlugin* plugin = LoadingPluginOfVersion(kClassVersion);
  if (!record || !plugin) return;
  string name = Ascii(record->name);
  // The first registration of a name wins: built-in classes, controls, earlier plug-ins.
  if (name.IsEmpty() || PluginNameRegistered(name)) return;
  // The record is kept by pointer and read again at completion, so it must outlive the plug-in's
  // main function. The super class is not looked up yet, as a later plug-in may register it.
  auto* loaded = new LoadedClass{gClasses, {}, plugin, record};
  ObjectDefinition& definition = loaded->definition;
  definition.className = name;
  definition.initializer.toc = reinterpret_cast<void*>(record->constructor);
  definition.finalizer.toc = reinterpret_cast<void*>(record->destructor);
  definition.markers[0] = definition.markers[1] = 1;
  gClasses = loaded;
  // The list and the map must both get the entry: completion walks the list, while name lookup
  // asks the map.
  ClassMap().AddEntry(name, loaded);
}

__attribute__((noinline)) void RegisterClassExtension(VORNclassDefinition* record) {
  LoadedPlugin* plugin = LoadingPlugin();
  if (!record || !plugin) return;
  // The new name is written into the plug-in's record, so whoever reads the extension list later
  // sees it as well.
  if (record->name && ustrcasecmpASCII(record->name, "SystemClass") == 0) record->name = "_SystemClass";
  ObjectDefinition* target = FindPluginTypeClass(Ascii(record->name));
  if (plugin->version < kClassVersion) return;
  // The members go into the target at once, not at completion. Event instances and interfaces in
  // an extension's record are not read.
  if (target) {
    AddPluginProperties(target, record->properties, record->propertyCount, kPluginRootObjectSize, false);
    AddPluginMethods(target, record->methods, record->methodCount, record->version, true);
    AddPluginEvents(target, record->events, record->eventCount);
  }
  // Its members are named entry points even when the target is unknown.
  gExtensions = new PluginClassExtension{gExtensions, plugin, record};
}

__attribute__((noinline)) void RegisterInterface(const VORNinterfaceDefinition* record) {
  if (!record || !LoadingPluginOfVersion(kModuleVersion)) return;
  // The class record stands for the interface for the life of the process.
  auto* classRecord = new VORNclassDefinition();
  // The other fields stay zero, so completion finds no super class, properties or events and
  // converts the methods alone.
  classRecord->version = record->version;
  classRecord->name = record->name;
  classRecord->methods = record->methods;
  classRecord->methodCount = record->methodCount;
  LoadedClass* before = gClasses;
  RegisterClass(classRecord);
  // RegisterClass returns nothing; an unchanged list head shows that it refused the name. It then
  // kept no pointer to the record, which can be deleted.
  if (gClasses == before) {
    delete classRecord;
    return;
  }
  gClasses->definition.isInterface = true;
  gClasses->definition.markers[1] = 0;
}

__attribute__((noinline)) void RegisterModule(const VORNmoduleDefinition* record) {
  LoadedPlugin* plugin = LoadingPluginOfVersion(kModuleVersion);
  if (!record || !plugin) return;
  // A module makes no class: every module is kept, whatever name another
  // plug-in took first, so that its methods get their entries.
  string name = Ascii(record->name);
  // Asked now, because a class registered later may still take the name. Modules are not among the
  // names searched, so two modules of one name do not mark each other.
  auto* module = new LoadedModule{gModules, {}, plugin, record, !name.IsEmpty() && PluginNameRegistered(name)};
  ObjectDefinition& definition = module->definition;
  definition.className = name;
  definition.markers[0] = definition.markers[1] = 1;
  definition.objectSize = 0;
  // Converted at once, unlike a class's methods: a module has no super class to wait for.
  AddPluginMethods(&definition, record->methods, record->methodCount, record->version, true);
  gModules = module;
  ModuleMap().AddEntry(definition.className, module);
}

__attribute__((noinline)) void RegisterMethod(const void* record) {
  LoadedPlugin* plugin = LoadingPlugin();
  if (!record || !plugin) return;
  if (plugin->version == 1) {
    // Two words: an index into the exports table, the declaration. A plug-in
    // that never set its version may still hand over a record of the later
    // layout (code, setter, declaration): its first word indexes no entry, and
    // the record is ignored like every record its version may not offer,
    // before the second word (a setter, often -1) is taken for text.
    const auto* old = static_cast<void* const*>(record);
    VORNproc function = PluginExportedFunction(plugin, intptr_t(old[0]));
    const char* declaration = static_cast<const char*>(old[1]);
    if (!function || !declaration || declaration == reinterpret_cast<const char*>(VORNnoImplementation)) return;
    // Puts the two-word form into the later layout, so readers of the list meet one kind of
    // record. The setter stays null, and the copy is kept as long as the list entry.
    auto* copy = new VORNmethodDefinition();
    copy->function = function;
    copy->declaration = declaration;
    gGlobalMethods = new PluginGlobalMethod{gGlobalMethods, plugin, copy};
    return;
  }
  if (plugin->version < kClassVersion) return;
  // The later layout is used in place, so the plug-in's record must stay valid after this call.
  gGlobalMethods =
      new PluginGlobalMethod{gGlobalMethods, plugin, static_cast<const VORNmethodDefinition*>(record)};
}
}  // namespace

extern "C" {
// The entry points are noexcept: an exception, such as a failed allocation, ends the process here
// instead of unwinding into the plug-in's code.
void PluginRegisterClass(VORNclassDefinition* record) noexcept { RegisterClass(record); }
void PluginRegisterClassExtension(VORNclassDefinition* record) noexcept { RegisterClassExtension(record); }
void PluginRegisterInterface(const VORNinterfaceDefinition* record) noexcept { RegisterInterface(record); }
void PluginRegisterModule(const VORNmoduleDefinition* record) noexcept { RegisterModule(record); }
void PluginRegisterMethod(const void* record) noexcept { RegisterMethod(record); }
}
