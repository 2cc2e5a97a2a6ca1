// Running a file dialog: GTK's file chooser with one filter per file type of
// Filter (the proposed name following the chosen filter in save dialogs), the
// question before overwriting in save dialogs, the older file selection
// dialog where the chooser is missing, and the one-call functions.
#include <gtk/gtk.h>

#include <string>

#include "files/types/FileTypes.h"
#include "files/items/FolderItem.h"
#include "graphics/panes/Pane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/loop/DialogRun.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/PluginReferences.h"
#include "runtime/strings/UStr.h"
#include "windows/GtkLookup.h"
#include "windows/dialogs/FolderItemDialog.h"
#include "windows/views/WindowObject.h"

namespace {

// The source name and the line numbers below are what ReportFailedAssertion is given when a needed
// GTK function was not found.
constexpr const char* kSource = "../Common/FolderItemDialog";
constexpr int kFilterLine = 1552;
constexpr int kFilterChangedLine = 628;
constexpr int kRenameLine = 647;
constexpr int32_t kGtkLibrary = 0;
constexpr int32_t kNameLimit = 1024;

// The chooser's functions, looked up once per program run.
struct ChooserFunctions {
  // A member is nil when its lookup finds nothing, so code tests the ones it needs before calling
  // them.
  GtkWidget* (*dialogNew)(const gchar*, GtkWindow*, GtkFileChooserAction, const gchar*, ...);
  void (*setCurrentName)(GtkFileChooser*, const gchar*);
  gchar* (*getFilename)(GtkFileChooser*);
  gboolean (*setCurrentFolder)(GtkFileChooser*, const gchar*);
  GtkFileFilter* (*filterNew)();
  void (*filterSetName)(GtkFileFilter*, const gchar*);
  const gchar* (*filterGetName)(GtkFileFilter*);
  void (*filterAddPattern)(GtkFileFilter*, const gchar*);
  void (*addFilter)(GtkFileChooser*, GtkFileFilter*);
  GtkFileFilter* (*getFilter)(GtkFileChooser*);
};

// The cast takes its type from the member being filled, so the compiler cannot check that the
// named function really has that signature; keep name and member in step.
template <typename F>
void Find(F*& function, const char* name) {
  function = reinterpret_cast<F*>(LookupGtkFunction(kGtkLibrary, name));
}

const ChooserFunctions& Chooser() {
  // The static is initialized on the first call only, so later calls cost no lookups.
  static ChooserFunctions f = [] {
    ChooserFunctions c = {};
    Find(c.dialogNew, "gtk_file_chooser_dialog_new");
    Find(c.setCurrentName, "gtk_file_chooser_set_current_name");
    Find(c.getFilename, "gtk_file_chooser_get_filename");
    Find(c.setCurrentFolder, "gtk_file_chooser_set_current_folder");
    Find(c.filterNew, "gtk_file_filter_new");
    Find(c.filterSetName, "gtk_file_filter_set_name");
    Find(c.filterGetName, "gtk_file_filter_get_name");
    Find(c.filterAddPattern, "gtk_file_filter_add_pattern");
    Find(c.addFilter, "gtk_file_chooser_add_filter");
    Find(c.getFilter, "gtk_file_chooser_get_filter");
    return c;
  }();
  return f;
}

FolderItemDialogObject* AsDialog(RuntimeObject* o) { return reinterpret_cast<FolderItemDialogObject*>(o); }

// Copies the bytes into a std::string that outlives the temporary string. Where c_str() of the
// result is passed directly to a call, it is valid just until that statement ends.
std::string UTF8(stringStorage* text) {
  string utf8 = string(text).GetUTF8String();
  return std::string(utf8.CString(), size_t(utf8.Length()));
}

// "*" + the extension when it begins with ".", else "*." + it.
std::string Pattern(const string& extension) {
  std::string ext = UTF8(extension.Storage());
  // Both ".bmp" and "bmp" give "*.bmp". An empty extension would give "*.", which is why
  // AddFilters skips those.
  return ext.compare(0, 1, ".") == 0 ? "*" + ext : "*." + ext;
}

// Gives the chooser one filter per type in fileTypes, named after the type. If a filter function
// is missing, the failure is reported and the dialog goes on without filters.
void AddFilters(FolderItemDialogObject* d, GtkFileChooser* chooser) {
  const ChooserFunctions& f = Chooser();
  if (!f.filterNew || !f.filterSetName || !f.filterAddPattern || !f.addFilter) {
    ReportFailedAssertion(kSource, kFilterLine,
                          "gtk_file_chooser_add_filter_dyn and gtk_file_filter_new_dyn and "
                          "gtk_file_filter_set_name_dyn and gtk_file_filter_add_pattern_dyn");
    return;
  }
  if (d->fileTypes) {
    for (uint32_t i = 0; i < d->fileTypes->size(); ++i) {
      FileTypeEntry* type = (*d->fileTypes)[i];
      GtkFileFilter* filter = f.filterNew();
      f.filterSetName(filter, UTF8(type->name.Storage()).c_str());
      // NextListItem moves position along the list, so it must start at 0 again for each type.
      int32_t position = 0;
      string extension;
      while (NextListItem(type->extensions, &position, &extension))
        if (extension.Length() != 0) f.filterAddPattern(filter, Pattern(extension).c_str());
      // The chooser takes over the new filter's floating reference, so it is not unreferenced
      // here.
      f.addFilter(chooser, filter);
    }
  }
}

// The first extension of the type: the first field at ";", then at ",",
// trimmed, without a leading ".".
std::string FirstExtension(const FileTypeEntry* type) {
  // For " .jpg , .jpeg;png" the cut at ";" leaves " .jpg , .jpeg", the cut at "," leaves " .jpg ",
  // trimming gives ".jpg" and the result is "jpg". Where a separator is absent, find gives npos
  // and substr keeps the whole text.
  std::string list = UTF8(type->extensions.Storage());
  std::string first = list.substr(0, list.find(';'));
  first = first.substr(0, first.find(','));
  size_t begin = first.find_first_not_of(" \t"), end = first.find_last_not_of(" \t");
  // A field of blanks alone has no first character to keep and becomes empty, which makes the
  // caller leave the name as it is.
  first = begin == std::string::npos ? std::string() : first.substr(begin, end - begin + 1);
  if (!first.empty() && first[0] == '.') first.erase(0, 1);
  return first;
}

// Called by GTK when the chooser's filter changes. It remembers the matching file type and, in
// save dialogs, gives the typed name that type's extension. data is the dialog object, which Run
// keeps locked while the user answers.
void OnFilterChanged(GObject* object, GParamSpec*, gpointer data) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(object);
  FolderItemDialogObject* d = static_cast<FolderItemDialogObject*>(data);
  const ChooserFunctions& f = Chooser();
  if (!f.getFilter || !f.filterGetName) {
    ReportFailedAssertion(kSource, kFilterChangedLine, "gtk_file_chooser_get_filter_dyn and gtk_file_filter_get_name_dyn");
    return;
  }
  GtkFileFilter* filter = f.getFilter(chooser);
  const gchar* filterName = filter ? f.filterGetName(filter) : nullptr;
  // The filter is traced back to its type by name, ignoring ASCII case. The search does not stop
  // at a match, so of two types with the same name the later one is used; with no match the
  // earlier choice stays.
  if (filterName && d->fileTypes)
    for (uint32_t i = 0; i < d->fileTypes->size(); ++i)
      if (ustrcasecmpASCII(UTF8((*d->fileTypes)[i]->name.Storage()).c_str(), filterName) == 0)
        d->currentFileType = (*d->fileTypes)[i];
  if (d->kind != kDialogSave || !d->currentFileType) return;
  if (!f.getFilename || !f.setCurrentName) {
    ReportFailedAssertion(kSource, kRenameLine,
                          "gtk_file_chooser_get_filename_dyn and gtk_file_chooser_set_current_name_dyn");
    return;
  }
  gchar* current = f.getFilename(chooser);
  // There may be no name yet, and then there is nothing to rename.
  if (!current) return;
  std::string path = current;
  g_free(current);
  // Keeps what follows the last "/": in "/home/a/pic.png" that slash is at 7, so the leaf starts
  // at 8 and is "pic.png". Without a slash the whole path is the leaf.
  std::string leaf = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string extension = FirstExtension(d->currentFileType);
  if (leaf.empty() || extension.empty()) return;
  string name(leaf.data(), uint32_t(leaf.size()), kEncodingUTF8);
  string ext(extension.data(), uint32_t(extension.size()), kEncodingUTF8);
  // The name is written back only when AddExtensionIfMissing reports true, so a name it leaves
  // alone is not set again.
  if (AddExtensionIfMissing(&name, ext, ext, kNameLimit)) f.setCurrentName(chooser, name.GetUTF8String().CString());
}

// kind is the index into both tables, so it must be 0 to 2. Run checks this before calling; the
// abstract kind, -1, would read in front of the arrays.
GtkWidget* NewChooser(FolderItemDialogObject* d) {
  static const GtkFileChooserAction kActions[] = {GTK_FILE_CHOOSER_ACTION_OPEN, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER};
  static const char* const kAccept[] = {GTK_STOCK_OPEN, GTK_STOCK_SAVE, GTK_STOCK_OPEN};
  const ChooserFunctions& f = Chooser();
  // The buttons are a variable list of caption and response pairs, which the last nullptr ends.
  GtkWidget* dialog = f.dialogNew(UTF8(d->title).c_str(), nullptr, kActions[d->kind], kAccept[d->kind],
                                  GTK_RESPONSE_OK, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (RuntimeObject* folder = d->initialDirectory) {
    FolderItemImp* imp = FolderItemGetImp(folder);
    string path = imp ? imp->AbsolutePath() : string();
    // With no path, or no function to set it, the chooser keeps its own starting folder.
    if (path.Length() != 0 && f.setCurrentFolder) f.setCurrentFolder(chooser, UTF8(path.Storage()).c_str());
  }
  // Folder selection has no file types. The handler is connected after the filters are added, so
  // changes made while adding them do not reach it.
  if (d->kind == kDialogOpen || d->kind == kDialogSave) {
    AddFilters(d, chooser);
    g_signal_connect(dialog, "notify::filter", G_CALLBACK(OnFilterChanged), d);
  }
  return dialog;
}

// These three are required for the chooser; without any one of them the older dialog is used. The
// other functions are optional and tested where they are used.
bool UsesChooser() {
  const ChooserFunctions& f = Chooser();
  return f.dialogNew && f.setCurrentName && f.getFilename;
}

// The FolderItem is made only for this question and is released before returning.
bool ItemExists(const std::string& path) {
  RuntimeObject* item = NewFolderItem(string(path.data(), uint32_t(path.size()), kEncodingUTF8));
  FolderItemImp* imp = FolderItemGetImp(item);
  bool exists = imp && imp->Exists();
  RuntimeUnlockObject(item);
  return exists;
}

bool ConfirmOverwrite(GtkWidget* chooser, const std::string& path) {
  GtkWidget* question = gtk_message_dialog_new(GTK_WINDOW(chooser), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_YES_NO, "'%s' already exists.\nOverwrite it?", path.c_str());
  gint answer = RunDialogUntilAnswered(GTK_DIALOG(question));
  gtk_widget_destroy(question);
  // Anything but Yes, including closing the question, counts as a refusal.
  return answer == GTK_RESPONSE_YES;
}

// The chosen name in UTF-8 after the user's answers; empty when there is none.
std::string AskForName(FolderItemDialogObject* d, GtkWidget* dialog, bool chooser) {
  // Only a save whose overwriting was refused goes round again, with the same dialog still open;
  // every other path returns. The caller must therefore destroy the dialog after this function,
  // not before.
  for (;;) {
    if (RunDialogUntilAnswered(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) return std::string();
    const gchar* raw = nullptr;
    gchar* owned = nullptr;
    // The chooser returns a string to be freed, while the file selection keeps ownership of its
    // own. owned stays nil in the second case, and g_free ignores nil.
    if (chooser) raw = owned = Chooser().getFilename(GTK_FILE_CHOOSER(dialog));
    else raw = gtk_file_selection_get_filename(GTK_FILE_SELECTION(dialog));
    // A name that cannot be converted gives nil, then an empty name, and ends like a cancelled
    // dialog.
    gchar* converted = raw ? g_filename_to_utf8(raw, -1, nullptr, nullptr, nullptr) : nullptr;
    g_free(owned);
    std::string name = converted ? converted : "";
    g_free(converted);
    // Folders return before the test for a final "/", since a folder path may well end in one. For
    // open and save, such a path names no file and counts as no choice.
    if (name.empty() || d->kind == kDialogSelectFolder) return name;
    if (name.back() == '/') return std::string();
    if (d->kind == kDialogOpen) return name;
    if (!ItemExists(name) || ConfirmOverwrite(dialog, name)) return name;
  }
}

// The one path behind all the ways to show a dialog: it checks the kind, prepares the file types,
// clears the old result, asks the user and wraps the chosen name in a FolderItem. Cancelling, a
// nil or abstract object and a missing display all return nil.
__attribute__((noinline)) RuntimeObject* Run(RuntimeObject* object, void* parent) {
  if (!object) return nullptr;
  FolderItemDialogObject* d = AsDialog(object);
  if (d->kind == kDialogAbstract) {
    RaiseNewExceptionWithMessage(
        GetUnsupportedFormatExceptionDefinition(),
        string("It looks like you're trying to use the abstract FolderItemDialog class instead of a concrete class"), 0);
    return nullptr;
  }
  d->parent = parent;
  bool ownsTypes = false;
  // The list is filled from Filter only when it is empty. ownsTypes records that this run filled
  // it, so a list that already had entries is left untouched at the end.
  if (d->filter && stringStorage::Length(d->filter) != 0 && (!d->fileTypes || d->fileTypes->size() == 0)) {
    if (!d->fileTypes) d->fileTypes = new SimpleVector<FileTypeEntry*>;
    FileTypesForList(string(d->filter), d->fileTypes);
    ownsTypes = true;
  }
  RuntimeObject* previous = d->result;
  // Result is cleared before the old item is released, so code run by that release cannot reach it
  // through the dialog; it also leaves Result nil if the user cancels.
  d->result = nullptr;
  VORNUnlockObject(previous);

  RuntimeObject* answer = nullptr;
  // What runs while the user answers may let the dialog object go.
  RuntimeLockObject(object);
  // The kind range protects the table lookups in NewChooser. GTK is initialized only when there is
  // no display yet, and if that fails no dialog is shown.
  if (d->kind >= kDialogOpen && d->kind <= kDialogSelectFolder &&
      (gdk_display_get_default() || gtk_init_check(nullptr, nullptr))) {
    const bool chooser = UsesChooser();
    GtkWidget* dialog = chooser ? NewChooser(d) : gtk_file_selection_new(UTF8(d->title).c_str());
    if (d->kind == kDialogSave) {
      gchar* name = g_filename_from_utf8(UTF8(d->suggestedFileName).c_str(), -1, nullptr, nullptr, nullptr);
      // A suggested name that cannot be converted is left out, and the dialog opens without it.
      if (name) {
        if (chooser) Chooser().setCurrentName(GTK_FILE_CHOOSER(dialog), name);
        else gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), name);
      }
      g_free(name);
    }
    std::string name = AskForName(d, dialog, chooser);
    gtk_widget_destroy(dialog);
    if (!name.empty()) {
      answer = NewFolderItem(string(name.data(), uint32_t(name.size()), kEncodingUTF8));
      // NewFolderItem's reference goes to the caller and the lock adds the one for Result, which
      // the next run or the finalizer drops.
      d->result = answer;
      VORNLockObject(answer);
    }
  }
  // Emptied but not deleted: the next run fills the same list again from Filter, which may have
  // changed by then.
  if (ownsTypes && d->fileTypes) d->fileTypes->resize(0);
  d->currentFileType = nullptr;
  // Must come after the last use of d, because this may be the reference that keeps the object
  // alive.
  RuntimeUnlockObject(object);
  return answer;
}

// Makes a dialog for a single question. Each string is locked before it is stored, because the
// finalizer unlocks both fields; without the lock it would drop the caller's reference. The answer
// outlives the dialog through the caller's own reference.
__attribute__((noinline)) RuntimeObject* RunNew(ObjectDefinition* definition, stringStorage* filter, stringStorage* suggestedName) {
  ClearCurrentPane();
  RuntimeObject* dialog = ObjectDefinition::NewInstance(definition);
  if (!dialog) return nullptr;
  FolderItemDialogObject* d = AsDialog(dialog);
  VORNLockString(filter);
  d->filter = filter;
  VORNLockString(suggestedName);
  d->suggestedFileName = suggestedName;
  RuntimeObject* answer = Run(dialog, nullptr);
  RuntimeUnlockObject(dialog);
  return answer;
}

__attribute__((noinline)) RuntimeObject* ShowWithin(RuntimeObject* dialog, RuntimeObject* window) {
  // A nil window is allowed and gives a nil parent, just as ShowModal does.
  return Run(dialog, window ? AsWindowObject(window)->imp : nullptr);
}

}  // namespace

RuntimeObject* RunFolderItemDialog(RuntimeObject* dialog, void* parent) { return Run(dialog, parent); }

extern "C" {

RuntimeObject* FolderItemDialogShowModal(RuntimeObject* dialog) { return Run(dialog, nullptr); }
RuntimeObject* FolderItemDialogShowWithin(RuntimeObject* dialog, RuntimeObject* window) {
  return ShowWithin(dialog, window);
}
RuntimeObject* RuntimeGetOpenFolderItem(stringStorage* filter) {
  return RunNew(GetOpenDialogDefinition(), filter, nullptr);
}
RuntimeObject* RuntimeGetSaveFolderItem(stringStorage* filter, stringStorage* defaultName) {
  return RunNew(GetSaveAsDialogDefinition(), filter, defaultName);
}
// Folder selection passes nil for both strings, so no file types are prepared.
RuntimeObject* RuntimeSelectFolder() { return RunNew(GetSelectFolderDialogDefinition(), nullptr, nullptr); }

}  // extern "C"
