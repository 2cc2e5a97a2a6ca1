/* A plug-in of 50 classes with 10 entry names each (four properties with their
   own getter and setter, two methods). Loaded many times under different file
   names ("bench<N>.so"); each copy names its classes after N, so that every
   copy registers classes of its own. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../../../tests/plugins/libraries/plugin_records.h"

enum { kClasses = 50, kProperties = 4, kMethods = 2 };

static int Get(void* self, int parameter) { (void)self; return parameter; }
static void Set(void* self, int parameter, int value) { (void)self; (void)parameter; (void)value; }
static int Method(void* self, int x) { (void)self; return x; }

static char names[kClasses][32];
static char propertyNames[kProperties][8] = {"Alpha", "Beta", "Gamma", "Delta"};
static struct Property properties[kClasses][kProperties];
static struct Method16 methods[kClasses][kMethods];
static struct ClassRecord classes[kClasses];

void VORNPluginMain(Resolver resolve) {
  const char* path = getenv("VQPLUGINPATH");
  const char* base = path ? strrchr(path, '/') : 0;
  const char* digits = base ? strstr(base, "bench") : 0;
  int copy = digits ? atoi(digits + 5) : 0;
  ((void (*)(int))resolve("RegisterPluginVersion"))(4);
  void (*registerClass)(void*) = (void (*)(void*))resolve("PluginRegisterClass");
  for (int c = 0; c < kClasses; ++c) {
    snprintf(names[c], sizeof names[c], "Bench%02dClass%02d", copy, c);
    for (int p = 0; p < kProperties; ++p)
      properties[c][p] = (struct Property){0, propertyNames[p], "Integer", 0, (proc)Get, (proc)Set, 4 * p, {0}};
    methods[c][0] = (struct Method16){(proc)Method, 0, "Twice(x As Integer) As Integer", 0};
    methods[c][1] = (struct Method16){(proc)Method, 0, "Scale(x As Integer, y As Double) As Double", 0};
    memset(&classes[c], 0, sizeof classes[c]);
    classes[c].version = 7;
    classes[c].name = names[c];
    classes[c].dataSize = 16;
    classes[c].properties = properties[c];
    classes[c].propertyCount = kProperties;
    classes[c].methods = methods[c];
    classes[c].methodCount = kMethods;
    registerClass(&classes[c]);
  }
}
