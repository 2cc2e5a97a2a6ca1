/* The System object and the application-wide global functions, called by name
   from compiled code: new objects at each evaluation, environment variables,
   the command line, localized text from the catalogue beside the program, the
   network count and the neutral answers of a program without windows. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int strcmp(const char* a, const char* b);

extern struct Object* getSystemObject(void);
extern struct Object* getAppObject(void);
extern stringStorage* SystemGetEnvVariable(struct Object* system, stringStorage* name);
extern void SystemSetEnvVariable(struct Object* system, stringStorage* name, stringStorage* value);
extern stringStorage* SystemGetCommandLine(struct Object* system);
extern stringStorage* SystemGetLocalizedString(struct Object* system, stringStorage* name, stringStorage* value);
extern struct Object* SystemGetNetwork(struct Object* system, int parameter);
extern int SystemGetNetworkInterfaceCount(struct Object* system, int parameter);
extern struct Object* systemGetQTInstallStatus(struct Object* system, int parameter);
extern int QTInstalledGetter(struct Object* status, int parameter);
extern int SystemGetPenButton(struct Object* system, int index);
extern double SystemGetPenPressure(struct Object* system, int parameter);
extern int getWindowCount(void);
extern struct Object* getWindow(int index);
extern int IsCMMClick(void);
extern struct Object* newAppleEventObject(void);

VQ_STRING(kVariable, "VQ_SYSTEM_IMAGE_VARIABLE");
VQ_STRING(kValue, "set from the image");
VQ_STRING(kEmpty, "");
VQ_STRING(kLang, "LANG");
VQ_STRING(kGerman, "de_DE");
VQ_STRING(kOpen, "open");
VQ_STRING(kOpenDefault, "Open");
/* A name the catalogue does not have, so that the lookup in Localized has to fall back to its
   default. */
VQ_STRING(kMissing, "Not translated");
VQ_STRING(kPlainEnglish, "Plain English");

/* Lets a nil string print as empty text; handing a null pointer to %s would be undefined. */
static const char* Text(stringStorage* s) { return s ? VQ_TEXT(s) : ""; }

static void Objects(void) {
  struct Object* a = getSystemObject();
  /* The second object is made while the first is still held, so different addresses prove
     different objects and not reused memory. The same holds for n1 and n2 below. */
  struct Object* b = getSystemObject();
  printf("System objects: distinct %d, class %s\n", a != b, VQ_TEXT(a->cls->name));
  struct Object* n1 = SystemGetNetwork(a, 0);
  struct Object* n2 = SystemGetNetwork(a, 0);
  struct Object* q = systemGetQTInstallStatus(a, 0);
  printf("Network objects distinct: %d, class %s\n", n1 != n2, VQ_TEXT(n1->cls->name));
  printf("Quicktime installed: %d\n", QTInstalledGetter(q, 0));
  /* Only the sign is printed, since the number of interfaces depends on the machine and the
     expected output must not. */
  printf("Interface count not negative: %d\n", SystemGetNetworkInterfaceCount(a, 0) >= 0);
  printf("Pen: button 0 %d, pressure %.1f\n", SystemGetPenButton(a, 0), SystemGetPenPressure(a, 0));
  RuntimeUnlockObject(n1);
  RuntimeUnlockObject(n2);
  RuntimeUnlockObject(q);
  RuntimeUnlockObject(b);
  RuntimeUnlockObject(a);
}

static void Environment(struct Object* system) {
  SystemSetEnvVariable(system, VQ_STR(kVariable), VQ_STR(kValue));
  /* Reads back through the runtime what the line above stored, so setter and getter are shown to
     use the same environment. */
  printf("EnvironmentVariable: %s\n", Text(SystemGetEnvVariable(system, VQ_STR(kVariable))));
  printf("EnvironmentVariable of the empty name: [%s]\n", Text(SystemGetEnvVariable(system, VQ_STR(kEmpty))));
  stringStorage* line = SystemGetCommandLine(system);
  const char* text = Text(line);
  /* Walks to the terminating zero to compare the tail. The expected tail, \" two words --third\",
     has 4 + 6 + 8 = 18 characters. The length is tested first, so that end - 18 never points
     before the text, and more than 18 also demands something in front of the arguments. */
  const char* end = text;
  while (*end) ++end;
  /* The program's own path differs per build; the arguments follow it unquoted. */
  printf("CommandLine ends with the arguments: %d\n",
         end - text > 18 && strcmp(end - 18, " two words --third") == 0);
}

static void Localized(struct Object* system) {
  /* LANG is read once, at the first request: set it before. */
  SystemSetEnvVariable(system, VQ_STR(kLang), VQ_STR(kGerman));
  /* The default differs from the name only in its capital, so the printed word tells a
     translation, the default and the bare name apart. */
  printf("Localized open: %s\n", Text(SystemGetLocalizedString(system, VQ_STR(kOpen), VQ_STR(kOpenDefault))));
  stringStorage* fallback = SystemGetLocalizedString(system, VQ_STR(kMissing), VQ_STR(kPlainEnglish));
  /* Compares addresses, not characters: an equal copy of the default would print 0. */
  printf("Untranslated gives the default record itself: %d\n", fallback == VQ_STR(kPlainEnglish));
}

/* Runs without any RuntimeRegisterAppObject call in this program, which is what the line about the
   application object relies on. */
static void WithoutWindows(void) {
  printf("Windows: count %d, first %s\n", getWindowCount(), getWindow(0) ? "object" : "nil");
  printf("IsCMMClick outside an event: %d\n", IsCMMClick());
  printf("Application object before registration: %s\n", getAppObject() ? "object" : "nil");
  printf("NewAppleEvent: %s\n", newAppleEventObject() ? "object" : "nil");
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Object* system = getSystemObject();
  Objects();
  Environment(system);
  /* Localized sets LANG itself before its first lookup. A localized text requested earlier in this
     method would fix the language before that setting. */
  Localized(system);
  WithoutWindows();
  RuntimeUnlockObject(system);
  return 0;
}
