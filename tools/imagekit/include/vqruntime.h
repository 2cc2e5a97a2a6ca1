/* The host's records as image code reads them by offset, and the entry points
   the test images and the demo call. */
#ifndef VQRUNTIME_H
#define VQRUNTIME_H

#include "vqimage.h"

/* Lays out the method, event, interface, object and class records, declares the runtime entry
   points that work on them, and builds subclasses from a super's counts. Field order and size are
   part of the contract, because image code reaches the fields by offset. With four-byte i386
   pointers and ints, a Method or Event takes 8 bytes, an Interface 12 and an Object 24. */
struct Method { void* code; stringStorage* signature; };
struct Event { void* vector; stringStorage* name; };
struct Interface { struct Class* interfaceClass; int methodCount; struct Method* methods; };

struct Object {
  struct Method* methods;
  struct Class* cls;
  struct Event* events;
  int refCount;
  struct Object* newer;
  struct Object* older;
};

struct Class {
  struct Class* super;
  stringStorage* name;
  struct Class* next;
  int instanceSize;
  int isAnInterface;
  void (*initializer)(struct Object*);
  void (*lastRelease)(struct Object*);
  void (*destructor)(struct Object*);
  int methodCount;
  struct Method* methods;
  int eventCount;
  struct Event* events;
  int namedMethodCount;
  struct Method* namedMethods;
  int propertyCount;
  void* properties;
  int interfaceCount;
  /* Starts at offset 68, after seventeen four-byte fields, so entry i lies at 68 + 12 * i. sizeof
     leaves these entries out, so copying a Class by value would lose them. */
  struct Interface interfaces[];
};

/* The text of a string record. */
#define VQ_TEXT(s) ((const char*)(s) + 21)

extern void RuntimeInit(void);
extern void RuntimeInitExternalClasses(void);
extern void RuntimeRegisterAppObject(struct Object* app);
extern int RuntimeRun(void);
extern int RuntimeExit(void);

extern struct Class* RuntimeNewClass(struct Class* super, int methods, int interfaces, int events, int named,
                                     int properties);
extern struct Class* RuntimeLookupClass(stringStorage* name);
extern struct Method* RuntimeNewVtable(int n);
extern struct Object* RuntimeNewObject(struct Class* cls);
extern void RuntimeLockObject(struct Object* o);
extern void RuntimeUnlockObject(struct Object* o);
extern int RuntimeObjectIsa(struct Object* o, struct Class* cls); /* 0 or 1 in all 32 bits */
extern struct Object* RuntimeCheckCast(struct Object* o, struct Class* cls);
extern struct Method* RuntimeLookupInterfaceVtable(struct Object* o, struct Class* iface);

extern stringStorage* RuntimeLockString(stringStorage* s);
extern void RuntimeUnlockString(stringStorage* s);
extern stringStorage* RuntimeAddString(stringStorage* a, stringStorage* b);
extern const char* StringToCString(stringStorage* s);
extern stringStorage* RuntimeGetTextFileFromResourceManager(int id);

/* A subclass with room for all of its super's table entries. */
static inline struct Class* VQSubclass(struct Class* super, stringStorage* name) {
  /* The super's counts are passed on unchanged, so a class that adds methods, events or interfaces
     needs its own RuntimeNewClass call with larger counts. */
  struct Class* c = super ? RuntimeNewClass(super, super->methodCount, super->interfaceCount, super->eventCount,
                                            super->namedMethodCount, super->propertyCount)
                          : RuntimeNewClass(0, 0, 0, 0, 0, 0);
  c->name = name;
  /* A root class gets 24, the size of Object's six fields. A class with further instance fields
     must raise this before objects are created from it. */
  c->instanceSize = super ? super->instanceSize : 24;
  return c;
}

#endif
