/* Helpers of the window image tests: members of the host's classes found by
   name in their tables, as compiled code finds them by index, and the window
   record's fields by offset. */
#ifndef WINDOWS_IMAGE_H
#define WINDOWS_IMAGE_H

#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern unsigned long strlen(const char* s);

struct Property { stringStorage* name; int parameter; void* getter; void* setter; };

static inline int PropertyIndex(struct Class* c, const char* name) {
  struct Property* table = (struct Property*)c->properties;
  unsigned long n = strlen(name);
  for (int i = 0; i < c->propertyCount; ++i)
    if (strncmp(VQ_TEXT(table[i].name), name, n) == 0 && VQ_TEXT(table[i].name)[n] == '%') return i;
  return -1;
}

static inline struct Property* PropertyOf(struct Class* c, const char* name) {
  int i = PropertyIndex(c, name);
  return i < 0 ? 0 : &((struct Property*)c->properties)[i];
}

/* getter(object, parameter) and setter(object, parameter, value) of a property. */
static inline int Get(struct Object* o, const char* name) {
  struct Property* p = PropertyOf(o->cls, name);
  return ((int (*)(struct Object*, int))p->getter)(o, p->parameter);
}
static inline void Set(struct Object* o, const char* name, int value) {
  struct Property* p = PropertyOf(o->cls, name);
  ((void (*)(struct Object*, int, int))p->setter)(o, p->parameter, value);
}

/* The code of a member function, found by its name in the named-method table. */
static inline void* MethodCode(struct Class* c, const char* name) {
  unsigned long n = strlen(name);
  for (int i = 0; i < c->namedMethodCount; ++i)
    if (strncmp(VQ_TEXT(c->namedMethods[i].signature), name, n) == 0 &&
        VQ_TEXT(c->namedMethods[i].signature)[n] == '%')
      return c->namedMethods[i].code;
  return 0;
}

static inline int EventIndex(struct Class* c, const char* name) {
  unsigned long n = strlen(name);
  for (int i = 0; i < c->eventCount; ++i)
    if (c->events[i].name && strncmp(VQ_TEXT(c->events[i].name), name, n) == 0 && VQ_TEXT(c->events[i].name)[n] == 0)
      return i;
  return -1;
}

static inline void Handle(struct Class* c, const char* event, void* handler) {
  c->events[EventIndex(c, event)].vector = handler;
}

/* Fields of objects by byte offset. */
#define FIELD(o, offset, type) (*(type*)((char*)(o) + (offset)))

/* The window record: bounds {top, left, bottom, right} at 68, Title at 92,
   Frame at 104, Placement at 108, the control map at 144. */
static inline void SetWindowBounds(struct Object* w, short left, short top, short width, short height) {
  FIELD(w, 68, short) = top;
  FIELD(w, 70, short) = left;
  FIELD(w, 72, short) = top + height;
  FIELD(w, 74, short) = left + width;
}

#endif
