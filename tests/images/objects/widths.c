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

  boolSetter(o, 256, 0);
  printf("bool False at 256: %08x\n", boolGetter(o, 256));
  boolSetter(o, 300, 1);
  printf("bool True at 300: %08x\n", boolGetter(o, 300));
  byteSetter(o, 257, 0x80);
  printf("byte 0x80 at 257: %08x\n", byteGetter(o, 257));
  byteSetter(o, 258, 0);
  printf("byte 0 at 258: %08x\n", byteGetter(o, 258));
  shortSetter(o, 260, 0x8001);
  printf("short 0x8001 at 260: %08x\n", shortGetter(o, 260));
  shortSetter(o, 262, 0x7FFF);
  printf("short 0x7FFF at 262: %08x\n", shortGetter(o, 262));
  printf("IsA own class: %08x, other class: %08x, nil: %08x\n", (unsigned)RuntimeObjectIsa(o, wide),
         (unsigned)RuntimeObjectIsa(o, other), (unsigned)RuntimeObjectIsa(0, wide));
  RuntimeUnlockObject(o);
  return 0;
}
