// The debugger's reads of strings, objects, variants, arrays, properties,
// frames and threads. The development side names all of them by address, and
// an address may be stale: every record is checked through the memory probe
// and for its own shape (a string record's inline buffer, an object on the
// live list, an array's operation table) before anything reads through it.
#include "sockets/debugger/DebuggerInspect.h"

#include <string.h>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/UStr.h"
#include "runtime/text/Substrings.h"
#include "runtime/threads/RuntimeThread.h"
#include "runtime/variants/Variant.h"
#include "sockets/debugger/DebuggerFields.h"
#include "sockets/debugger/DebuggerMemory.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/debugger/DebuggerWire.h"

namespace {

const char kSupportSource[] = "../Common/DebuggerSupport";
// The most a string scan walks before it gives up on finding the terminator.
constexpr size_t kMaxScan = 1024 * 1024;
constexpr uintptr_t kPage = 4096;
// Frames beyond this are taken for a broken chain.
constexpr int kMaxFrames = 100000;

string Hex32(uintptr_t value) {
  uint32_t v = uint32_t(value);
  return HexFromBytes(&v, 4);
}

bool ReadWord(uintptr_t address, uintptr_t* out) { return DebuggerReadMemory(address, out, sizeof *out); }

string ClassName(RuntimeObject* object) {
  RuntimeClass* cls = object ? object->classPtr : nullptr;
  return cls ? string(cls->name).GetUTF8String() : string();
}

RuntimeObject* LiveObject(uintptr_t address) {
  return DebuggerObjectIsLive(address) ? reinterpret_cast<RuntimeObject*>(address) : nullptr;
}

// The object as a number field, then its class name unless it is nil.
string ObjectText(RuntimeObject* object) {
  string text = Hex32(uintptr_t(object));
  if (object) text += string(" ") + ClassName(object);
  return text;
}

// A string record is a counted header whose buffer lies just after it, holding
// the length byte, the bytes and a zero. Anything else is not one.
bool StringRecordAt(uintptr_t address, bool forStore, stringStorage** out) {
  *out = nullptr;
  if (address == 0) return true;
  // The runtime's records are allocated aligned; anything else is none.
  if (address % alignof(stringStorage) != 0) return false;
  const bool headerOK = forStore ? DebuggerMemoryWritable(address, sizeof(stringStorage))
                                 : DebuggerMemoryReadable(address, sizeof(stringStorage));
  if (!headerOK) return false;
  auto* s = reinterpret_cast<stringStorage*>(address);
  if (s->buffer != reinterpret_cast<char*>(s + 1) || s->refCount < 1 || s->length < 0 ||
      s->bufferSize < s->length + 2)
    return false;
  if (!DebuggerMemoryReadable(uintptr_t(s->buffer), size_t(s->length) + 2)) return false;
  *out = s;
  return true;
}

// The length in bytes, terminator included, of the run of unit-sized values
// at the address that ends with a zero unit; false when unreadable memory or
// the scan limit comes first.
bool TerminatedLength(uintptr_t address, size_t unit, size_t* length) {
  size_t done = 0;
  while (done < kMaxScan) {
    const uintptr_t at = address + done;
    size_t span = (kPage - at % kPage) / unit * unit;
    if (span == 0) span = unit;  // a unit across the page end
    if (!DebuggerMemoryReadable(at, span)) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(at);
    for (size_t i = 0; i < span; i += unit) {
      bool zero = true;
      for (size_t b = 0; b < unit; b++) zero = zero && p[i + b] == 0;
      if (zero) {
        *length = done + i + unit;
        return true;
      }
    }
    done += span;
  }
  return false;
}

bool PointerString(uintptr_t pointer, DebuggerPointerString form, string* out) {
  *out = string();
  if (pointer == 0) return true;
  size_t length = 0;
  switch (form) {
    case kZeroTerminatedBytes:
      if (!TerminatedLength(pointer, 1, &length)) return false;
      *out = string(reinterpret_cast<const char*>(pointer), uint32_t(length), kEncodingUnknown);
      return true;
    case kLengthPrefixedBytes: {
      uint8_t count = 0;
      if (!DebuggerReadMemory(pointer, &count, 1) || !DebuggerMemoryReadable(pointer, size_t(count) + 1)) return false;
      *out = string(reinterpret_cast<const char*>(pointer), uint32_t(count) + 1, kEncodingUnknown);
      return true;
    }
    case kZeroTerminatedWide: {
      if (!TerminatedLength(pointer, 4, &length)) return false;
      const size_t units = length / 4;
      uint16_t* narrowed = new uint16_t[units];
      // The pointer may not be aligned: each unit is copied out, not loaded in place.
      for (size_t i = 0; i < units; i++) {
        uint32_t unit;
        memcpy(&unit, reinterpret_cast<const void*>(pointer + 4 * i), 4);
        narrowed[i] = uint16_t(unit);
      }
      *out = string(reinterpret_cast<const char*>(narrowed), uint32_t(units * 2), kEncodingUTF16);
      delete[] narrowed;
      return true;
    }
  }
  return false;
}

// The array's operation table is one of the runtime's own, else the record is no array.
bool KnownArrayTable(const RuntimeArrayOps* ops) {
  if (!ops) return false;
  if (ops == StructureArrayTable() || ops == CastWrapperTable()) return true;
  for (int32_t dimensions = 1; dimensions <= 3; dimensions++)
    for (int32_t kind = 0; kind < kArrayKindCount; kind++)
      if (ops == ArrayOperationTable(dimensions, kind)) return true;
  return false;
}

// ---- Property reads ----

// The generic getters that read a field of the object at the parameter's
// offset, with the width of that field and the result forms they can give.
struct FieldGetter {
  const void* code;
  size_t width;
  uint32_t kinds;  // bits of DebuggerPropertyKind
};

constexpr uint32_t Bit(DebuggerPropertyKind kind) { return 1u << kind; }
constexpr uint32_t kIntegerKinds = Bit(kPropertyByte) | Bit(kPropertyShort) | Bit(kPropertyInt) | Bit(kPropertyLong);
constexpr uint32_t kFloatKinds = Bit(kPropertySingle) | Bit(kPropertyDouble);

const FieldGetter* FindFieldGetter(const void* code) {
  static const FieldGetter kGetters[] = {
      {reinterpret_cast<const void*>(&byteGetter), 1, kIntegerKinds},
      {reinterpret_cast<const void*>(&shortGetter), 2, kIntegerKinds},
      {reinterpret_cast<const void*>(&intGetter), 4, kIntegerKinds},
      {reinterpret_cast<const void*>(&boolGetter), 1, kIntegerKinds},
      {reinterpret_cast<const void*>(&int64Getter), 8, kIntegerKinds},
      {reinterpret_cast<const void*>(&singleGetter), 4, kFloatKinds},
      {reinterpret_cast<const void*>(&doubleGetter), 8, kFloatKinds},
      {reinterpret_cast<const void*>(&stringGetter), sizeof(void*), Bit(kPropertyString)},
      {reinterpret_cast<const void*>(&StringToSSGetter), sizeof(void*), Bit(kPropertyString)},
      {reinterpret_cast<const void*>(&objGetter), sizeof(void*), Bit(kPropertyObject) | Bit(kPropertyVariant)},
  };
  for (const FieldGetter& g : kGetters)
    if (g.code == code) return &g;
  return nullptr;
}

// The objects' own lists the development side walks: "Debugger…Count" and
// "Debugger…Lookup" take no object.
bool IsDebuggerListEntry(const char* name) {
  const size_t n = strlen(name);
  auto endsWith = [&](const char* tail) {
    const size_t t = strlen(tail);
    return n > t && ustrcasecmpASCII(name + n - t, tail) == 0;
  };
  return ustrncasecmpASCII(name, "Debugger", 8) == 0 && (endsWith("Count") || endsWith("Lookup"));
}

// The object's class's property whose getter this is; nil when none.
const RuntimeProperty* ClassPropertyWithGetter(RuntimeObject* object, const void* code) {
  RuntimeClass* cls = object->classPtr;
  for (int32_t i = 0; cls && i < cls->propertyCount; i++)
    if (cls->properties[i].getter == code) return &cls->properties[i];
  return nullptr;
}

// The result forms a property's type code allows. A getter returns a
// floating-point value on the x87 stack and every other one in registers: a
// read in the other form would leave the stack unbalanced for the rest of the
// process, so a form of the other kind is refused. Strings and objects must
// also come back as what they are.
uint32_t KindsOfTypeCode(const RuntimeProperty& property) {
  const string held(property.name);
  const char* name = held.CString();
  const char* end = name + held.Length();
  if (end == name || end[-1] != '%') return 0;
  const char* codeEnd = end - 1;
  const char* code = codeEnd;
  while (code > name && code[-1] != '%') code--;
  const size_t length = size_t(codeEnd - code);
  if (code == name || length == 0) return 0;  // no type code
  auto is = [&](const char* text) { return length == strlen(text) && strncmp(code, text, length) == 0; };
  if (is("f4") || is("f8")) return kFloatKinds;
  if (is("s")) return Bit(kPropertyString);
  if (code[0] == 'o') return Bit(kPropertyObject) | Bit(kPropertyVariant);
  return kIntegerKinds;
}

// The field of a generic getter must be readable, and what a string or object
// field holds must be a string record or a live object.
bool FieldReadable(RuntimeObject* object, int32_t offset, const FieldGetter& getter) {
  const uintptr_t field = uintptr_t(object) + uintptr_t(intptr_t(offset));
  if (!DebuggerMemoryReadable(field, getter.width)) return false;
  uintptr_t held = 0;
  if (getter.kinds & (Bit(kPropertyString) | Bit(kPropertyObject))) memcpy(&held, reinterpret_cast<const void*>(field), sizeof held);
  if (getter.kinds & Bit(kPropertyString)) {
    stringStorage* s;
    return StringRecordAt(held, true, &s);
  }
  if (getter.kinds & Bit(kPropertyObject)) return held == 0 || DebuggerObjectIsLive(held);
  return true;
}

// The property table's search name: the key's property name (after the last
// "." before its type code), "%", the type code, "%"; empty when the key has
// no type code.
string SearchName(const string& key) {
  const char* text = key.CString();
  const char* end = text + key.Length();
  if (end == text || end[-1] != '%') return string();
  const char* typeEnd = end - 1;
  const char* typeStart = typeEnd;
  while (typeStart > text && typeStart[-1] != '%') typeStart--;
  if (typeStart == text) return string();
  const char* nameEnd = typeStart - 1;
  const char* nameStart = nameEnd;
  while (nameStart > text && nameStart[-1] != '.' && nameStart[-1] != '%') nameStart--;
  return string(nameStart, uint32_t(nameEnd - nameStart), kEncodingUTF8) + "%" +
         string(typeStart, uint32_t(typeEnd - typeStart), kEncodingUTF8) + "%";
}

// The getter a property read calls, or nil when it is none the debugger may call.
const void* FindPropertyGetter(uintptr_t objectAddress, const string& key, int32_t parameter,
                               DebuggerPropertyKind kind) {
  RuntimeObject* object = LiveObject(objectAddress);
  const void* code = nullptr;
  if (RelocEntry* entry = FindRelocEntry(key)) {
    if (!entry->code || IsPlaceholderEntry(entry)) return nullptr;
    code = entry->code;
    if (IsDebuggerListEntry(entry->name)) {
      // The lists' counts are integers, their look-ups objects.
      const size_t n = strlen(entry->name);
      const bool count = n >= 5 && ustrcasecmpASCII(entry->name + n - 5, "Count") == 0;
      const uint32_t kinds = count ? kIntegerKinds : Bit(kPropertyObject) | Bit(kPropertyVariant);
      return kinds & Bit(kind) ? code : nullptr;
    }
    if (!object) return nullptr;
    if (!FindFieldGetter(code)) {
      const RuntimeProperty* property = ClassPropertyWithGetter(object, code);
      if (!property || !(KindsOfTypeCode(*property) & Bit(kind))) return nullptr;
    }
  } else {
    if (!object) return nullptr;
    const string name = SearchName(key);
    if (name.IsEmpty()) return nullptr;
    RuntimeClass* cls = object->classPtr;
    const RuntimeProperty* match = nullptr;
    for (int32_t i = 0; cls && i < cls->propertyCount && !match; i++)
      if (cls->properties[i].name && string(cls->properties[i].name).Compare(name) == 0)
        match = &cls->properties[i];
    if (!match) return nullptr;
    if (!match->getter) {
      ReportFailedAssertion(kSupportSource, 1021, "searchProperty->getter != (void*)RuntimeProperty::kDefaultAccessor");
      return nullptr;
    }
    if (!(KindsOfTypeCode(*match) & Bit(kind))) return nullptr;
    code = match->getter;
  }
  if (const FieldGetter* field = FindFieldGetter(code))
    if (!(field->kinds & Bit(kind)) || !FieldReadable(object, parameter, *field)) return nullptr;
  return code;
}

template <typename R>
R CallGetter(const void* code, RuntimeObject* object, int32_t parameter) {
  return reinterpret_cast<R (*)(RuntimeObject*, int32_t)>(const_cast<void*>(code))(object, parameter);
}

void KeepObject(RuntimeObject* object) {
  RuntimeLockObject(object);
  GetDebuggerState().keptObjects.Append(object);
}

}  // namespace

bool DebuggerObjectIsLive(uintptr_t address) {
  if (address == 0) return false;
  for (RuntimeObject* o = GetLiveObjectListHead(); o; o = o->older)
    if (uintptr_t(o) == address) return o->refCount > 0;
  return false;
}

string DebuggerVariantDump(RuntimeObject* variant) {
  const int32_t type = variant ? VarType(variant) : kVarNil;
  string dump = HexFromBytes(&type, 4);
  if (type == kVarNil) return dump;
  if (type == kVarObject) return dump + ' ' + ObjectText(variant);
  stringStorage* text = nullptr;
  if (!TryVariantToString(variant, &text)) text = nullptr;
  return dump + ' ' + EncodeDebugString(string::Adopt(text));
}

void DebuggerReleaseKeptObjects() {
  SimpleVector<RuntimeObject*>& kept = GetDebuggerState().keptObjects;
  while (kept.size() > 0) {
    RuntimeObject* object = kept[kept.size() - 1];
    kept.RemoveAt(kept.size() - 1);
    RuntimeUnlockObject(object);
  }
}

void DebuggerDumpString(const string& payload) {
  DebuggerFields f(payload);
  uintptr_t held = 0;
  stringStorage* record;
  if (!ReadWord(f.Number(1), &held) || !StringRecordAt(held, false, &record)) return;
  const int32_t count = int32_t(f.Number(2));
  if (count > 0) {
    const string part = string::Adopt(StringDBCSLeft(record, count));
    SendToDebugger("VALS", DebuggerReply(payload, part.IsEmpty() ? string() : EncodeDebugString(part)));
    return;
  }
  SendToDebugger("VALS", DebuggerReply(payload, EncodeDebugString(string(record))));
}

void DebuggerDumpPointerString(const char* reply, const string& payload, DebuggerPointerString form) {
  uintptr_t pointer = 0;
  string text;
  if (!ReadWord(DebuggerFields(payload).Number(1), &pointer) || !PointerString(pointer, form, &text)) return;
  SendToDebugger(reply, DebuggerReply(payload, EncodeDebugString(text)));
}

// "DO" and "DV": the object a variable holds, nil or live, dumped as the command asks.
static void DumpHeldObject(const char* reply, const string& payload, string (*dump)(RuntimeObject*)) {
  const uintptr_t address = DebuggerFields(payload).Number(1);
  uintptr_t held = 0;
  if (address == 0 || !ReadWord(address, &held)) return;
  if (held && !DebuggerObjectIsLive(held)) return;
  SendToDebugger(reply, DebuggerReply(payload, dump(reinterpret_cast<RuntimeObject*>(held))));
}

void DebuggerDumpObject(const string& payload) { DumpHeldObject("VALO", payload, ObjectText); }

void DebuggerDumpVariant(const string& payload) { DumpHeldObject("VALV", payload, DebuggerVariantDump); }

void DebuggerDumpObjectClass(const string& payload) {
  RuntimeObject* object = LiveObject(DebuggerFields(payload).Number(1));
  if (object) SendToDebugger("VALOC", DebuggerReply(payload, ClassName(object)));
}

void DebuggerStoreString(const string& payload) {
  DebuggerFields f(payload);
  const uintptr_t address = f.Number(1);
  uintptr_t held = 0;
  stringStorage* old;
  if (!ReadWord(address, &held) || !DebuggerMemoryWritable(address, sizeof held) || !StringRecordAt(held, true, &old))
    return;
  stringStorage* text = f.Text(2).ExtractStringStorage();
  memcpy(reinterpret_cast<void*>(address), &text, sizeof text);
  stringStorage::RemoveReference(old);
}

void DebuggerStackCrawl(const string& payload) {
  const uintptr_t asked = DebuggerFields(payload).Number(1);
  RuntimeThreadImp* thread = GetCurrentThreadImp();
  if (asked) {
    thread = nullptr;
    for (RuntimeThreadImp* t = GetLiveThreadListHead(); t; t = t->mNext)
      if (uintptr_t(t) == asked) thread = t;
  }
  if (thread) {
    uintptr_t frame = thread->mStackTop;
    const uintptr_t base = thread->mStackBase;
    for (int i = 0; frame && i < kMaxFrames; i++) {
      uintptr_t link[2];
      if (!DebuggerReadMemory(frame, link, sizeof link)) break;
      string name;
      int32_t offset = 0;
      if (link[0] && link[1] && LookupCodeSymbol(link[1], &name, &offset))
        SendToDebugger("SFR", Hex32(link[0]) + ' ' + EncodeDebugString(name) + ' ' + HexFromBytes(&offset, 4));
      // The chain runs towards the stack's base; anything else ends it.
      if (link[0] <= frame || (base && link[0] > base)) break;
      frame = link[0];
    }
  }
  SendToDebugger("SC", payload);
}

void DebuggerListThreads() {
  const int32_t count = GetThreadCount();
  for (int32_t i = 0; i < count; i++) {
    RuntimeThreadImp* record = nullptr;
    RuntimeObject* object = nullptr;
    uint32_t flags = 0;
    if (!GetThreadInfo(i, &record, &object, &flags)) break;
    SendToDebugger("TIE", Hex32(uintptr_t(record)) + ' ' + HexFromBytes(&flags, 4) + ' ' + ObjectText(object));
  }
  SendToDebugger("LTI", Hex32(uintptr_t(GetCurrentThreadImp())));
}

void DebuggerDumpArrayBounds(const string& payload) {
  const uintptr_t address = DebuggerFields(payload).Number(1);
  if (address == 0 || address % alignof(RuntimeArray) != 0 ||
      !DebuggerMemoryReadable(address, offsetof(RuntimeArray, upperBounds)))
    return;
  auto* array = reinterpret_cast<RuntimeArray*>(address);
  if (!KnownArrayTable(array->ops)) return;
  int32_t dimensions = array->dimensions;
  size_t recordSize = offsetof(RuntimeArray, upperBounds);
  if (array->ops == StructureArrayTable()) {
    dimensions = reinterpret_cast<RuntimeStructureArray*>(array)->dimensions;
    recordSize = offsetof(RuntimeStructureArray, upperBounds);
  } else if (array->ops == CastWrapperTable()) {
    dimensions = 1;
    recordSize = sizeof(RuntimeArrayCastWrapper);
  }
  if (dimensions < 1 || !DebuggerMemoryReadable(address, recordSize + size_t(dimensions) * sizeof(int32_t))) return;
  string reply = Hex32(uintptr_t(array->storage));
  for (int32_t d = 1; d <= dimensions; d++) {
    const int32_t bound = array->ops->ubound(array, d);
    reply += string(" ") + HexFromBytes(&bound, 4);
  }
  SendToDebugger("VALABB", DebuggerReply(payload, reply));
}

void DebuggerReadProperty(const char* reply, const string& payload, DebuggerPropertyKind kind) {
  DebuggerFields f(payload);
  const uintptr_t address = f.Number(1);
  const int32_t parameter = int32_t(f.Number(3));
  const void* getter = FindPropertyGetter(address, f.Raw(2), parameter, kind);
  if (!getter) return;
  RuntimeObject* object = reinterpret_cast<RuntimeObject*>(address);
  string value;
  switch (kind) {
    case kPropertyByte:
    case kPropertyShort:
    case kPropertyInt: {
      const int32_t result = CallGetter<int32_t>(getter, object, parameter);
      value = HexFromBytes(&result, kind == kPropertyByte ? 1 : kind == kPropertyShort ? 2 : 4);
      break;
    }
    case kPropertyLong: {
      const int64_t result = CallGetter<int64_t>(getter, object, parameter);
      value = HexFromBytes(&result, 8);
      break;
    }
    case kPropertySingle: {
      const float result = CallGetter<float>(getter, object, parameter);
      value = HexFromBytes(&result, 4);
      break;
    }
    case kPropertyDouble: {
      const double result = CallGetter<double>(getter, object, parameter);
      value = HexFromBytes(&result, 8);
      break;
    }
    case kPropertyObject:
    case kPropertyVariant: {
      RuntimeObject* result = CallGetter<RuntimeObject*>(getter, object, parameter);
      // A getter of another type answers something that is no object: not read, not released.
      if (result && !DebuggerObjectIsLive(uintptr_t(result))) return;
      if (kind == kPropertyObject) {
        if (result && result->refCount < 2) KeepObject(result);
        value = result ? ObjectText(result) : Hex32(0);
      } else {
        value = DebuggerVariantDump(result);
      }
      SendToDebugger(reply, DebuggerReply(payload, value));
      if (result) RuntimeUnlockObject(result);
      return;
    }
    case kPropertyString: {
      stringStorage* result = CallGetter<stringStorage*>(getter, object, parameter);
      stringStorage* checked;
      if (!StringRecordAt(uintptr_t(result), false, &checked)) return;
      value = EncodeDebugString(string::Adopt(result));
      break;
    }
  }
  SendToDebugger(reply, DebuggerReply(payload, value));
}
