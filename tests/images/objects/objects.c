/* Classes and objects made by compiled code: three levels of classes filled by
   offset, objects, events fired through the event table, type tests, interface
   tables, initializer and destructor order, resurrection and weak references. */
#include "vqruntime.h"

/* The instance fields of the test classes, after the object header. */
struct Fields {
  /* The header must come first, because FIELD casts an Object pointer to this struct. With 4-byte
     pointers the header takes 24 bytes, field ends at 28 and the weak members end at 40; the
     instance sizes below follow these offsets. */
  struct Object header;
  int field;
  struct Object* weakNext;
  struct Object* weakPrevious;
  struct Object* weakTarget;
};
#define FIELD(o) (((struct Fields*)(o))->field)

extern void RegisterWeakRef(struct Object* weak, struct Object* target);
extern struct Object* ResolveWeakRef(struct Object* weak);
extern int printf(const char* format, ...);

VQ_STRING(kBase, "Base");
VQ_STRING(kMid, "Mid");
VQ_STRING(kLeaf, "Leaf");
VQ_STRING(kShape, "Shape");
VQ_STRING(kFired, "Fired");
VQ_STRING(kChanged, "Changed");

/* Each initializer prints the field it finds before setting its own number, which makes the order
   visible: run from Base down, Mid finds 1, Leaf finds 2 and the object ends with 3. */
static void InitBase(struct Object* o) { printf("init Base\n"); FIELD(o) = 1; }
static void InitMid(struct Object* o) { printf("init Mid (field %d)\n", FIELD(o)); FIELD(o) = 2; }
static void InitLeaf(struct Object* o) { printf("init Leaf (field %d)\n", FIELD(o)); FIELD(o) = 3; }
static void DestroyBase(struct Object* o) { printf("destroy Base\n"); }
static void DestroyMid(struct Object* o) { printf("destroy Mid\n"); }
static void DestroyLeaf(struct Object* o) { printf("destroy Leaf\n"); }
/* The numbers tell the class level and the slot: 21 is Mid's method in slot 1. None of these
   methods touches its object, so they can be called with a null one. */
static int BaseSpeak(struct Object* o) { return 10; }
static int BaseOther(struct Object* o) { return 11; }
static int MidOther(struct Object* o) { return 21; }
static int MidNew(struct Object* o) { return 22; }
static int ShapeArea(struct Object* o) { return 99; }
static void OnFired(struct Object* o) { printf("Fired handled for an object of class %s\n", VQ_TEXT(o->cls->name)); }
static void OnChanged(struct Object* o) { printf("Changed handled\n"); }

static struct Object* gKept;
static int gReleases;
static void KeepOnce(struct Object* o) {
  /* The first call takes a new reference, which keeps the object alive, and later calls let it go.
     Without the counter the object would be revived at each last release. */
  if (gReleases++ == 0) {
    printf("last release: resurrected\n");
    RuntimeLockObject(o);
    gKept = o;
  } else {
    printf("last release: let go\n");
  }
}

/* The method and event counts are totals that include the super's slots: Mid asks for 3 methods,
   Base's 2 and one of its own. A null super makes a root class. */
static struct Class* MakeClass(struct Class* super, stringStorage* name, int size, int methods, int interfaces,
                               int events) {
  struct Class* c = RuntimeNewClass(super, methods, interfaces, events, 0, 0);
  c->name = name;
  c->instanceSize = size;
  return c;
}

VQ_ENTRY int ImageMain(void) {
  struct Class* base = MakeClass(0, VQ_STR(kBase), 28, 2, 0, 1);
  base->initializer = InitBase;
  base->destructor = DestroyBase;
  base->methods[0].code = BaseSpeak;
  base->methods[1].code = BaseOther;
  /* The event has a name but no handler at this level; Mid supplies one. */
  base->events[0].name = VQ_STR(kFired);

  struct Class* mid = MakeClass(base, VQ_STR(kMid), 28, 3, 0, 2);
  mid->initializer = InitMid;
  mid->destructor = DestroyMid;
  /* Slot 1 replaces the entry copied from Base, while slot 0 keeps BaseSpeak. */
  mid->methods[1].code = MidOther;
  mid->methods[2].code = MidNew;
  mid->events[0].vector = OnFired;  /* a handler of the inherited event, at its index */
  mid->events[1].name = VQ_STR(kChanged);

  struct Class* shape = MakeClass(0, VQ_STR(kShape), 24, 0, 0, 0);
  shape->isAnInterface = 1;

  /* Mid's tables must be filled before this call, because Leaf starts from a copy of them. Leaf
     sets no methods itself. */
  struct Class* leaf = MakeClass(mid, VQ_STR(kLeaf), 28, 3, 1, 2);
  leaf->initializer = InitLeaf;
  leaf->destructor = DestroyLeaf;
  leaf->events[1].vector = OnChanged;
  leaf->interfaces[0].interfaceClass = shape;
  leaf->interfaces[0].methodCount = 1;
  leaf->interfaces[0].methods = RuntimeNewVtable(1);
  leaf->interfaces[0].methods[0].code = ShapeArea;

  /* Leaf's slots should give 10, 21 and 22: BaseSpeak from Base, then MidOther and MidNew from
     Mid. */
  printf("tables copied: %d %d %d; events named %s\n", ((int (*)(struct Object*))leaf->methods[0].code)(0),
         ((int (*)(struct Object*))leaf->methods[1].code)(0), ((int (*)(struct Object*))leaf->methods[2].code)(0),
         VQ_TEXT(leaf->events[0].name));

  struct Object* o = RuntimeNewObject(leaf);
  printf("new object: count %d, field %d\n", o->refCount, FIELD(o));
  /* An event without a handler has a null vector and is skipped. Here Fired is handled by Mid and
     Changed by Leaf. */
  for (int i = 0; i < leaf->eventCount; ++i)
    if (o->events[i].vector) ((void (*)(struct Object*))o->events[i].vector)(o);

  /* Shape is not among Leaf's supers; it is found through Leaf's interface table. */
  printf("IsA: Leaf %d, Mid %d, Base %d, Shape %d\n", RuntimeObjectIsa(o, leaf), RuntimeObjectIsa(o, mid),
         RuntimeObjectIsa(o, base), RuntimeObjectIsa(o, shape));
  struct Object* plain = RuntimeNewObject(base);
  printf("a Base is a Leaf: %d, a Shape: %d; nil is a Base: %d\n", RuntimeObjectIsa(plain, leaf),
         RuntimeObjectIsa(plain, shape), RuntimeObjectIsa(0, base));
  struct Method* table = RuntimeLookupInterfaceVtable(o, shape);
  printf("interface table: area %d\n", ((int (*)(struct Object*))table[0].code)(o));
  struct Object* cast = RuntimeCheckCast(o, mid);
  printf("cast to Mid: same %d, count %d\n", cast == o, o->refCount);
  /* The cast gives a counted reference of its own. If it were kept, the unlock of o below would
     not be the last and the destructors would not run. */
  RuntimeUnlockObject(cast);

  RuntimeUnlockObject(plain);
  RuntimeUnlockObject(o);

  /* A separate root class that merely reuses the name Base. Its instances are bare headers of 24
     bytes, so FIELD must not be used on them. */
  struct Class* keeper = MakeClass(0, VQ_STR(kBase), 24, 0, 0, 0);
  keeper->lastRelease = KeepOnce;
  keeper->destructor = DestroyBase;
  struct Object* k = RuntimeNewObject(keeper);
  RuntimeUnlockObject(k);
  /* Reading k is valid here because KeepOnce took a reference during the release. */
  printf("after the first release: alive %d, count %d\n", gKept == k, k->refCount);
  /* This gives back the reference KeepOnce took; with gReleases now at 1, the object is let go. */
  RuntimeUnlockObject(gKept);

  /* The 40 bytes make room for the three weak members at the end of Fields. */
  struct Class* weakClass = MakeClass(0, VQ_STR(kBase), 40, 0, 0, 0);
  struct Object* weak = RuntimeNewObject(weakClass);
  struct Object* target = RuntimeNewObject(mid);
  RegisterWeakRef(weak, target);
  struct Object* resolved = ResolveWeakRef(weak);
  printf("weak reference resolves to its target: %d, count %d\n", resolved == target, target->refCount);
  /* Resolving returned a counted reference. It has to be dropped before the target's own, or the
     target would outlive the next line and the reference would still resolve. */
  RuntimeUnlockObject(resolved);
  RuntimeUnlockObject(target);
  printf("after the target is freed: %p\n", (void*)ResolveWeakRef(weak));
  RuntimeUnlockObject(weak);
  return 0;
}
