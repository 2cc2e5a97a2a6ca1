/* The second registering plug-in: PlugC, the super class the first one named,
   with an event its subclass handles and, in record version 9, shared members;
   PlugEight shows that version 8 carries no shared members; CycleA and CycleB
   name each other as super class. */
#include "plugin_records.h"

typedef void (*RegisterRecord)(void* record);

static int Level(void* self, int parameter) { (void)self; (void)parameter; return 5; }
static int Shared(int x) { return x * 10; }

static struct Property cProperties[] = {{0, "Level", "Integer", 0, DEFAULT_ACCESSOR, DEFAULT_ACCESSOR, 0, {0}}};
static struct Event cEvents[] = {{"Ping()", 0}};
static struct Property sharedProperties[] = {{0, "Instances", "Integer", 0, (proc)Level, 0, 0, {0}}};
static struct Method16 sharedMethods[] = {{(proc)Shared, 0, "Scale(x As Integer) As Integer", 0}};
struct ClassRecord registry_c = {9, "PlugC", 0, 12, 0, 0, 0, cProperties, 1, 0, 0, cEvents, 1, 0, 0, 0, {0},
                                 sharedProperties, 1, sharedMethods, 1};
struct ClassRecord registry_eight = {8, "PlugEight", 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0},
                                     sharedProperties, 1, sharedMethods, 1};

struct ClassRecord registry_cycle_a = {7, "CycleA", "CycleB", 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};
struct ClassRecord registry_cycle_b = {7, "CycleB", "CycleA", 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}, 0, 0, 0, 0};

void VORNPluginMain(Resolver resolve) {
  ((void (*)(int))resolve("RegisterPluginVersion"))(4);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_c);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_eight);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_cycle_a);
  ((RegisterRecord)resolve("PluginRegisterClass"))(&registry_cycle_b);
}
