/* The control base classes as compiled code sees them: the property and event
   tables of a RectControl subclass by index, the fields at their byte offsets,
   a mass-property block, instance event handlers and the exchange of self and
   me. Runs without a display: reports go to standard error. */
#include "windows_image.h"

extern void RuntimeMassPropertySetter(struct Object* o, stringStorage* block);
extern void RuntimeInstallInstanceEventHandler(struct Object* target, stringStorage* event, void* handler);
extern void RuntimeExchangeSelfAndMeClass(struct Object** selfVar, struct Object** meVar, struct Class* cls);
extern void RuntimeExchangeSelfAndMeObj(struct Object** selfVar, struct Object** meVar, struct Object* o);
extern int ControlPanelIndexGetter(struct Object* o, int parameter);
extern void ControlTabPanelIndexSetter(struct Object* o, int parameter, int value);

VQ_STRING(kTestControl, "TestControl");
VQ_STRING(kRectControl, "RectControl");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kOK, "OK");
VQ_STRING(kHelp, "help");
VQ_STRING(kMouseEnter, "mouseenter");
VQ_STRING(kNoSuchEvent, "NoSuchEvent");
/* Name "OK", Left 10, Visible True. */
VQ_STRING(kBlock, "\x00\x00\x00\x00\x00\x02OK\x00\x13\x00\x00\x00\x0A\x00\x12\x01");

/* Two separate empty functions, so comparing an event's vector with each address tells which of
   them was installed last. */
static void OnEnterFirst(struct Object* o) {}
static void OnEnterSecond(struct Object* o) {}

/* The bounds 32 and 14 are fixed here and not read from propertyCount and eventCount, so a class
   passed in needs at least that many entries in each table. */
static void PrintTables(struct Class* c) {
  struct Property* table = (struct Property*)c->properties;
  for (int i = 0; i < 32; ++i)
    printf("property %d %s%s%s\n", i, VQ_TEXT(table[i].name), table[i].getter ? "" : " (no getter)",
           table[i].setter ? "" : " (no setter)");
  for (int i = 0; i < 14; ++i) printf("event %d %s\n", i, VQ_TEXT(c->events[i].name));
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* test = RuntimeLookupClass(VQ_STR(kTestControl));
  struct Class* rect = RuntimeLookupClass(VQ_STR(kRectControl));
  /* The counts are RectControl's own, while the tables printed next are TestControl's. */
  printf("RectControl: %d properties, %d events, instance size %d\n", rect->propertyCount, rect->eventCount,
         rect->instanceSize);
  PrintTables(test);

  struct Object* c = RuntimeNewObject(test);
  /* Hex because an index that was never set may be a marker rather than a number: control_panes.c
     compares this same field with 0x80000000. */
  printf("Index at 64 after creation: %#x\n", FIELD(c, 64, unsigned));
  printf("Visible %d Enabled %d at 72, 73\n", FIELD(c, 72, unsigned char), FIELD(c, 73, unsigned char));

  /* The fields the property table's accessors reach, read at their offsets. */
  Set(c, "Index", 3);
  /* Name, Left and Visible are left out of these calls because the block supplies them. */
  Set(c, "TabPanelIndex", 2);
  Set(c, "Enabled", 1);
  Set(c, "LockLeft", 1);
  Set(c, "LockBottom", 1);
  Set(c, "Top", 20);
  Set(c, "Width", 80);
  Set(c, "Height", 30);
  ((void (*)(struct Object*, int, stringStorage*))PropertyOf(test, "HelpTag")->setter)(c, 112, VQ_STR(kHelp));
  /* Left arrives after Width, so the bounds printed below also show whether moving the control
     keeps its width. */
  RuntimeMassPropertySetter(c, VQ_STR(kBlock));
  printf("Name at 60: %s\n", VQ_TEXT(FIELD(c, 60, stringStorage*)));
  printf("Index at 64: %d, TabPanelIndex at 68: %d, PanelIndex %d\n", FIELD(c, 64, int), FIELD(c, 68, int),
         Get(c, "PanelIndex"));
  printf("Visible at 72: %d, Enabled at 73: %d\n", FIELD(c, 72, unsigned char), FIELD(c, 73, unsigned char));
  printf("locks at 78..81: %d %d %d %d\n", FIELD(c, 78, unsigned char), FIELD(c, 79, unsigned char),
         FIELD(c, 80, unsigned char), FIELD(c, 81, unsigned char));
  /* The field holds edges, not sizes. With Left 10, Top 20, Width 80 and Height 30, the edges are
     top 20, left 10, bottom 50 and right 90. */
  printf("bounds at 82: top %d left %d bottom %d right %d\n", FIELD(c, 82, short), FIELD(c, 84, short),
         FIELD(c, 86, short), FIELD(c, 88, short));
  printf("Left %d Top %d Width %d Height %d\n", Get(c, "Left"), Get(c, "Top"), Get(c, "Width"), Get(c, "Height"));
  printf("HelpTag at 112: %s\n", VQ_TEXT(FIELD(c, 112, stringStorage*)));
  /* TabPanelIndex goes from 2 to 0 here, and PanelIndex is then read through its getter directly
     instead of by name. */
  ControlTabPanelIndexSetter(c, 0, 0);
  printf("off any page: PanelIndex %d\n", ControlPanelIndexGetter(c, 0));

  /* An instance handler gives one object its own event table. */
  struct Object* other = RuntimeNewObject(test);
  /* The slot is looked up as MouseEnter but the handler is installed as mouseenter, so the checks
     below succeed only if event names match without regard to case. */
  int enter = EventIndex(test, "MouseEnter");
  RuntimeInstallInstanceEventHandler(c, VQ_STR(kMouseEnter), (void*)OnEnterFirst);
  printf("own table: %s, other keeps the class's: %s\n", c->events != test->events ? "yes" : "no",
         other->events == test->events ? "yes" : "no");
  printf("handler installed: %s, class and other untouched: %s\n", c->events[enter].vector == OnEnterFirst ? "yes" : "no",
         !test->events[enter].vector && !other->events[enter].vector ? "yes" : "no");
  /* Pushes out the lines printed so far, so they stay ahead of anything the next call reports on
     standard error. */
  fflush(0);
  /* By now c has its own table, so this covers a second install on the same slot, where yes means
     the new handler replaced the first. */
  RuntimeInstallInstanceEventHandler(c, VQ_STR(kMouseEnter), (void*)OnEnterSecond);
  printf("second handler kept: %s\n", c->events[enter].vector == OnEnterSecond ? "yes" : "no");
  /* The pointer comparison shows whether a name that matches no event still costs the object a
     private table. */
  RuntimeInstallInstanceEventHandler(other, VQ_STR(kNoSuchEvent), (void*)OnEnterFirst);
  printf("unknown event: other still shares the class's table: %s\n", other->events == test->events ? "yes" : "no");

  /* self and me: a class that no parent has leaves self nil. */
  struct Object* self = c;
  /* Starts null, so finding the control in it afterwards proves that the call stored it. */
  struct Object* me = 0;
  fflush(0);
  RuntimeExchangeSelfAndMeClass(&self, &me, RuntimeLookupClass(VQ_STR(kTestWindow)));
  printf("self %s, me is the control: %s\n", self ? "set" : "nil", me == c ? "yes" : "no");
  /* The exchange by class may have left self nil, so it is set again before the exchange by
     object. */
  self = c;
  RuntimeExchangeSelfAndMeObj(&self, &me, other);
  printf("by object: self is the other control: %s, me is the control: %s\n", self == other ? "yes" : "no",
         me == c ? "yes" : "no");

  RuntimeUnlockObject(other);
  RuntimeUnlockObject(c);
  return 0;
}
