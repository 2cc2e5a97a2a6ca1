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

extern void RuntimeDoEvents(struct Object* app, int milliseconds);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
extern void WindowDefaultConstructor(struct Object* w);

/* Turns of the host's loop, each waiting at most 10 ms for an event. */
static inline void DoEvents(int turns) {
  for (int i = 0; i < turns; ++i) RuntimeDoEvents(0, 10);
}

/* A line of output, flushed at once so that it keeps its place among the host's. */
static inline void Say(const char* text) {
  printf("%s\n", text);
  fflush(0);
}

static inline const char* ClassOf(struct Object* o) { return VQ_TEXT(o->cls->name); }
/* A control's Name, at 60. */
static inline const char* NameOf(struct Object* control) { return VQ_TEXT(FIELD(control, 60, stringStorage*)); }

/* A control of the class, named, placed and sized, visible and enabled, in no window yet. */
static inline struct Object* NewControl(struct Class* cls, stringStorage* name, int left, int top, int width,
                                        int height) {
  struct Object* o = RuntimeNewObject(cls);
  stringSetter(o, 60, name);
  Set(o, "Visible", 1);
  Set(o, "Enabled", 1);
  Set(o, "Left", left);
  Set(o, "Top", top);
  Set(o, "Width", width);
  Set(o, "Height", height);
  return o;
}

/* A window of a designed class, made as the language makes one: its Layout and
   CreateControls run, and it opens when its design makes it visible. */
static inline struct Object* NewDesigned(struct Class* cls) {
  struct Object* w = RuntimeNewObject(cls);
  WindowDefaultConstructor(w);
  return w;
}

/* A member function without parameters of the object's class, found by name
   (TestWindow's Show, IsOpen, Close). */
static inline int CallMethod(struct Object* o, const char* name) {
  return ((int (*)(struct Object*))MethodCode(o->cls, name))(o);
}

/* A window of the class (TestWindow's or a subclass) with its bounds and Title, not shown yet. */
static inline struct Object* NewTestWindow(struct Class* cls, stringStorage* title, short left, short top,
                                           short width, short height) {
  struct Object* w = RuntimeNewObject(cls);
  SetWindowBounds(w, left, top, width, height);
  stringSetter(w, 92, title);
  return w;
}

/* The keys of a window's control map in their order, after the label. */
extern int WindowGetObjectCount(struct Object* w);
extern stringStorage* WindowGetObjectName(struct Object* w, int index);
static inline void PrintControlKeys(const char* label, struct Object* w) {
  printf("%s:", label);
  for (int i = 0; i < WindowGetObjectCount(w); ++i) {
    stringStorage* key = WindowGetObjectName(w, i);
    printf(" %s", VQ_TEXT(key));
    RuntimeUnlockString(key);
  }
  printf("\n");
}

/* TestWindow's AddControl. */
static inline void AddControl(struct Object* w, struct Object* control) {
  ((void (*)(struct Object*, struct Object*))MethodCode(w->cls, "AddControl"))(w, control);
}

#endif
