/* Results narrower than 32 bits come back widened to the whole of EAX: Booleans
   as 0 or 1, bytes zero-extended, 16-bit values sign-extended. The fields lie
   past byte 255, so an address's low byte cannot pass for the answer. */
#include "vqruntime.h"

extern unsigned boolGetter(struct Object* o, int offset);
extern void boolSetter(struct Object* o, int offset, int value);
extern unsigned byteGetter(struct Object* o, int offset);
extern void byteSetter(struct Object* o, int offset, int value);
extern unsigned shortGetter(struct Object* o, int offset);
extern void shortSetter(struct Object* o, int offset, int value);
extern int printf(const char* format, ...);

/* Stores the value through the setter of the kind, then answers its getter. */
static unsigned SetAndGet(struct Object* o, int kind, int offset, int value) {
  switch (kind) {
    case 0: boolSetter(o, offset, value); return boolGetter(o, offset);
    case 1: byteSetter(o, offset, value); return byteGetter(o, offset);
    default: shortSetter(o, offset, value); return shortGetter(o, offset);
  }
}

VQ_STRING(kWide, "Wide");
VQ_STRING(kOther, "Other");

VQ_ENTRY int ImageMain(void) {
  struct Class* wide = RuntimeNewClass(0, 0, 0, 0, 0, 0);
  wide->name = VQ_STR(kWide);
  wide->instanceSize = 320;
  struct Class* other = RuntimeNewClass(0, 0, 0, 0, 0, 0);
  other->name = VQ_STR(kOther);
  other->instanceSize = 24;
  struct Object* o = RuntimeNewObject(wide);
  unsigned char* bytes = (unsigned char*)o;
  for (int i = 24; i < 320; ++i) bytes[i] = 0xA5;  /* every neighbour set */

  /* Offset and value of each case, by accessor: Boolean, byte, 16-bit. */
  static const int kCases[][3] = {
      {0, 256, 0}, {0, 300, 1}, {1, 257, 0x80}, {1, 258, 0}, {2, 260, 0x8001}, {2, 262, 0x7FFF},
  };
  for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    int offset = kCases[i][1], value = kCases[i][2];
    printf("%s %#x at %d: %08x\n", kCases[i][0] == 0 ? "bool" : kCases[i][0] == 1 ? "byte" : "short", value, offset,
           SetAndGet(o, kCases[i][0], offset, value));
  }
  printf("IsA own class: %08x, other class: %08x, nil: %08x\n", (unsigned)RuntimeObjectIsa(o, wide),
         (unsigned)RuntimeObjectIsa(o, other), (unsigned)RuntimeObjectIsa(0, wide));
  RuntimeUnlockObject(o);
  return 0;
}
