/* Variants, number texts, dictionaries and collections called by name from
   compiled code: boxing and the promotion of operands, 64-bit and floating-point
   arguments and results across the boundary, Str and Val, and the two classes
   made through their registered names. */
#include "vqruntime.h"

/* Calls the runtime's functions one by one and prints the type or value that comes back, so that a
   slip in promotion or in passing an argument shows as a changed line. The Variants one and two
   are made early and used again, first as operands and later as the Collection's items. Strings go
   through Show, which prints and releases them. */
extern int printf(const char* format, ...);

typedef struct Object Variant;
extern Variant* Int32ToVariant(int value);
extern Variant* Int64ToVariant(long long value);
extern Variant* SingleToVariant(float value);
extern Variant* DoubleToVariant(double value);
/* A Currency crosses as a 64-bit count of ten-thousandths: 35000 is 3.5. */
extern Variant* CurrencyToVariant(long long value);
extern Variant* StringToVariant(stringStorage* value);
extern Variant* BooleanToVariant(int value);
extern Variant* VariantAdd(Variant* a, Variant* b);
extern Variant* VariantMultiply(Variant* a, Variant* b);
extern Variant* VariantIntegerDivide(Variant* a, Variant* b);
extern int VarType(Variant* v);
extern int VariantToInt32(Variant* v);
extern long long VariantToInt64(Variant* v);
extern double VariantToDouble(Variant* v);
extern float VariantToSingle(Variant* v);
extern stringStorage* VariantToString(Variant* v);
extern int VariantEqual(Variant* a, Variant* b);
extern int RuntimeIsNumeric(Variant* v);
extern stringStorage* StringStrDouble(double value);
extern stringStorage* StringStrInt64(long long value);
extern stringStorage* StringStrCurrency(long long value);
extern double StringVal(stringStorage* text);
extern long long runCLong(stringStorage* text);
extern void dictionaryValueSetter(struct Object* d, Variant* key, Variant* value);
extern Variant* dictionaryValueGetter(struct Object* d, Variant* key);
extern int dictionaryCount(struct Object* d);
extern int dictionaryHasKey(struct Object* d, Variant* key);
extern Variant* dictionaryKey(struct Object* d, int index);
extern void dictionaryRemove(struct Object* d, Variant* key);
extern void collectionAdd(struct Object* c, Variant* value, stringStorage* key);
extern Variant* collectionItem(struct Object* c, stringStorage* key);
extern int collectionCount(struct Object* c, int parameter);

VQ_STRING(kDictionary, "Dictionary");
VQ_STRING(kCollection, "Collection");
VQ_STRING(kTwo, "2");
VQ_STRING(kHex, "&hFF");
VQ_STRING(kMinus, "-42");
VQ_STRING(kLower, "abc");
VQ_STRING(kUpper, "ABC");
VQ_STRING(kNumber, "1,234.5");

/* Takes over the caller's reference, so a call returning a new string can be nested inside. A null
   string prints as empty brackets. */
static void Show(const char* what, stringStorage* s) {
  printf("%s: [%s]\n", what, s ? StringToCString(s) : "");
  RuntimeUnlockString(s);
}

static void Let(Variant* v) { RuntimeUnlockObject(v); }

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();

  Variant* big = Int32ToVariant(2147483647);
  Variant* one = Int32ToVariant(1);
  /* The sum, 2147483648, is one more than an Int32 can hold; the type printed next shows what it
     was promoted to. */
  Variant* sum = VariantAdd(big, one);
  printf("Int32 max + 1: type %d, %d\n", VarType(sum), VariantToInt32(sum));
  Variant* two = StringToVariant(VQ_STR(kTwo));
  /* A number meets a text here. The result tells adding, 3, from joining, 12. */
  Variant* joined = VariantAdd(one, two);
  Show("1 + '2'", VariantToString(joined));
  /* 0.5 is exact in both Single and Double, so no rounding blurs the 1.5 below. */
  Variant* half = SingleToVariant(0.5f);
  Variant* mixed = VariantAdd(one, half);
  printf("1 + Single 0.5: type %d, %g\n", VarType(mixed), VariantToDouble(mixed));
  /* This is 2 to the 32nd, whose low half is zero. The product should be 12884901888, and a lost
     upper half would show as 0. */
  Variant* wide = Int64ToVariant(4294967296LL);
  Variant* product = VariantMultiply(wide, Int32ToVariant(3));
  printf("Int64 product: type %d, %lld\n", VarType(product), VariantToInt64(product));
  Variant* money = CurrencyToVariant(35000);
  /* 3.5 divided by 2 as integers gives 1, while 17500 would mean the Currency's scale had been
     ignored. */
  Variant* quotient = VariantIntegerDivide(money, Int32ToVariant(2));
  printf("Currency 3.5 \\ 2: type %d, %lld\n", VarType(quotient), VariantToInt64(quotient));
  printf("Single back: %g\n", (double)VariantToSingle(half));
  Show("Double 2 as text", VariantToString(DoubleToVariant(2)));
  printf("'2' = 2: %d, numeric '1,234.5': %d\n", VariantEqual(two, Int32ToVariant(2)),
         RuntimeIsNumeric(StringToVariant(VQ_STR(kNumber))));

  /* Seven digits, one more than a plain %g keeps, so shortening to six would show. */
  Show("Str 1234567", StringStrDouble(1234567));
  /* Too large for 32 bits and negative, so both halves of the argument have to arrive. */
  Show("Str Int64", StringStrInt64(-9000000000LL));
  Show("Str Currency", StringStrCurrency(12345));
  printf("Val &hFF: %g, CLong -42: %lld\n", StringVal(VQ_STR(kHex)), runCLong(VQ_STR(kMinus)));

  struct Object* d = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kDictionary)));
  dictionaryValueSetter(d, StringToVariant(VQ_STR(kLower)), Int32ToVariant(1));
  /* The key differs from the first by case alone. The count below is 2 if they are one key and 3
     if they are two; ABC yields 2 either way. */
  dictionaryValueSetter(d, StringToVariant(VQ_STR(kUpper)), Int32ToVariant(2));
  dictionaryValueSetter(d, Int32ToVariant(5), BooleanToVariant(1));
  /* Key 5 went in as an Int32 and is looked up as an Int64, which tests whether keys match by
     value across integer types. */
  printf("Dictionary: count %d, has Int64 5: %d\n", dictionaryCount(d), dictionaryHasKey(d, Int64ToVariant(5)));
  Show("first key", VariantToString(dictionaryKey(d, 0)));
  printf("value of ABC: %d\n", VariantToInt32(dictionaryValueGetter(d, StringToVariant(VQ_STR(kUpper)))));
  dictionaryRemove(d, StringToVariant(VQ_STR(kLower)));
  printf("after Remove: count %d\n", dictionaryCount(d));
  RuntimeUnlockObject(d);

  struct Object* c = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kCollection)));
  collectionAdd(c, one, VQ_STR(kLower));
  /* This item is the text "2", turned into a number below. A 1 there would have come from the item
     under abc. */
  collectionAdd(c, two, VQ_STR(kUpper));
  printf("Collection: count %d, item ABC: %d\n", collectionCount(c, 0),
         VariantToInt32(collectionItem(c, VQ_STR(kUpper))));
  RuntimeUnlockObject(c);

  Let(big);
  Let(sum);
  Let(joined);
  Let(mixed);
  return 0;
}
