// The definition converter: builds the RuntimeClass of a definition once, laid
// out as the application image lays out the classes it builds, so that either
// can stand for the other.
#include "runtime/objects/DefinitionConverter.h"

#include "runtime/support/IntMap.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Builds run-time classes from definitions and remembers them by the definition's address.
// GetRuntimeClass tries the cache, then the list of existing classes, and only then converts. A
// conversion obtains the super's class first, because every table of the new class continues after
// the inherited entries, then counts the entries, allocates the class at its final size and fills
// the tables. The counting and filling passes must apply the same tests in the same order, or
// entries would be missing or misplaced. Inconsistencies are reported as failed assertions, mostly
// without stopping the conversion.
constexpr const char* kSource = "ObjectDefinitionConverter";
constexpr const char* kOutdated = "Manifest file outdated? ";

// Keyed by the definition's address; never emptied.
IntMap<RuntimeClass*>& DefinitionCache() {
  // Allocated on first use and never destroyed, so lookups made while the process shuts down still
  // find it.
  static auto* cache = new IntMap<RuntimeClass*>;
  return *cache;
}

// The line is passed in by the caller so that the report points at the failed check and not at
// this helper.
void Report(int line, const char* condition, const char* message = nullptr) {
  ReportFailedAssertion(kSource, line, condition, message);
}

void ReportOutdated(int line, const char* condition, const ObjectDefinition* definition) {
  string message = string(kOutdated) + definition->className;
  Report(line, condition, message.CString());
}

// The newest class of the class list with that name, ignoring case.
RuntimeClass* FindClassNamed(const string& name) {
  // Entries without a name are passed over, as there is nothing to compare.
  for (RuntimeClass* c = GetClassListHead(); c; c = c->next)
    if (c->name && name.Compare(string(c->name)) == 0) return c;
  return nullptr;
}

// Totals that include the inherited entries, so the super's count is also the index of the first
// entry a class adds.
struct ClassCounts {
  int32_t interfaces;
  int32_t events;
  int32_t namedMethods;
  int32_t properties;
};

// Counts the entries of the new class from its super's, numbering the
// definition's own events on the way.
ClassCounts CountEntries(ObjectDefinition* definition, const RuntimeClass* superClass) {
  ClassCounts n = {};
  if (superClass)
    n = {superClass->interfaceCount, superClass->eventCount, superClass->namedMethodCount, superClass->propertyCount};
  for (ImplementedInterface* i = definition->interfaces; i; i = i->next) ++n.interfaces;
  // With 3 events in the super and two hooks here, the hooks get indexes 3 and 4 and the total
  // becomes 5.
  for (ObjectHook* h = definition->hooks; h; h = h->next) h->eventIndex = n.events++;
  for (ObjectMethod* m = definition->methods; m; m = m->next) {
    if (m->userFlags & systemPropertyVirtual) Report(__LINE__, "0 == (item->userFlags & systemPropertyVirtual)");
    // A method with both a function and a setter takes two entries; FillMethodTable adds them
    // under the same two tests.
    if (m->record.function.toc) ++n.namedMethods;
    if (m->record.setter.toc) ++n.namedMethods;
  }
  for (InstanceVariable* p = definition->instanceVariables; p; p = p->next) {
    if (p->kind == kNotInPropertyTable) continue;
    // At this point n.properties is the index the property is about to take, inherited ones
    // included, so it must equal the index already assigned to it.
    if (p->mPropertyTableIndex != n.properties)
      ReportOutdated(__LINE__, "item->mPropertyTableIndex == propertyCount", definition);
    ++n.properties;
  }
  if (n.properties != definition->mPropertyTableSize)
    ReportOutdated(__LINE__, "propertyCount == defn->mPropertyTableSize", definition);
  return n;
}

// The signature of the method that implements an interface's method, found by
// name as its code was: a function serving two methods (RunQuery and
// PerformAction, say) is entered under the interface method's own name.
string ImplementationSignature(const ObjectDefinition* definition, const ObjectMethod* interfaceMethod) {
  // Searching from the class itself upwards makes the nearest implementation win. A null interface
  // method, or a name nobody implements, gives an empty string, which sends the caller to
  // SignatureOfCode.
  for (const ObjectDefinition* d = definition; interfaceMethod && d; d = d->super)
    for (const ObjectMethod* m = d->methods; m; m = m->next)
      if (m->name.Compare(interfaceMethod->name) == 0) return ObjectMethod::SignatureText(m, d, false);
  return string();
}

}  // namespace

RuntimeClass* ObjectDefinition::GetRuntimeClass(ObjectDefinition* definition) {
  if (!definition) {
    Report(__LINE__, "defn");
    return nullptr;
  }
  IntMapKey key = IntMapKey(reinterpret_cast<uintptr_t>(definition));
  RuntimeClass* cls = nullptr;
  if (DefinitionCache().GetEntry(key, cls)) return cls;
  // A class already in the list under this name is adopted instead of converting a second one.
  cls = FindClassNamed(definition->className);
  if (!cls) cls = ConvertDefinitionToClass(definition);
  // A failed conversion is not entered, so a later call tries again.
  if (cls) DefinitionCache().AddEntry(key, cls);
  return cls;
}

RuntimeObject* ObjectDefinition::NewInstance(ObjectDefinition* definition) {
  if (!definition) {
    Report(__LINE__, "defn");
    return nullptr;
  }
  return RuntimeNewObject(GetRuntimeClass(definition));
}

RuntimeClass* ConvertDefinitionToClass(ObjectDefinition* definition) {
  if (!definition) return nullptr;
  RuntimeClass* superClass = nullptr;
  if (definition->super) {
    // This recurses up to the root, so the super's counts are final before they are used as
    // starting points below.
    superClass = ObjectDefinition::GetRuntimeClass(definition->super);
    if (!superClass) Report(__LINE__, "super");
  }
  ObjectDefinition::BuildInterfaceMethodIndexes(definition);
  ObjectDefinition::AssignPropertyIndexes(definition);
  // Has to follow the index assignment above, because it checks the assigned property indexes and
  // the table size.
  ClassCounts n = CountEntries(definition, superClass);
  // A built-in class adds no entries of its own to the method table.
  RuntimeClass* out = RuntimeNewClass(superClass, superClass ? superClass->methodCount : 0, n.interfaces, n.events,
                                      n.namedMethods, n.properties);
  if (!out) {
    Report(__LINE__, "out");
    return nullptr;
  }
  // The definition keeps its name; the class gets a reference of its own.
  out->name = definition->className.ExtractStringStorage();
  out->initializer = reinterpret_cast<ObjectCallback>(definition->initializer.toc);
  out->destructor = reinterpret_cast<ObjectCallback>(definition->finalizer.toc);
  out->instanceSize = definition->objectSize;
  if (definition->isInterface) out->isAnInterface = 1;
  ObjectDefinition::FillEventTable(definition, out);
  ObjectDefinition::FillInterfaceTables(definition, out);
  ObjectDefinition::FillMethodTable(definition, out);
  ObjectDefinition::FillPropertyTable(definition, out);
  return out;
}

void ObjectDefinition::FillEventTable(ObjectDefinition* definition, RuntimeClass* out) {
  // Only the class's own events are named here, at the indexes CountEntries has just given them.
  for (ObjectHook* h = definition->hooks; h; h = h->next)
    if (h->eventIndex >= 0 && h->eventIndex < out->eventCount)
      out->eventTable[h->eventIndex].name = h->name.ExtractStringStorage();
  // Handlers of inherited events go in at the index of every super's event of
  // that name.
  for (ObjectHookInstance* handler = definition->hookInstances; handler; handler = handler->next) {
    // The walk starts at the super, so a handler is never matched with an event its own class
    // declares. It does not stop at a match: if two ancestors declare "Open", both entries get the
    // vector, and eventIndex is left at the more distant one.
    for (const ObjectDefinition* s = definition->super; s; s = s->super) {
      for (const ObjectHook* h = s->hooks; h; h = h->next) {
        if (h->name.Compare(handler->eventName) != 0) continue;
        handler->eventIndex = h->eventIndex;
        if (h->eventIndex >= 0 && h->eventIndex < out->eventCount)
          out->eventTable[h->eventIndex].vector = handler->handler.toc;
      }
    }
  }
}

void ObjectDefinition::FillInterfaceTables(ObjectDefinition* definition, RuntimeClass* out) {
  // Rows below this index belong to the super's interfaces; the class's own follow in list order.
  int32_t index = out->super ? out->super->interfaceCount : 0;
  for (ImplementedInterface* node = definition->interfaces; node; node = node->next, ++index) {
    if (index >= out->interfaceCount) {
      Report(__LINE__, "itableCtr < out->interfaceCount");
      return;
    }
    InterfaceEntry& entry = out->Interfaces()[index];
    entry.interfaceClass = GetRuntimeClass(node->interfaceDefinition);
    // Slot 0 of codes is not a method. A codeCount of 3 means two methods, codes[1] and codes[2],
    // which go to methods[0] and methods[1].
    int32_t count = node->codes ? node->codeCount - 1 : 0;
    entry.methodCount = count;
    entry.methods = RuntimeNewVtable(count);
    const ObjectMethod* declared = node->interfaceDefinition ? node->interfaceDefinition->methods : nullptr;
    // The interface's declared methods advance in step with k, which pairs each code with its
    // declaration. If the declarations run out first, declared stays null and the signature is
    // looked up by code instead.
    for (int32_t k = 1; entry.methods && k <= count; ++k, declared = declared ? declared->next : nullptr) {
      entry.methods[k - 1].code = node->codes[k];
      string signature = ImplementationSignature(definition, declared);
      if (signature.IsEmpty()) signature = SignatureOfCode(node->codes[k], definition);
      entry.methods[k - 1].signature = signature.ExtractStringStorage();
    }
  }
}

void ObjectDefinition::FillMethodTable(ObjectDefinition* definition, RuntimeClass* out) {
  // Starts after the inherited named methods, and the function goes in before the setter for each
  // method.
  int32_t index = out->super ? out->super->namedMethodCount : 0;
  auto add = [&](void* code, string signature) {
    if (index >= out->namedMethodCount) return;
    out->namedMethods[index].code = code;
    out->namedMethods[index].signature = signature.ExtractStringStorage();
    ++index;
  };
  for (const ObjectMethod* m = definition->methods; m; m = m->next) {
    if (m->userFlags & systemPropertyVirtual) Report(__LINE__, "0 == (item->userFlags & systemPropertyVirtual)");
    if (m->record.function.toc) add(m->record.function.toc, ObjectMethod::SignatureText(m, definition, false));
    if (m->record.setter.toc) add(m->record.setter.toc, ObjectMethod::SignatureText(m, definition, true));
  }
}

void ObjectDefinition::FillPropertyTable(ObjectDefinition* definition, RuntimeClass* out) {
  int32_t index = out->super ? out->super->propertyCount : 0;
  const string separator("%");
  for (const InstanceVariable* p = definition->instanceVariables; p; p = p->next) {
    if (p->kind == kNotInPropertyTable) continue;
    if (index >= out->propertyCount) {
      Report(__LINE__, "propertyCtr < out->propertyCount");
      return;
    }
    // A mismatch is only reported; the entry still goes in at the running index.
    if (index != p->mPropertyTableIndex) Report(__LINE__, "propertyCtr == ivar->mPropertyTableIndex");
    RuntimeProperty& entry = out->properties[index++];
    // A property "Left" is entered as "Left%", then the signature code of its type, then a closing
    // "%".
    entry.name = (p->name + separator + TypeSignatureCode(p->varType) + separator).ExtractStringStorage();
    entry.parameter = p->parameter;
    entry.getter = p->getter;
    entry.setter = p->setter;
  }
}

// Finds a signature by code address, nearest class first, and tells from the matching field
// whether it is the function's or the setter's. Null is turned away at once because a method
// without a setter has a null one too, and would match.
string ObjectDefinition::SignatureOfCode(const void* code, const ObjectDefinition* definition) {
  if (!code) return string();
  for (const ObjectDefinition* d = definition; d; d = d->super) {
    for (const ObjectMethod* m = d->methods; m; m = m->next) {
      if (m->record.function.toc == code) return ObjectMethod::SignatureText(m, d, false);
      if (m->record.setter.toc == code) return ObjectMethod::SignatureText(m, d, true);
    }
  }
  return string();
}
