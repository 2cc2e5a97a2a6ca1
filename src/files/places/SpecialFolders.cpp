// The folders of the home directory and the fixed system places, and the
// SpecialFolder class whose properties answer FindFolder's folders by code.
#include "files/places/SpecialFolders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/items/FolderItem.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"

namespace {

// Answers well-known folders in two ways. The exported get...Folder functions build theirs from
// HOME or a fixed path, or answer nil. The SpecialFolder class instead goes by number: its
// properties are generated from kSpecialFolders and share the getter GetSpecialFolder, which
// passes the code to FindFolder. GetSpecialFolderFromCode ends in the same getter after packing a
// text into a code.
constexpr int32_t kSpecialFolderInstanceSize = 28;
constexpr uint32_t kPropertyFlags = 0x5;

using ItemPtr = std::unique_ptr<FolderItemImp>;

// The home folder, from HOME; nil without it.
FolderItemImp* HomeFolder() {
  // Read from the environment on each call, so a later change of HOME takes effect. The caller
  // owns the result.
  const char* home = getenv("HOME");
  return home ? NewItemForPath(string(home)) : nullptr;
}

// The child of the home folder when it exists and is a folder.
FolderItemImp* HomeChildFolder(const char* name) {
  // Both items are held by ItemPtr, so a child that fails a test is freed; release() hands over
  // the one that passes. The child is asked for with kResolveAliasFlag, and the tests apply to
  // what comes back.
  ItemPtr home(HomeFolder());
  if (!home) return nullptr;
  ItemPtr child(home->Child(string(name), kResolveAliasFlag));
  return child && child->Exists() && child->IsDirectory() ? child.release() : nullptr;
}

// The first existing folder of the home children, else the home folder itself.
RuntimeObject* HomeChildOrHome(std::initializer_list<const char*> names) {
  // The order of names is the order of preference, and the first hit takes ownership of its item
  // into the new object.
  for (const char* name : names)
    if (FolderItemImp* child = HomeChildFolder(name)) return NewFolderItemWithImp(child);
  // Without HOME no name can match, and HomeFolder passes nil on here as well.
  return NewFolderItemWithImp(HomeFolder());
}

// One property of the SpecialFolder class: the name it is published under and the code handed to
// FindFolder.
struct SpecialFolderEntry {
  const char* name;
  int32_t code;
};

// In property-table order.
constexpr SpecialFolderEntry kSpecialFolders[] = {
    {"Trash", 1000},           {"Temporary", 1001},          {"Fonts", 1002},
    {"ApplicationData", 1003}, {"ShutdownItems", 1004},      {"StartupItems", 1005},
    {"Preferences", 1006},     {"Extensions", 1007},         {"ControlPanels", 1008},
    {"Desktop", 1009},         {"Documents", 1010},          {"AppleMenu", 1011},
    {"System", 1012},          {"SharedApplicationData", 1013}, {"SharedDesktop", 1014},
    {"Favorites", 1015},       {"SharedFavorites", 1016},    {"SharedDocuments", 1017},
    {"Cookies", 1018},         {"History", 1019},            {"InternetCache", 1020},
    {"Music", 1021},           {"Pictures", 1022},           {"Applications", 1023},
    {"SharedApplications", 1024}, {"RecentItems", 1025},     {"SendTo", 1026},
    {"Windows", 1027},         {"SharedStartupItems", 1029}, {"Templates", 1030},
    {"SharedTemplates", 1031}, {"NetworkPlaces", 1032},      {"Printers", 1033},
    {"SharedPreferences", 1046}, {"Etc", 1034},              {"Bin", 1035},
    {"UserBin", 1036},         {"SBin", 1037},               {"UserSBin", 1038},
    {"Var", 1039},             {"VarLog", 1040},             {"UserHome", 1041},
    {"Home", 1042},            {"Mount", 1043},              {"Library", 1044},
    {"UserLibrary", 1045},     {"CurrentWorkingDirectory", 1047},
};
// Sizes the property array and bounds the loop that fills it, so a new table row needs no other
// change here.
constexpr int32_t kSpecialFolderCount = int32_t(sizeof kSpecialFolders / sizeof kSpecialFolders[0]);

}  // namespace

ObjectDefinition* GetSpecialFolderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  // The tables are static because the class description keeps pointers to them after this function
  // returns.
  static PropertyDescriptor properties[kSpecialFolderCount];
  // The rows differ in name and code alone. The code tells the shared getter which folder is
  // meant: Desktop carries 1009. It is not derived from the row's position, as SharedPreferences
  // (1046) stands before Etc (1034).
  for (int32_t i = 0; i < kSpecialFolderCount; ++i)
    properties[i] = {kPropertyFlags,     kSpecialFolders[i].name, GetFolderItemDefinition(),
                     reinterpret_cast<void*>(&GetSpecialFolder), "GetSpecialFolder",
                     nullptr, nullptr, kSpecialFolders[i].code, 0};
  static ParameterRecord codeParameter[] = {{"FourCharCode", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"GetFromCode", GetFolderItemDefinition(), codeParameter, 1, VQ_FUNCTION_REF(GetSpecialFolderFromCode), {},
       kExtendsNone, kDescriptorConsole, 0},
  };
  // The instance size is the larger of the constant and the native RuntimeObject, so an instance
  // has room for at least its base.
  static const ClassDescription description = {
      {std::max(kSpecialFolderInstanceSize, int32_t(sizeof(RuntimeObject))), {}, {}, properties, kSpecialFolderCount,
       methods, CountOf(methods)},
      "SpecialFolder", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

extern "C" {

// Tries Desktop, then .gnome-desktop, then settles for the home folder itself.
RuntimeObject* getDesktopFolder() { return HomeChildOrHome({"Desktop", ".gnome-desktop"}); }
// Unlike the desktop, this has no fallback: a missing .Trash does not turn into the home folder,
// which a caller might then empty.
RuntimeObject* getTrashFolder() { return NewFolderItemWithImp(HomeChildFolder(".Trash")); }
RuntimeObject* GetDocumentsFolder() { return HomeChildOrHome({"Documents"}); }
// Preferences and application support are both the home folder itself, not a child of it.
RuntimeObject* getPreferencesFolder() { return NewFolderItemWithImp(HomeFolder()); }
RuntimeObject* getApplicationSupportFolder() { return NewFolderItemWithImp(HomeFolder()); }
RuntimeObject* getSystemFolder() { return NewFolderItem(string("/usr/")); }
RuntimeObject* getTemporaryItemsFolder() { return NewFolderItem(string("/tmp/")); }
// Places this platform does not have.
RuntimeObject* getAppleMenuFolder() { return nullptr; }
RuntimeObject* getControlPanelsFolder() { return nullptr; }
RuntimeObject* getExtensionsFolder() { return nullptr; }
RuntimeObject* getStartupItemsFolder() { return nullptr; }
RuntimeObject* getShutdownItemsFolder() { return nullptr; }
RuntimeObject* getFontsFolder() { return nullptr; }

RuntimeObject* systemGetSpecialFoldersClass() { return ObjectDefinition::NewInstance(GetSpecialFolderDefinition()); }

// The object is not used. FindFolder is a member function, so a short-lived item for "/" exists
// just to call it on.
RuntimeObject* GetSpecialFolder(RuntimeObject*, int32_t code) {
  FolderItemImpUnix any(string("/"));
  return NewFolderItemWithImp(any.FindFolder(code));
}

// The text's first four bytes as a native 32-bit code; a shorter text is padded with zeros.
RuntimeObject* GetSpecialFolderFromCode(RuntimeObject* object, stringStorage* code) {
  // A null text has no bytes to pack and answers nil before anything is read.
  if (!code) return nullptr;
  uint8_t bytes[4] = {0, 0, 0, 0};
  // Copies at most four bytes, so a longer text is cut and a shorter one keeps the zeros set
  // above.
  memcpy(bytes, stringStorage::CString(code), size_t(std::min(stringStorage::Length(code), int32_t(4))));
  // The first byte is the lowest: "ABCD" gives 0x44434241 and "AB" gives 0x00004241.
  int32_t value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24);
  return GetSpecialFolder(object, value);
}

}  // extern "C"
