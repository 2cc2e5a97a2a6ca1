/* The control test kit for images: the window helpers of the window images,
   real control classes subclassed by name with handlers that log, and image
   objects that implement the binding interfaces. */
#ifndef CONTROLS_IMAGE_H
#define CONTROLS_IMAGE_H

#include "../windows/windows_image.h"

/* A subclass of the named built-in class with room for fieldBytes of its own
   fields after the built-in part. */
static inline struct Class* ControlSubclass(stringStorage* builtin, stringStorage* name, int fieldBytes) {
  struct Class* c = VQSubclass(RuntimeLookupClass(builtin), name);
  c->instanceSize += fieldBytes;
  return c;
}

/* A class of receivers implementing one method of one interface (its
   signature "<interface>.<method>%%"), with an int id at 24. */
static inline struct Class* ReceiverClass(stringStorage* interfaceName, stringStorage* signature, void* code) {
  struct Class* c = RuntimeNewClass(0, 0, 1, 0, 0, 0);
  c->instanceSize = 28;
  struct Method* methods = RuntimeNewVtable(1);
  methods[0].code = code;
  methods[0].signature = signature;
  c->interfaces[0].interfaceClass = RuntimeLookupClass(interfaceName);
  c->interfaces[0].methodCount = 1;
  c->interfaces[0].methods = methods;
  c->interfaceCount = 1;
  return c;
}

/* Sets a String property through its setter. */
static inline void SetText(struct Object* o, const char* name, stringStorage* value) {
  struct Property* p = PropertyOf(o->cls, name);
  ((void (*)(struct Object*, int, stringStorage*))p->setter)(o, p->parameter, value);
}

#endif
