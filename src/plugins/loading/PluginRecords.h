// The records plug-ins hand to the registration entry points: the plug-in's own
// static data, read in place (the runtime writes only a class's data offset, a
// property's flags and an event's address). On i386 each layout is the plug-in
// interface byte for byte; elsewhere the words are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

typedef void (*VORNproc)();

// A code field asking for the runtime's default accessor.
#define VORNnoImplementation (reinterpret_cast<VORNproc>(intptr_t(-1)))

struct VORNproperty {
  uint32_t unused0;
  const char* name;
  const char* type;
  uint32_t flags;
  VORNproc getter;
  VORNproc setter;
  int32_t parameter;  // with a default accessor: the value's offset in the plug-in's data
  uint32_t unused[3];
};

enum : uint32_t {
  kPluginPropertyRedraw = 0x1,    // controls: redraw after a default setter stores
  kPluginPropertyReadOnly = 0x2,
  kPluginPropertyConverted = 0x2000,
};

// A method record: 12 bytes below record version 7, 16 from 7 on.
struct VORNmethodDefinition {
  VORNproc function;
  VORNproc setter;
  const char* declaration;
  uint32_t unused;
};
constexpr size_t kShortMethodRecordSize = 3 * sizeof(void*);
constexpr int32_t kLongMethodRecordVersion = 7;

struct VORNevent {
  const char* declaration;
  void* hook;  // written by the runtime: the event made for this record
};

struct VORNeventInstance {
  const char* eventName;
  VORNproc handler;
};

struct VORNclassDefinition {
  int32_t version;
  const char* name;
  const char* superName;
  int32_t dataSize;
  int32_t dataOffset;  // written by the runtime when the class is completed
  VORNproc constructor;
  VORNproc destructor;
  VORNproperty* properties;
  int32_t propertyCount;
  const void* methods;
  int32_t methodCount;
  VORNevent* events;
  int32_t eventCount;
  VORNeventInstance* eventInstances;
  int32_t eventInstanceCount;
  const char* interfaces;  // names separated by ","
  uint32_t unused[5];
  VORNproperty* sharedProperties;  // record versions above 8
  int32_t sharedPropertyCount;
  VORNmethodDefinition* sharedMethods;  // always 16-byte records
  int32_t sharedMethodCount;
};
constexpr int32_t kSharedMembersAfterVersion = 8;

struct VORNinterfaceDefinition {
  int32_t version;
  const char* name;
  const void* methods;
  int32_t methodCount;
};

struct VORNmoduleDefinition {
  int32_t version;
  const char* name;
  const void* methods;
  int32_t methodCount;
  uint32_t unused[2];
  VORNproperty* properties;  // bound by entry name only
  int32_t propertyCount;
};

#if defined(__i386__)
static_assert(sizeof(VORNproperty) == 40, "property record");
static_assert(sizeof(VORNmethodDefinition) == 16 && kShortMethodRecordSize == 12, "method records");
static_assert(sizeof(VORNclassDefinition) == 100, "class record");
static_assert(offsetof(VORNclassDefinition, interfaces) == 60, "interfaces at 60");
static_assert(offsetof(VORNclassDefinition, sharedProperties) == 84, "shared properties at 84");
static_assert(sizeof(VORNinterfaceDefinition) == 16, "interface record");
static_assert(offsetof(VORNmoduleDefinition, properties) == 24, "module properties at 24");
#endif

// The i-th of a record array whose records are 12 or 16 bytes by the record version.
inline const VORNmethodDefinition* NthMethodRecord(const void* methods, int32_t version, int32_t i) {
  size_t size = version < kLongMethodRecordVersion ? kShortMethodRecordSize : sizeof(VORNmethodDefinition);
  return reinterpret_cast<const VORNmethodDefinition*>(static_cast<const char*>(methods) + size_t(i) * size);
}
