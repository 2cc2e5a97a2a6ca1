// Print jobs against the stand-in print library, which this test binary alone
// finds on its library path: a job's whole life (pages, closing, printing) and
// the release of everything it held, a second job refused while a setup is busy,
// and the reports of a print pane without its job or its Graphics.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <string>

#include "graphics/language/GraphicsObject.h"
#include "graphics/printing/GTKPrintHelper.h"
#include "graphics/printing/PrintPane.h"
#include "graphics/printing/PrinterSetup.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/AlertCapture.h"
#include "support/LanguageThreads.h"
#include "support/RaiseCapture.h"

namespace {

struct StandIn {
  const char* (*takeLog)();
  int (*liveObjects)();
  void (*set)(const char*, const char*);
};

StandIn& Library() {
  static StandIn s = [] {
    void* handle = dlopen("libgnomeprintui-2-2.so", RTLD_NOW);
    StandIn f{};
    if (!handle) return f;
    f.takeLog = reinterpret_cast<const char* (*)()>(dlsym(handle, "vq_standin_print_take_log"));
    f.liveObjects = reinterpret_cast<int (*)()>(dlsym(handle, "vq_standin_print_live_objects"));
    f.set = reinterpret_cast<void (*)(const char*, const char*)>(dlsym(handle, "vq_standin_print_set"));
    return f;
  }();
  return s;
}

class PrintJob : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override {
    ASSERT_NE(Library().takeLog, nullptr);
    Library().takeLog();
  }
};

TEST_F(PrintJob, AJobSendsEveryPageThenClosesPrintsAndLetsGoOfEverything) {
  int32_t live = GetLiveObjectCount();
  RuntimeObject* g = RuntimeOpenPrinter(nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(ActivePrintObject(), nullptr);
  RuntimeGraphicsNextPage(g);
  RuntimeUnlockObject(g);
  std::string log = Library().takeLog();
  // Two pages, each begun, drawn and shown, then the job closed and printed.
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("beginpage"), 2u) << log;
  EXPECT_EQ(count("rgbimage 540 x 720"), 2u) << log;
  EXPECT_EQ(count("showpage"), 2u) << log;
  EXPECT_NE(log.find("close\nprint\n"), std::string::npos) << log;
  EXPECT_EQ(ActivePrintObject(), nullptr);
  EXPECT_EQ(GetLiveObjectCount(), live);
  EXPECT_EQ(Library().liveObjects(), 0);
}

TEST_F(PrintJob, ASecondJobOnABusySetupAnswersNil) {
  RuntimeObject* setup = ObjectDefinition::NewInstance(GetPrinterSetupDefinition());
  RuntimeObject* first = RuntimeOpenPrinter(setup);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RuntimeOpenPrinter(setup), nullptr);
  EXPECT_EQ(setup->refCount, 2);
  RuntimeUnlockObject(first);
  EXPECT_EQ(setup->refCount, 1);
  RuntimeObject* again = RuntimeOpenPrinter(setup);
  EXPECT_NE(again, nullptr);
  RuntimeUnlockObject(again);
  RuntimeUnlockObject(setup);
  EXPECT_EQ(Library().liveObjects(), 0);
}

TEST_F(PrintJob, APrintPaneWithoutJobOrGraphicsIsReported) {
  AlertCapture alerts;
  {
    PrintPane pane(VQ::Rect{0, 0, 10, 10});
    pane.NextPage();
  }
  RuntimeObject* g = RuntimeOpenPrinter(nullptr);
  PrintPane* pane = PrintPaneOfGraphics(g);
  ASSERT_NE(pane, nullptr);
  pane->SetGraphics(nullptr);
  RuntimeGraphicsNextPage(g);
  pane->SetGraphics(GraphicsContextOf(g));
  RuntimeUnlockObject(g);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"mHelper", "gfx", "gfx"}));
  ASSERT_EQ(alerts.count(), 3u);
  EXPECT_EQ(alerts.reports()[1].line, 931);
  EXPECT_EQ(alerts.reports()[2].line, 913);
  EXPECT_EQ(alerts.reports()[2].sourceFile, "../Common/Linux/GTKPrintHelper");
}

double PrintJobProcessorSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct PrintJobIdleSpell {
  int turns = 0;
  double processorSeconds = 0;
};

// Turns the loop, blocking, until a deadline of the given length has passed.
PrintJobIdleSpell PrintJobTurnLoopFor(guint milliseconds) {
  bool over = false;
  guint deadline = g_timeout_add(
      milliseconds, [](gpointer flag) -> gboolean { return *static_cast<bool*>(flag) = true, FALSE; }, &over);
  PrintJobIdleSpell spell;
  double cpu = PrintJobProcessorSeconds();
  while (!over && spell.turns < 100000) {
    g_main_context_iteration(nullptr, TRUE);
    ++spell.turns;
  }
  spell.processorSeconds = PrintJobProcessorSeconds() - cpu;
  if (!over) g_source_remove(deadline);
  return spell;
}

// Once a job has printed, nothing of it may stay ready in the loop: an idle
// application blocks in the loop and costs no processor time.
TEST_F(PrintJob, AfterAJobTheIdleLoopBlocks) {
  // The loop idles before the job (which also readies its code under an emulator).
  PrintJobTurnLoopFor(100);
  RuntimeObject* g = RuntimeOpenPrinter(nullptr);
  ASSERT_NE(g, nullptr);
  RuntimeGraphicsFillRect(g, 10, 10, 200, 100);
  RuntimeUnlockObject(g);
  // Nothing is drained first: reading the page back (36 tiles of GDK's copy
  // here) once left one X event per tile, each costing a turn that did not block.
  PrintJobIdleSpell after = PrintJobTurnLoopFor(300);
  // A blocking loop turns a few times in 300 ms (the deadline, an X event);
  // one with leftovers or a source that stays ready turns once per leftover or
  // thousands of times.
  EXPECT_LT(after.turns, 20);
  // Then, what the job left handled (which may take the processor a while on a
  // loaded machine), the idle loop costs no processor time.
  PrintJobIdleSpell idle = PrintJobTurnLoopFor(300);
  EXPECT_LT(idle.turns, 20);
  EXPECT_LT(idle.processorSeconds, 0.1);
}

RuntimeObject* gDialogJob = nullptr;
bool gDialogReturned = false;

void OpenWithDialogOnThread(RuntimeObject*) {
  gDialogJob = RuntimeOpenPrinterDialog(nullptr, nullptr);
  gDialogReturned = true;
}

bool DialogMapped() {
  bool mapped = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) mapped = true;
  g_list_free(toplevels);
  return mapped;
}

// A thread killed while it waits in the print dialog starts no job.
TEST_F(PrintJob, AThreadKilledInThePrintDialogStartsNoJob) {
  RuntimeObject* thread = language_threads::NewThread(OpenWithDialogOnThread, 8 << 20);
  threadRun(thread);
  for (int i = 0; i < 2000 && !DialogMapped(); ++i) DoOneEvent(false);
  ASSERT_TRUE(DialogMapped());
  RaiseCapture raises;
  ThreadKill(thread);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"ThreadEndException"});
  EXPECT_EQ(4, ThreadGetState(thread, 0));
  RuntimeUnlockObject(thread);
  EXPECT_TRUE(gDialogReturned);
  EXPECT_EQ(gDialogJob, nullptr);
  RuntimeUnlockObject(gDialogJob);
  EXPECT_EQ(ActivePrintObject(), nullptr);
  const std::string log = Library().takeLog();
  EXPECT_EQ(log.find("beginpage"), std::string::npos) << log;
}

}  // namespace
