// Instance tests, interface-method lookup and the plain-text clipboard shortcuts.
#include "windows/clipboard/ClipboardText.h"

#include <cstring>
#include <string>

#include "runtime/variants/Variant.h"
#include "windows/clipboard/ClipboardClass.h"

namespace {

// The method name of a signature: after the first "." and before the first "%".
string MethodNameOf(const stringStorage* signature) {
  const char* text = stringStorage::CString(signature);
  size_t length = size_t(stringStorage::Length(signature));
  const char* dot = static_cast<const char*>(memchr(text, '.', length));
  const char* start = dot ? dot + 1 : text;
  size_t rest = length - size_t(start - text);
  const char* percent = static_cast<const char*>(memchr(start, '%', rest));
  size_t n = percent ? size_t(percent - start) : rest;
  return string(start, uint32_t(n), stringStorage::Encoding(signature));
}

template <typename Use>
void WithClipboardObject(Use use) {
  RuntimeObject* clipboard = ObjectDefinition::NewInstance(GetClipboardDefinition());
  if (!clipboard) return;
  use(clipboard);
  RuntimeUnlockObject(clipboard);
}

}  // namespace

bool ObjectIsInstanceOf(RuntimeObject* object, ObjectDefinition* definition) { return ObjectIsA(object, definition); }

void* FindInterfaceMethod(RuntimeObject* object, ObjectDefinition* interfaceDefinition, const string& methodName) {
  if (!object || !object->classPtr || !interfaceDefinition) return nullptr;
  RuntimeClass* interfaceClass = ObjectDefinition::GetRuntimeClass(interfaceDefinition);
  if (!interfaceClass) return nullptr;
  RuntimeClass* cls = object->classPtr;
  const InterfaceEntry* entry = nullptr;
  for (int32_t i = 0; i < cls->interfaceCount; ++i)
    if (cls->Interfaces()[i].interfaceClass == interfaceClass) entry = &cls->Interfaces()[i];
  if (!entry || !entry->methods) return nullptr;
  for (int32_t i = 0; i < entry->methodCount; ++i) {
    const MethodEntry& method = entry->methods[i];
    if (method.signature && MethodNameOf(method.signature).Compare(methodName) == 0) return method.code;
  }
  return nullptr;
}

string ClipboardLineEnds(const string& text) {
  const char* bytes = text.CString();
  int32_t length = text.Length();
  std::string out;
  out.reserve(size_t(length));
  for (int32_t i = 0; i < length; ++i) {
    if (bytes[i] != '\r') {
      out += bytes[i];
      continue;
    }
    out += '\n';
    if (i + 1 < length && bytes[i + 1] == '\n') ++i;
  }
  return string(out.data(), uint32_t(out.size()), text.Encoding());
}

bool ClipboardHasText() {
  bool has = false;
  WithClipboardObject([&](RuntimeObject* clipboard) { has = clipboardTextAvailable(clipboard) != 0; });
  return has;
}

void SetClipboardText(string& text, bool convert) {
  if (convert) text = ClipboardLineEnds(text);
  WithClipboardObject([&](RuntimeObject* clipboard) { clipboardSetText(clipboard, text.Storage()); });
}
