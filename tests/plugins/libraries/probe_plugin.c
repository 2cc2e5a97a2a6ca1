/* A plug-in that notes what the runtime handed its main function: the file
   VQPLUGINPATH named, and whether the resolver answered a known and an unknown
   name. The test reads the notes back through probe_results. */
#include <stdlib.h>
#include <string.h>

static char path[4096];
static int calls;
static void* known;
static void* unknown;

void VORNPluginMain(void* (*resolver)(const char*)) {
  const char* value = getenv("VQPLUGINPATH");
  strncpy(path, value ? value : "(unset)", sizeof path - 1);
  known = resolver("appautoclosegetter");
  unknown = resolver("NoEntryHasThisName");
  ++calls;
}

const char* probe_path(void) { return path; }
int probe_calls(void) { return calls; }
int probe_resolved(void) { return known != 0 && unknown == 0; }
