// The file dialogs answered as a user answers them: a path typed into the
// chooser, a folder chosen, the question before overwriting a file, the filter
// switched in a save dialog, cancelling; what the chooser shows is read from
// inside its modal loop (folder, proposed name, filters, title) and the answer
// is the FolderItem the dialog gives back. Without the chooser's functions the
// older file selection dialog stands in. ExportPicture writes the picture where
// its save dialog was answered.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <utility>
#include <vector>

#include "files/types/FileTypes.h"
#include "files/items/FolderItem.h"
#include "files/items/PictureFiles.h"
#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/PictureFileCodecs.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/AnsweredDialog.h"
#include "support/Desktop.h"
#include "support/PixbufPeer.h"
#include "support/RaiseCapture.h"
#include "support/XUser.h"
#include "windows/GtkLookup.h"
#include "windows/dialogs/FolderItemDialog.h"

extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace {

using namespace std::chrono_literals;
constexpr auto kTimeout = std::chrono::milliseconds(120s);

struct Filter {
  std::string name;
  std::vector<std::string> accepted;  // of the probe names below
};
const char* const kProbeNames[] = {"a.txt", "a.text", "a.doc", "a.TXT"};

// What the chooser (or the selection dialog) shows at the moment.
struct State {
  bool shown = false;
  bool selection = false;  // the older file selection dialog
  std::string window, title, folder, name;
  std::vector<Filter> filters;
  std::string currentFilter;
  int comboX = 0, comboY = 0;  // the filter list's centre on the screen
  bool comboOpen = false;      // the filter list's choices are shown
  std::vector<std::pair<int, int>> choices;  // their centres on the screen, in the list's order
  bool active = false;         // the dialog has the keyboard focus of the desktop
  bool typing = false;         // a text field has the dialog's focus
  std::string typed;           // what it holds
  std::string question;        // the X id of the overwrite question, when shown
  std::string questionText;
};

std::string Xid(GtkWidget* w) { return std::to_string(gdk_x11_drawable_get_xid(w->window)); }

GtkWidget* FindMapped(GType type) {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = toplevels; l && !found; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && gtk_widget_get_mapped(GTK_WIDGET(l->data)) &&
        GTK_WIDGET(l->data)->window && gdk_window_is_viewable(GTK_WIDGET(l->data)->window))
      found = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  return found;
}

std::string Text(gchar* owned) {
  std::string s = owned ? owned : "";
  g_free(owned);
  return s;
}

void FindFilterCombo(GtkWidget* widget, gpointer data) {
  auto* found = static_cast<GtkWidget**>(data);
  if (*found) return;
  if (GTK_IS_COMBO_BOX(widget) && gtk_widget_get_mapped(widget) && !GTK_IS_FILE_CHOOSER_BUTTON(gtk_widget_get_parent(widget))) {
    *found = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindFilterCombo, data);
}

// The field with the keyboard focus and its text, if a text field has it.
void ReadTyping(GtkWidget* dialog, State* s) {
  s->active = gtk_window_is_active(GTK_WINDOW(dialog));
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (focus && GTK_IS_ENTRY(focus) && gtk_widget_get_mapped(focus)) {
    s->typing = true;
    s->typed = gtk_entry_get_text(GTK_ENTRY(focus));
  }
}

// The screen centres of the choices of the combo box's open list (a menu
// attached to the combo box), once each has its place.
void ReadChoices(GtkWidget* combo, State* s) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    GtkWidget* menu = gtk_bin_get_child(GTK_BIN(l->data));
    if (!menu || !GTK_IS_MENU(menu) || gtk_menu_get_attach_widget(GTK_MENU(menu)) != combo ||
        !gtk_widget_get_mapped(menu))
      continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* i = items; i; i = i->next) {
      GtkWidget* item = GTK_WIDGET(i->data);
      if (!GTK_IS_MENU_ITEM(item) || GTK_IS_TEAROFF_MENU_ITEM(item) || !gtk_widget_get_mapped(item)) continue;
      if (item->allocation.width <= 1 || item->allocation.height <= 1) {
        s->choices.clear();
        break;
      }
      int x = 0, y = 0;
      gdk_window_get_origin(item->window, &x, &y);
      s->choices.emplace_back(x + item->allocation.x + item->allocation.width / 2,
                              y + item->allocation.y + item->allocation.height / 2);
    }
    g_list_free(items);
  }
  g_list_free(toplevels);
}

void ReadChooser(GtkWidget* dialog, State* s) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  s->folder = Text(gtk_file_chooser_get_current_folder(chooser));
  std::string path = Text(gtk_file_chooser_get_filename(chooser));
  s->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  s->filters.clear();
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* l = filters; l; l = l->next) {
    GtkFileFilter* filter = GTK_FILE_FILTER(l->data);
    Filter f;
    f.name = gtk_file_filter_get_name(filter) ? gtk_file_filter_get_name(filter) : "";
    for (const char* probe : kProbeNames) {
      GtkFileFilterInfo info = {};
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = probe;
      if (gtk_file_filter_filter(filter, &info)) f.accepted.push_back(probe);
    }
    s->filters.push_back(f);
  }
  g_slist_free(filters);
  GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
  s->currentFilter = current && gtk_file_filter_get_name(current) ? gtk_file_filter_get_name(current) : "";
  ReadTyping(dialog, s);
  GtkWidget* combo = nullptr;
  FindFilterCombo(dialog, &combo);
  if (combo) {
    int x = 0, y = 0;
    gdk_window_get_origin(combo->window, &x, &y);
    s->comboX = x + combo->allocation.x + combo->allocation.width / 2;
    s->comboY = y + combo->allocation.y + combo->allocation.height / 2;
    gboolean open = FALSE;
    g_object_get(combo, "popup-shown", &open, nullptr);
    s->comboOpen = open;
    if (open) ReadChoices(combo, s);
  }
}

class FileDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDesktop.Start("1024x768x24"));
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    char pattern[] = "/tmp/vq-dialog-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    mObserver = g_timeout_add(50, Observe, this);
  }
  void TearDown() override {
    g_source_remove(mObserver);
    for (RuntimeObject* o : mObjects) RuntimeUnlockObject(o);
    while (FileTypeEntry* e = FirstFileType()) RuntimeDeregisterFileType(e->name.Storage());
    SetGtkFunctionFilter(nullptr);
    ASSERT_EQ(system(("rm -rf " + mFolder).c_str()), 0);
  }

  RuntimeObject* NewDialog(ObjectDefinition* definition) {
    mObjects.push_back(ObjectDefinition::NewInstance(definition));
    return mObjects.back();
  }
  void SetText(RuntimeObject* dialog, size_t field, const std::string& text) {
    string value(text.data(), uint32_t(text.size()), kEncodingUTF8);
    stringSetter(dialog, int32_t(field), value.Storage());
  }
  void SetInitialDirectory(RuntimeObject* dialog, const std::string& path) {
    RuntimeObject* folder = NewFolderItem(string(path.c_str()));
    objSetter(dialog, int32_t(offsetof(FolderItemDialogObject, initialDirectory)), folder);
    RuntimeUnlockObject(folder);
  }
  void Touch(const char* name) { ASSERT_EQ(system(("touch " + mFolder + "/" + name).c_str()), 0); }
  static void Register(const char* name, const char* extensions) {
    RuntimeRegisterFileType(string(name).Storage(), string("").Storage(), string("").Storage(),
                            string(extensions).Storage());
  }

  // Calls run() here while user() answers its dialog from another thread.
  void WithUser(const std::function<void()>& run, const std::function<std::string()>& user) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mState = State();
    }
    EXPECT_EQ(xuser::RunAnswered(run, user, kTimeout), "");
  }
  RuntimeObject* Run(RuntimeObject* dialog, std::function<std::string()> user) {
    RuntimeObject* answer = nullptr;
    WithUser([&] { answer = FolderItemDialogShowModal(dialog); }, user);
    if (answer) mObjects.push_back(answer);
    return answer;
  }

  // Waits until the state satisfies the condition; a copy of it then.
  template <typename Condition>
  bool Await(Condition condition, State* out = nullptr) {
    return xuser::PollUntil(kTimeout, [&] {
      std::lock_guard<std::mutex> lock(mMutex);
      if (!condition(mState)) return false;
      if (out) *out = mState;
      return true;
    });
  }
  std::string AwaitShown(State* out) {
    return Await([](const State& s) { return s.shown; }, out) ? "" : "no file dialog appeared";
  }
  std::string Keys(const std::string& window, const std::string& keys) {
    return xuser::PressKeys(window, keys) ? "" : "xdotool could not press " + keys;
  }
  // Types a path into the chooser's location field and accepts it. Keys typed
  // before the field has the focus would go to the list of files. The chooser
  // may hand the focus back to that list as it finishes reading the folder:
  // ctrl+L is pressed again until the field keeps it.
  std::string TypePath(const std::string& window, const std::string& path) {
    auto typing = [this] {
      std::lock_guard<std::mutex> lock(mMutex);
      return mState.typing;
    };
    auto deadline = xuser::Clock::now() + kTimeout;
    do {
      if (xuser::Clock::now() >= deadline) return "the location field did not take the focus";
      if (!xuser::PressKeys(window, "ctrl+l")) return "no location field";
    } while (!xuser::PollUntil(std::chrono::seconds(5), typing));
    return TypeAndAccept(window, path);
  }
  // Types the text into the focused field; Return once the field holds it (with
  // what the field's completion may have added): a Return pressed before the
  // text has arrived accepts what the field held so far. The dialog gets the
  // keyboard first: keys typed before the window manager gave it the dialog
  // went elsewhere.
  std::string TypeAndAccept(const std::string& window, const std::string& text) {
    std::string problem = Focus(window);
    if (!problem.empty()) return problem;
    if (xuser::Run("xdotool type --delay 40 '" + text + "'").status != 0) return "xdotool could not type";
    if (!Await([&](const State& s) { return s.typing && s.typed.compare(0, text.size(), text) == 0; })) {
      std::lock_guard<std::mutex> lock(mMutex);
      return "the field did not get " + text + "; it holds " + mState.typed;
    }
    return Keys(window, "Return");
  }
  // Gives the dialog the keyboard, asking the window manager again every few
  // seconds, and waits until the dialog has seen it come.
  std::string Focus(const std::string& window) {
    auto active = [this] {
      std::lock_guard<std::mutex> lock(mMutex);
      return mState.active;
    };
    auto deadline = xuser::Clock::now() + kTimeout;
    while (!active()) {
      if (xuser::Clock::now() >= deadline) return "the dialog did not get the keyboard";
      xuser::Run("timeout 8 xdotool windowactivate --sync " + window + " 2>/dev/null");
      xuser::PollUntil(std::chrono::seconds(3), active);
    }
    return "";
  }
  static std::string PathOf(RuntimeObject* item) {
    FolderItemImp* imp = FolderItemGetImp(item);
    return imp ? imp->AbsolutePath().CString() : "";
  }
  static RuntimeObject* ResultOf(RuntimeObject* dialog) {
    return reinterpret_cast<FolderItemDialogObject*>(dialog)->result;
  }

  std::string mFolder;
  std::mutex mMutex;
  State mState;

 private:
  static gboolean Observe(gpointer data) {
    FileDialogTest* t = static_cast<FileDialogTest*>(data);
    State s;
    if (GtkWidget* chooser = FindMapped(GTK_TYPE_FILE_CHOOSER_DIALOG)) {
      s.shown = true;
      s.window = Xid(chooser);
      s.title = gtk_window_get_title(GTK_WINDOW(chooser));
      ReadChooser(chooser, &s);
    } else if (GtkWidget* selection = FindMapped(GTK_TYPE_FILE_SELECTION)) {
      s.shown = s.selection = true;
      s.window = Xid(selection);
      s.title = gtk_window_get_title(GTK_WINDOW(selection));
      std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(selection));
      s.name = path.substr(path.rfind('/') + 1);
      ReadTyping(selection, &s);
    }
    if (GtkWidget* question = FindMapped(GTK_TYPE_MESSAGE_DIALOG)) {
      s.question = Xid(question);
      gchar* text = nullptr;
      g_object_get(question, "text", &text, nullptr);
      s.questionText = Text(text);
    }
    std::lock_guard<std::mutex> lock(t->mMutex);
    t->mState = s;
    return TRUE;
  }

  Desktop mDesktop;
  guint mObserver = 0;
  std::vector<RuntimeObject*> mObjects;
};

TEST_F(FileDialogTest, OpenAnswersTheTypedPathInTheInitialFolder) {
  Touch("notes.txt");
  RuntimeObject* dialog = NewDialog(GetOpenDialogDefinition());
  SetText(dialog, offsetof(FolderItemDialogObject, title), "Öffnen – Notizen");
  SetInitialDirectory(dialog, mFolder);
  State shown;
  RuntimeObject* answer = Run(dialog, [&]() -> std::string {
    if (!Await([](const State& s) { return s.shown && !s.folder.empty(); }, &shown)) return "no open dialog";
    shown.title = xuser::Run("xprop -id " + shown.window + " _NET_WM_NAME").output;
    return TypePath(shown.window, mFolder + "/notes.txt");
  });
  EXPECT_EQ(shown.folder, mFolder);
  EXPECT_NE(shown.title.find("\"Öffnen – Notizen\""), std::string::npos) << shown.title;
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(PathOf(answer), mFolder + "/notes.txt");
  EXPECT_EQ(ResultOf(dialog), answer);
}

TEST_F(FileDialogTest, SelectFolderAnswersTheFolderWithItsSlash) {
  ASSERT_EQ(mkdir((mFolder + "/pictures").c_str(), 0755), 0);
  RuntimeObject* dialog = NewDialog(GetSelectFolderDialogDefinition());
  SetInitialDirectory(dialog, mFolder);
  RuntimeObject* answer = Run(dialog, [&] {
    State shown;
    std::string problem = AwaitShown(&shown);
    return problem.empty() ? TypePath(shown.window, mFolder + "/pictures") : problem;
  });
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(PathOf(answer), mFolder + "/pictures/");
}

// A folder picked in an open dialog never becomes its answer. The chooser
// opens a folder typed into its location field and goes on asking (the folder
// is empty: the location field would complete the path to its only file); the
// selection dialog, standing in for a missing chooser, hands the folder's name
// over with its "/", which is dropped.
class PickedFolderTest : public FileDialogTest, public testing::WithParamInterface<bool> {};

TEST_P(PickedFolderTest, AnOpenDialogAnswersNil) {
  const bool selection = GetParam();
  if (selection)
    SetGtkFunctionFilter([](const char* name) { return std::string(name) == "gtk_file_chooser_dialog_new"; });
  ASSERT_EQ(mkdir((mFolder + "/pictures").c_str(), 0755), 0);
  RuntimeObject* dialog = NewDialog(GetOpenDialogDefinition());
  SetInitialDirectory(dialog, mFolder);
  State shown, opened;
  RuntimeObject* answer = Run(dialog, [&]() -> std::string {
    if (!Await([](const State& s) { return s.shown; }, &shown)) return "no open dialog";
    if (selection) return TypeAndAccept(shown.window, mFolder + "/pictures/");
    std::string problem = TypePath(shown.window, mFolder + "/pictures");
    if (!problem.empty()) return problem;
    if (!Await([&](const State& s) { return s.shown && s.folder == mFolder + "/pictures"; }, &opened))
      return "the chooser did not open the folder";
    return Keys(opened.window, "Escape");
  });
  EXPECT_EQ(shown.selection, selection);
  EXPECT_EQ(answer, nullptr) << PathOf(answer);
  EXPECT_EQ(ResultOf(dialog), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ChooserAndSelectionDialog, PickedFolderTest, testing::Bool());

TEST_F(FileDialogTest, CancelAnswersNilAndLeavesResultNil) {
  RuntimeObject* dialog = NewDialog(GetOpenDialogDefinition());
  RuntimeObject* answer = Run(dialog, [&] {
    State shown;
    std::string problem = AwaitShown(&shown);
    return problem.empty() ? Keys(shown.window, "Escape") : problem;
  });
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(ResultOf(dialog), nullptr);
}

// An existing file: No shows the chooser again as it was, Yes answers the file.
TEST_F(FileDialogTest, SaveAsAsksBeforeOverwriting) {
  Touch("report.doc");
  RuntimeObject* dialog = NewDialog(GetSaveAsDialogDefinition());
  SetText(dialog, offsetof(FolderItemDialogObject, suggestedFileName), "report.doc");
  SetInitialDirectory(dialog, mFolder);
  State first, again, question;
  RuntimeObject* answer = Run(dialog, [&]() -> std::string {
    if (!Await([](const State& s) { return s.shown && !s.name.empty(); }, &first)) return "no save dialog";
    std::string problem = Keys(first.window, "Return");
    if (!problem.empty()) return problem;
    if (!Await([](const State& s) { return !s.question.empty(); }, &question)) return "no question";
    if (!(problem = Keys(question.question, "alt+n")).empty()) return problem;
    if (!Await([](const State& s) { return s.shown && s.question.empty(); }, &again)) return "the chooser went away";
    if (!(problem = Keys(again.window, "Return")).empty()) return problem;
    State second;
    if (!Await([](const State& s) { return !s.question.empty(); }, &second)) return "no second question";
    return Keys(second.question, "alt+y");
  });
  EXPECT_EQ(question.questionText, "'" + mFolder + "/report.doc' already exists.\nOverwrite it?");
  EXPECT_EQ(again.folder, first.folder);
  EXPECT_EQ(again.name, "report.doc");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(PathOf(answer), mFolder + "/report.doc");
}

// Filters by the file types of Filter; choosing another changes the proposed
// name's extension to the type's first one, unless it already has it.
TEST_F(FileDialogTest, SwitchingTheFilterRenamesTheProposedFile) {
  Register("Word", ".doc");
  Register("Text", ".txt;text");
  Register("Unused", ".png");
  const struct {
    const char* suggested;
    const char* filter;
    const char* renamed;
  } cases[] = {{"report.doc", "Word;Text", "report.txt"}, {"report.txt", "Word;text", "report.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    RuntimeObject* dialog = NewDialog(GetSaveAsDialogDefinition());
    SetText(dialog, offsetof(FolderItemDialogObject, suggestedFileName), c.suggested);
    SetText(dialog, offsetof(FolderItemDialogObject, filter), c.filter);
    SetInitialDirectory(dialog, mFolder);
    State shown, switched;
    RuntimeObject* answer = Run(dialog, [&]() -> std::string {
      if (!Await([](const State& s) { return s.shown && s.comboX > 0 && !s.name.empty(); }, &shown))
        return "no save dialog with filters";
      // The list is clicked where it is now (the window manager may still have
      // moved the dialog after it showed), again if it did not open.
      auto listed = [](const State& s) { return s.comboOpen && s.choices.size() == s.filters.size(); };
      State open;
      auto deadline = xuser::Clock::now() + kTimeout;
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(mMutex);
          open = mState;
        }
        if (listed(open)) break;
        if (xuser::Clock::now() >= deadline)
          return "the filter list did not open with its choices (open " + std::to_string(open.comboOpen) + ", " +
                 std::to_string(open.choices.size()) + " choices)";
        if (!open.comboOpen && !xuser::Click(open.comboX, open.comboY)) return "xdotool could not click the filter list";
        xuser::PollUntil(std::chrono::seconds(5), [&] {
          std::lock_guard<std::mutex> lock(mMutex);
          return listed(mState);
        });
      }
      // The second choice is clicked where it shows. (Keys would start from the
      // choice the list selects under the pointer, which a crossing event that
      // comes late changes after the keys.)
      if (!xuser::Click(open.choices[1].first, open.choices[1].second)) return "xdotool could not click Text";
      if (!Await([](const State& s) { return s.currentFilter == "Text"; }, &switched)) return "the filter did not change";
      return Keys(switched.window, "Escape");
    });
    EXPECT_EQ(answer, nullptr);
    ASSERT_EQ(shown.filters.size(), 2u);
    EXPECT_EQ(shown.filters[0].name, "Word");
    EXPECT_EQ(shown.filters[0].accepted, (std::vector<std::string>{"a.doc"}));
    EXPECT_EQ(shown.filters[1].name, "Text");
    EXPECT_EQ(shown.filters[1].accepted, (std::vector<std::string>{"a.txt", "a.text"}));
    EXPECT_EQ(shown.name, c.suggested);
    EXPECT_EQ(switched.name, c.renamed);
  }
}

TEST_F(FileDialogTest, TheAbstractClassRaisesAndShowsNothing) {
  RuntimeObject* dialog = NewDialog(GetFolderItemDialogDefinition());
  RaiseCapture raises;
  EXPECT_EQ(FolderItemDialogShowModal(dialog), nullptr);
  ASSERT_EQ(raises.count(), 1u);
  EXPECT_EQ(raises.raised()[0].className, "UnsupportedFormatException");
  EXPECT_EQ(raises.raised()[0].message,
            "It looks like you're trying to use the abstract FolderItemDialog class instead of a concrete class");
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  std::lock_guard<std::mutex> lock(mMutex);
  EXPECT_FALSE(mState.shown);
}

// Without the chooser's functions the selection dialog stands in and proposes
// the suggested name.
TEST_F(FileDialogTest, TheSelectionDialogStandsInForAMissingChooser) {
  SetGtkFunctionFilter([](const char* name) { return std::string(name) == "gtk_file_chooser_dialog_new"; });
  RuntimeObject* save = NewDialog(GetSaveAsDialogDefinition());
  SetText(save, offsetof(FolderItemDialogObject, suggestedFileName), "Untitled.txt");
  State shown;
  RuntimeObject* answer = Run(save, [&]() -> std::string {
    if (!Await([](const State& s) { return s.shown; }, &shown)) return "no selection dialog";
    return Keys(shown.window, "Escape");
  });
  EXPECT_EQ(answer, nullptr);
  EXPECT_TRUE(shown.selection);
  EXPECT_EQ(shown.name, "Untitled.txt");
}

// ExportPicture over a 3 x 2 picture of six colours: the file is written only
// where the user answered, as a BMP file with the picture's pixels.
class ExportPictureTest : public FileDialogTest {
 protected:
  void SetUp() override {
    FileDialogTest::SetUp();
    // The dialog proposes no folder: the chooser opens in the working folder,
    // here the test's own.
    ASSERT_NE(getcwd(mOldFolder, sizeof mOldFolder), nullptr);
    ASSERT_EQ(chdir(mFolder.c_str()), 0);
    mHooks = GetPictureFileHooks();
    InstallPictureFileHooks();
    mPicture = newPicture(3, 2, 32);
    std::unique_ptr<Graphics> g(PictureDrawable(mPicture)->NewGraphics());
    for (int i = 0; i < 6; ++i) {
      const int16_t x = int16_t(i % 3), y = int16_t(i / 3);
      g->SetForeColor(RGBFromColor(kPixels[i]));
      g->PaintRect(VQ::Rect{y, x, int16_t(y + 1), int16_t(x + 1)});
    }
    PictureDrawable(mPicture)->InvalidateCache();
  }
  void TearDown() override {
    RuntimeUnlockObject(mPicture);
    SetPictureFileHooks(mHooks);
    EXPECT_EQ(chdir(mOldFolder), 0);
    FileDialogTest::TearDown();
  }
  // Runs ExportPicture while user(shown) answers its dialog.
  int32_t Export(const std::function<std::string(const State&)>& user) {
    int32_t answer = -1;
    WithUser([&] { answer = exportPicture(mPicture); }, [&]() -> std::string {
      if (!Await([](const State& s) { return s.shown; }, &mShown)) return "no export dialog";
      return user(mShown);
    });
    return answer;
  }
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    if (GDir* dir = g_dir_open(mFolder.c_str(), 0, nullptr)) {
      while (const gchar* name = g_dir_read_name(dir)) names.push_back(name);
      g_dir_close(dir);
    }
    return names;
  }

  static constexpr uint32_t kPixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};
  RuntimeObject* mPicture = nullptr;
  State mShown;

 private:
  PictureFileHooks mHooks = {};
  char mOldFolder[4096] = {};
};

TEST_F(ExportPictureTest, NilRaisesAndShowsNothing) {
  RaiseCapture raises;
  EXPECT_EQ(exportPicture(nullptr), 0);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"NilObjectException"});
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  std::lock_guard<std::mutex> lock(mMutex);
  EXPECT_FALSE(mState.shown);
}

TEST_F(ExportPictureTest, CancellingAnswersFalseAndWritesNothing) {
  EXPECT_EQ(Export([&](const State& shown) { return Keys(shown.window, "Escape"); }), 0);
  EXPECT_EQ(mShown.title, "Export Image As:");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
}

TEST_F(ExportPictureTest, TheTypedPathGetsTheBMPFile) {
  const std::string path = mFolder + "/exported.bmp";
  // The save chooser selects only the stem of the proposed name: the whole name
  // is selected first, so the typed path replaces all of it.
  EXPECT_EQ(Export([&](const State& shown) {
              std::string problem = Keys(shown.window, "ctrl+a");
              return problem.empty() ? TypeAndAccept(shown.window, path) : problem;
            }),
            1);
  gchar* bytes = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents(path.c_str(), &bytes, &size, nullptr)) << path << " " << ::testing::PrintToString(FolderEntries());
  std::vector<uint8_t> file(bytes, bytes + size);
  g_free(bytes);
  int width = 0, height = 0;
  PeerPixels pixels;
  ASSERT_TRUE(PixbufDecode(file, width, height, pixels));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(pixels, PeerPixels(std::begin(kPixels), std::end(kPixels)));
}

}  // namespace
