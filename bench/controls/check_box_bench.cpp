// Check boxes (scripts/bench.sh gives the run an X server): setting Value on
// 10,000 shown check boxes of the class (the pane toggles its widget, whose
// report stores the value and runs the toggle delivery: data receivers,
// Action looked up, the receivers of the new state), against
// gtk_toggle_button_set_active on 10,000 bare GtkCheckButtons. Both sides
// spread their boxes over ten windows built the same way: GTK's showing of a
// window grows with about the square of its buttons (under the emulator 500,
// 1,000 and 2,000 took 0.4, 1.3 and 4.1 s), so one window of 10,000 did not
// finish showing in five minutes. A set costs more with more siblings (GTK
// queues each redraw in the window), but alike on both sides: with two
// windows of 5,000 both took about 73 microseconds a set, against about 40
// with ten of 1,000. The two sides take passes in turns (PairedPasses.h), so
// that both meet the same load; both sides' twenty windows then stay shown, and
// a set on either side took about 80 to 90 microseconds.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <vector>

#include "controls/buttons/CheckBoxObject.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchClasses.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/Window.h"

namespace check_box_bench {

constexpr int kWindows = 10;
constexpr int kBoxesPerWindow = 1000;

using vqbench::Subclass;
using vqbench::WaitForExpose;

std::vector<RuntimeObject*> gBoxes;

void BoxesLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 1020, 720);
  w->visible = 1;
}

// Ten rows of a hundred boxes, 10 x 7 each.
void BoxesCreateControls(RuntimeObject* window) {
  static RuntimeClass* box = ObjectDefinition::GetRuntimeClass(GetCheckBoxDefinition());
  string name("Box");
  for (int i = 0; i < kBoxesPerWindow; ++i) {
    RuntimeObject* o = RuntimeNewObject(box);
    ControlObject* c = AsControl(o);
    c->index = i;
    c->visible = c->enabled = 1;
    VQ::SetRect(&c->bounds, int16_t(10 * (i % 100)), int16_t(7 * (i / 100)), int16_t(10 * (i % 100) + 10),
                int16_t(7 * (i / 100) + 7));
    WindowAddControl(window, name.Storage(), o);
    gBoxes.push_back(o);
  }
}

// The boxes of each side are built on its first pass, which counts for
// neither (see PassesInTurns.h).
const std::vector<RuntimeObject*>& ShownBoxes() {
  static std::vector<RuntimeObject*> boxes = [] {
    RuntimeClass* design = Subclass(GetWindowDefinition(), "BenchBoxes");
    design->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&BoxesLayout);
    design->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&BoxesCreateControls);
    for (int i = 0; i < kWindows; ++i) {
      RuntimeObject* w = RuntimeNewObject(design);
      WindowDefaultConstructor(w);
      SyncAllWindows();
      WaitForExpose(AsWindowObject(w)->imp->GetWidget());
    }
    return gBoxes;
  }();
  return boxes;
}

const std::vector<GtkWidget*>& ShownBareButtons() {
  static std::vector<GtkWidget*> buttons = [] {
    std::vector<GtkWidget*> made;
    for (int w = 0; w < kWindows; ++w) {
      GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      GtkWidget* content = gtk_fixed_new();
      gtk_container_add(GTK_CONTAINER(window), content);
      for (int i = 0; i < kBoxesPerWindow; ++i) {
        GtkWidget* button = gtk_check_button_new_with_label("");
        gtk_widget_set_size_request(button, 10, 7);
        gtk_fixed_put(GTK_FIXED(content), button, 10 * (i % 100), 7 * (i / 100));
        gtk_widget_show(button);
        made.push_back(button);
      }
      gtk_widget_show(content);
      gtk_window_resize(GTK_WINDOW(window), 1000, 700);
      gtk_widget_show(window);
      WaitForExpose(content);
    }
    return made;
  }();
  return buttons;
}

// A pass sets every box to the other value than the pass before; the redraws
// it queues are drawn before the next pass, outside the time (both sides).
double SetEveryBoxValue() {
  const std::vector<RuntimeObject*>& boxes = ShownBoxes();
  static int32_t value = 0;
  value = !value;
  const auto start = std::chrono::steady_clock::now();
  for (RuntimeObject* box : boxes) checkBoxValueSetter(box, 0, value);
  return vqbench::SecondsSince(start);
}

double SetEveryBareButton() {
  const std::vector<GtkWidget*>& buttons = ShownBareButtons();
  static gboolean value = FALSE;
  value = !value;
  const auto start = std::chrono::steady_clock::now();
  for (GtkWidget* button : buttons) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), value);
  return vqbench::SecondsSince(start);
}

constexpr int kValuePasses = 3;
vqbench::PairedPasses gValues(SetEveryBoxValue, SetEveryBareButton, kValuePasses);

VQ_PAIRED_BENCHMARKS(gValues, BM_CheckBoxValues, BM_CheckBoxBareButtons, kValuePasses, benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_CheckBoxValues/iterations:3/repeats:5/manual_time",
               "BM_CheckBoxBareButtons/iterations:3/repeats:5/manual_time", 1.5);

}  // namespace check_box_bench
