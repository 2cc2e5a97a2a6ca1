/* The registration records of the plug-in interface, as a plug-in written in C
   declares them (i386: every word 32 bits). */
#ifndef VQ_TEST_PLUGIN_RECORDS_H
#define VQ_TEST_PLUGIN_RECORDS_H

/* Lays out, word by word, the tables a plug-in passes to the runtime: small entry records for
   properties, methods and events, and larger records that point to arrays of them with a count
   beside each pointer. Plug-ins fill them with positional initialisers, so moving or resizing a
   field shifts everything after it. A proc holds a function of whatever signature, stored by cast,
   and must be cast back to its real type before a call. */
typedef void (*proc)(void);
typedef void* (*Resolver)(const char* name);

/* Minus one, not null: a null setter is already in use for a property that has none, such as Label
   in registry_first.c. */
#define DEFAULT_ACCESSOR ((proc)-1)

struct Property {
  int unused0;
  const char* name;
  const char* type;
  unsigned flags;
  proc getter;
  proc setter;
  int parameter;
  int unused[3];
};

struct Method16 {
  proc function;
  proc setter;
  const char* declaration;
  int unused;
};

struct Method12 {
  proc function;
  proc setter;
  const char* declaration;
};

struct Event {
  const char* declaration;
  void* hook;
};

struct EventInstance {
  const char* eventName;
  proc handler;
};

struct ClassRecord {
  int version;
  const char* name;
  const char* superName;
  int dataSize;
  int dataOffset;
  proc constructor;
  proc destructor;
  struct Property* properties;
  int propertyCount;
  /* Untyped because version 6 records point to 12-byte entries and later ones to 16-byte entries;
     a wrong version misplaces the second entry. */
  const void* methods;
  int methodCount;
  struct Event* events;
  int eventCount;
  struct EventInstance* eventInstances;
  int eventInstanceCount;
  const char* interfaces;
  int unused[5];
  struct Property* sharedProperties;
  int sharedPropertyCount;
  struct Method16* sharedMethods;
  int sharedMethodCount;
};

struct InterfaceRecord {
  int version;
  const char* name;
  const void* methods;
  int methodCount;
};

struct ModuleRecord {
  int version;
  const char* name;
  const void* methods;
  int methodCount;
  int unused[2];
  struct Property* properties;
  int propertyCount;
};

struct ControlRecord {
  int version;
  const char* name;
  int dataSize;
  unsigned flags;
  int unused[4];
  struct Property* properties;
  int propertyCount;
  const void* methods;
  int methodCount;
  struct Event* events;
  int eventCount;
  void* behaviour;
  int dataOffset;
  struct EventInstance* eventInstances;
  int eventInstanceCount;
  const char* interfaces;
};

#define COUNT(array) ((int)(sizeof(array) / sizeof((array)[0])))

#endif
