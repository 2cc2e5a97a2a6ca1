/* What the demo's sources share: the C library functions they call, the
   host's members found by name in a class's tables (where the compiler would
   use the index it knows), and the parts of the demo each source shows. */
#ifndef DEMO_H
#define DEMO_H

#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int strncmp(const char* a, const char* b, unsigned long n);
extern unsigned long strlen(const char* s);

/* Member names in the tables end at '%' (a property's or method's type
   follows) or at the end of the text (an event's). */
static inline int NamedIs(stringStorage* entry, const char* name) {
  unsigned long n = strlen(name);
  return entry && strncmp(VQ_TEXT(entry), name, n) == 0 && (VQ_TEXT(entry)[n] == '%' || VQ_TEXT(entry)[n] == 0);
}

/* Sets the handler of the class's event of that name. */
static inline void Handle(struct Class* c, const char* event, void* handler) {
  for (int i = 0; i < c->eventCount; ++i)
    if (NamedIs(c->events[i].name, event)) c->events[i].vector = handler;
}

/* A property's entry: its name, the parameter word its accessors take, getter and setter. */
struct Property {
  stringStorage* name;
  int parameter;
  void* getter;
  void* setter;
};

static inline struct Property* PropertyOf(struct Object* o, const char* name) {
  struct Property* table = (struct Property*)o->cls->properties;
  for (int i = 0; i < o->cls->propertyCount; ++i)
    if (NamedIs(table[i].name, name)) return &table[i];
  return 0;
}

/* Property values of one word (numbers, Booleans, strings and objects), set
   and read as compiled code does: accessor(object, parameter word[, value]). */
static inline void Set(struct Object* o, const char* name, const void* value) {
  struct Property* p = PropertyOf(o, name);
  ((void (*)(struct Object*, int, const void*))p->setter)(o, p->parameter, value);
}
static inline void* Get(struct Object* o, const char* name) {
  struct Property* p = PropertyOf(o, name);
  return ((void* (*)(struct Object*, int))p->getter)(o, p->parameter);
}
#define NUMBER(n) ((const void*)(n))

/* basics.c: strings, resources, arrays, dictionaries, dates, a text file, a
   picture and an exception, one line each, before the application runs. */
void ShowBasics(void);

/* window.c: the window with a listbox, an edit field and a push button, and
   the four steps that drive them while it is open. */
void OpenDemoWindow(void);
void DriveControls(int step);
void CloseDemoWindow(void);
void ReleaseDemoWindow(void);

/* database.c: a table of the built-in database in a temporary folder. */
void ShowDatabase(void);

/* sockets.c: a round trip between a ServerSocket and a TCPSocket on loopback;
   RoundTripDone answers nonzero once the answer came back (or failed). */
void StartRoundTrip(void);
int RoundTripDone(void);
void ReleaseSockets(void);

#endif
