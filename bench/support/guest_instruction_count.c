/* A plug-in of the user-mode emulator that counts the guest instructions a
   program executes from exec to exit, so that start-up is measured by the work
   done rather than by time, which under the emulator is dominated by
   translating code met for the first time and swings with the machine's load.

     qemu-i386 -plugin guest_instruction_count.so,out=FILE program

   writes the total as one decimal line to FILE when the program exits (through
   exit or exit_group; a program killed by a signal writes nothing). Each
   translated block adds its instruction count to the total every time it runs,
   an inline addition the emulator emits into the block: exact for one thread,
   and the start-up paths measured run their code on one.

   With tbs=FILE as well, it also writes one line per translated block at exit,
   "address instructions executions" in hexadecimal and decimal, for finding
   where the instructions go (the addresses are guest addresses).

   This is loaded by the emulator, a program of the build machine: it is built
   with the machine's own compiler, not for i386. The emulator's plug-in
   interface is declared here, the little of it this uses: the entry point it
   calls, the version it checks, and the registration functions it exports. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORTED __attribute__((visibility("default")))

typedef uint64_t PluginId;
struct PluginTb; /* a block being translated; opaque */

/* What the emulator tells the plug-in about itself at install. */
struct PluginInfo {
  const char* targetName;
  struct {
    int min, cur;
  } version;
  _Bool systemEmulation;
};

typedef void (*TbTranslated)(PluginId id, struct PluginTb* tb);
typedef void (*AtExit)(PluginId id, void* data);
typedef void (*TbExecuted)(unsigned int vcpu, void* data);

enum { kInlineAddU64 = 0 };
enum { kNoRegisters = 0 };

/* Exported by the emulator. */
extern void qemu_plugin_register_vcpu_tb_trans_cb(PluginId id, TbTranslated cb);
extern void qemu_plugin_register_vcpu_tb_exec_inline(struct PluginTb* tb, int op, void* ptr, uint64_t imm);
extern void qemu_plugin_register_vcpu_tb_exec_cb(struct PluginTb* tb, TbExecuted cb, int flags, void* data);
extern size_t qemu_plugin_tb_n_insns(const struct PluginTb* tb);
extern uint64_t qemu_plugin_tb_vaddr(const struct PluginTb* tb);
extern void qemu_plugin_register_atexit_cb(PluginId id, AtExit cb, void* data);
extern void qemu_plugin_outs(const char* text);

/* The interface version this was written against; the emulator refuses a
   plug-in whose version it does not support. */
EXPORTED int qemu_plugin_version = 1;

static uint64_t gInstructions;
static const char* gOutPath;
static const char* gBlocksPath;

/* One translated block's tally, kept only when tbs= asks for them. */
struct Block {
  uint64_t address, executions;
  size_t instructions;
  struct Block* next;
};
static struct Block* gBlocks;

static void OnBlockExecuted(unsigned int vcpu, void* data) {
  (void)vcpu;
  ++((struct Block*)data)->executions;
}

static void OnTranslated(PluginId id, struct PluginTb* tb) {
  (void)id;
  size_t n = qemu_plugin_tb_n_insns(tb);
  qemu_plugin_register_vcpu_tb_exec_inline(tb, kInlineAddU64, &gInstructions, n);
  if (!gBlocksPath) return;
  struct Block* b = calloc(1, sizeof *b);
  if (!b) return; /* the total stays exact; only this block's tally is lost */
  b->address = qemu_plugin_tb_vaddr(tb);
  b->instructions = n;
  b->next = gBlocks;
  gBlocks = b;
  qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlockExecuted, kNoRegisters, b);
}

static void Complain(const char* what, const char* path) {
  char line[512];
  snprintf(line, sizeof line, "guest instruction count: cannot write %s %s\n", what, path);
  qemu_plugin_outs(line);
}

static void OnExit(PluginId id, void* data) {
  (void)id;
  (void)data;
  FILE* out = fopen(gOutPath, "w");
  if (!out || fprintf(out, "%llu\n", (unsigned long long)gInstructions) < 0 || fclose(out) != 0)
    Complain("the total to", gOutPath);
  if (!gBlocksPath) return;
  FILE* blocks = fopen(gBlocksPath, "w");
  if (!blocks) return Complain("the blocks to", gBlocksPath);
  for (struct Block* b = gBlocks; b; b = b->next)
    if (b->executions)
      fprintf(blocks, "%llx %zu %llu\n", (unsigned long long)b->address, b->instructions,
              (unsigned long long)b->executions);
  if (fclose(blocks) != 0) Complain("the blocks to", gBlocksPath);
}

EXPORTED int qemu_plugin_install(PluginId id, const struct PluginInfo* info, int argc, char** argv) {
  (void)info;
  for (int i = 0; i < argc; ++i) {
    if (!strncmp(argv[i], "out=", 4))
      gOutPath = argv[i] + 4;
    else if (!strncmp(argv[i], "tbs=", 4))
      gBlocksPath = argv[i] + 4;
    else {
      char line[512];
      snprintf(line, sizeof line, "guest instruction count: unknown argument %s\n", argv[i]);
      qemu_plugin_outs(line);
      return -1;
    }
  }
  if (!gOutPath || !*gOutPath) {
    qemu_plugin_outs("guest instruction count: out=FILE is required\n");
    return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslated);
  qemu_plugin_register_atexit_cb(id, OnExit, NULL);
  return 0;
}
