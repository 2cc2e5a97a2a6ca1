// The definition of the FolderItem class: its property, method and constant
// tables in the order compiled code addresses them.
#include <algorithm>

#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/items/Permissions.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"

namespace {

// Builds the single ObjectDefinition of FolderItem on the first call and hands the same object
// back afterwards. The property, method and constant tables are static arrays; their member rows
// pair a language-level name with its types and with the address and name of an entry point
// declared in FolderItemEntries.h. A ClassDescription then gathers the tables, the finalizer and
// the instance size, and DefineBuiltinClass applies it to the definition. The macros and flag
// constants ahead of the function exist to keep the rows short and their columns aligned.
constexpr int32_t kFolderItemInstanceSize = 28;
// Read-only properties carry this value too, so what makes a property read-only is the empty
// setter in its row, not its flags.
constexpr uint32_t kPropertyFlags = 0x5;
// METHOD falls back to this when a row gives only its function. A row that needs a mask has to
// write the flags out as well, because the mask is the third optional argument; OpenResourceFork
// does so.
constexpr uint32_t kMethodFlags = kDescriptorConsole;
// Being 0, it also leaves out kDescriptorConsole, which the other methods carry. The rows for
// pictures, icons, cursors, sounds, movies, edit fields and launching use it.
constexpr uint32_t kHiddenMethodFlags = 0;  // members the development system does not list
// Has every bit set except 0x80. Rows without this restriction hold 0 in the same field.
constexpr uint32_t kMacOnlyMask = 0xFFFFFF7F;

// Four-character codes of the folder properties.
constexpr int32_t kDesktopCode = 0x6465736B;       // desk
// The first letter sits in the highest byte: 0x74, 0x72, 0x73, 0x68 are t, r, s, h. ASCII letters
// stay below 0x80, so such a code is always a positive int32_t and fits the parameter field of a
// property row.
constexpr int32_t kTrashCode = 0x74727368;         // trsh
constexpr int32_t kSharedTrashCode = 0x656D7074;   // empt
// Uses the same four letters as the shared trash code in another order, 74 65 6D 70 against 65 6D
// 70 74, so the two are easily confused when read as numbers.
constexpr int32_t kTemporaryCode = 0x74656D70;     // temp

// Expands to two initializers, the address and the name, and so fills two neighbouring fields of a
// row. The name is the spelling of the argument; as the entry points have C linkage, it equals the
// linker symbol, and renaming a function changes the recorded name with it.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// For functions declared weak, whose address is null when nothing in the program defines them. The
// row then holds a null address but still records the name, unlike WeakRef, which drops both.
#define VQ_WEAK_ACCESSOR(function) reinterpret_cast<void*>(function), #function
// Must also supply two values: with a single nullptr the parameter and mask behind it would slide
// one field forward.
#define VQ_NO_ACCESSOR nullptr, nullptr

// Tests the address at run time, since whether a weak function exists is settled only by linking.
// An absent function gives an empty FunctionRef, so its method row stays in the table and the rows
// after it keep their positions.
FunctionRef WeakRef(void* code, const char* name) { return code ? FunctionRef{code, name, 0, {0, 0, 0, 0}} : FunctionRef(); }

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, ...)                                                    \
  (MethodDescriptor{name, result, parameters, count, VQ_FIRST_ARGUMENT(__VA_ARGS__, _), FunctionRef(), \
                    kExtendsNone, VQ_SECOND_ARGUMENT(__VA_ARGS__, kMethodFlags, _),                    \
                    VQ_THIRD_ARGUMENT(__VA_ARGS__, 0, 0, _)})

}  // namespace

// The first call runs through all the tables below and ends in DefineBuiltinClass; later calls
// leave at the className test. The tables are static because the description holds pointers to
// them, which would dangle after the return if they were locals on the stack.
ObjectDefinition* GetFolderItemDefinition() {
  // A static object: its own tables name it as a constant.
  static ObjectDefinition definition;
  // A class name that is no longer empty is the sign that an earlier call has filled the
  // definition. Without this test each call would define the class again on the same object.
  if (!definition.className.IsEmpty()) return &definition;
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Rows of this type have accessors that pass int32_t. Length uses the UInt64 type instead,
  // matching its uint64_t getter: a file of 3,000,000,000 bytes would not fit a signed 32-bit
  // value.
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Accessors and methods pass booleans as int32_t rather than as a C++ bool, so a new boolean row
  // needs an entry point of that form.
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // The address of a static object is a constant even while the object is still empty, which lets
  // Parent, Item, Child and others name FolderItem as their type before the class is defined.
  constexpr const TypeReference* self = &definition;
  // Other classes are named by the address of a constant, so building these tables does not call
  // their definition functions. The Permissions row is the exception: it calls
  // GetPermissionsDefinition.
  constexpr const TypeReference* date = &kDateClass;
  constexpr const TypeReference* volume = &kVirtualVolumeClass;
  constexpr const TypeReference* picture = &kPictureClass;
  constexpr const TypeReference* movie = &kMovieClass;
  constexpr const TypeReference* resourceFork = &kResourceForkClass;
  constexpr const TypeReference* binaryStream = &kBinaryStreamClass;
  constexpr const TypeReference* editField = &kEditFieldClass;
  // An array's element type is not converted with the tables: named here.
  static const ArrayTypeReference pictures = {{kArrayTypeKind}, ClassTypeNamed("Picture"), 1};

  // The fields are flags, name, type, getter with its name, setter with its name, parameter and
  // mask. The parameter reaches the accessor as its second argument, which lets four folder
  // properties share folderFindFolder: DesktopFolder stores kDesktopCode there, TrashFolder
  // kTrashCode. Positions count from 0 and must not move: were the VirtualVolume row at 22 left
  // out when its getter is absent, IsReadable would drop from 23 to 22 and code addressing 23
  // would reach IsWriteable.
  static PropertyDescriptor properties[] = {
      {kPropertyFlags, "AbsolutePath", text, VQ_ACCESSOR(fileAbsolutePathGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Count", integer, VQ_ACCESSOR(fileCountGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Name", text, VQ_ACCESSOR(fileNameGetter), VQ_ACCESSOR(fileNameSetter), 0, 0},
      {kPropertyFlags, "DisplayName", text, VQ_ACCESSOR(FileDisplayNameGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Length", BuiltinType(kTypeUInt64), VQ_ACCESSOR(fileSizeGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "ResourceForkLength", integer, VQ_ACCESSOR(fileRFSizeGetter), VQ_NO_ACCESSOR, 0, kMacOnlyMask},
      {kPropertyFlags, "ExtensionVisible", boolean, VQ_ACCESSOR(FileExtensionVisibleGetter),
       VQ_ACCESSOR(FileExtensionVisibleSetter), 0, kMacOnlyMask},
      {kPropertyFlags, "Locked", boolean, VQ_ACCESSOR(fileLockedGetter), VQ_ACCESSOR(fileLockedSetter), 0, 0},
      {kPropertyFlags, "Exists", boolean, VQ_ACCESSOR(fileExistsGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Alias", boolean, VQ_ACCESSOR(fileAliasGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Visible", boolean, VQ_ACCESSOR(fileVisibleGetter), VQ_ACCESSOR(fileVisibleSetter), 0, 0},
      {kPropertyFlags, "Directory", boolean, VQ_ACCESSOR(fileDirectoryGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Type", text, VQ_ACCESSOR(fileTypeGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Parent", self, VQ_ACCESSOR(folderParentGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "CreationDate", date, VQ_ACCESSOR(folderGetCreation), VQ_ACCESSOR(folderSetCreation), 0, 0},
      {kPropertyFlags, "ModificationDate", date, VQ_ACCESSOR(folderGetModified), VQ_ACCESSOR(folderSetModified), 0,
       0},
      {kPropertyFlags, "MacType", text, VQ_ACCESSOR(fileMacTypeGetter), VQ_ACCESSOR(fileMacTypeSetter), 0,
       kMacOnlyMask},
      {kPropertyFlags, "MacCreator", text, VQ_ACCESSOR(fileMacCreatorGetter), VQ_ACCESSOR(fileMacCreatorSetter), 0,
       kMacOnlyMask},
      {kPropertyFlags, "DesktopFolder", self, VQ_ACCESSOR(folderFindFolder), VQ_NO_ACCESSOR, kDesktopCode, 0},
      {kPropertyFlags, "TrashFolder", self, VQ_ACCESSOR(folderFindFolder), VQ_NO_ACCESSOR, kTrashCode, 0},
      {kPropertyFlags, "SharedTrashFolder", self, VQ_ACCESSOR(folderFindFolder), VQ_NO_ACCESSOR, kSharedTrashCode,
       0},
      {kPropertyFlags, "TemporaryFolder", self, VQ_ACCESSOR(folderFindFolder), VQ_NO_ACCESSOR, kTemporaryCode, 0},
      {kPropertyFlags, "VirtualVolume", volume, VQ_WEAK_ACCESSOR(folderVirtVolGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "IsReadable", boolean, VQ_ACCESSOR(FolderItemIsCurrentlyReadable), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "IsWriteable", boolean, VQ_ACCESSOR(FolderItemIsCurrentlyWriteable), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "LastErrorCode", integer, VQ_ACCESSOR(FolderItemGetLastError),
       VQ_ACCESSOR(FolderItemSetLastError), 0, 0},
      {kPropertyFlags, "MacVRefNum", integer, VQ_ACCESSOR(fileVRefNumGetter), VQ_NO_ACCESSOR, 0, kMacOnlyMask},
      {kPropertyFlags, "MacDirID", integer, VQ_ACCESSOR(fileDirIDGetter), VQ_NO_ACCESSOR, 0, kMacOnlyMask},
      {kPropertyFlags, "ShellPath", text, VQ_ACCESSOR(FileShellPathGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "URLPath", text, VQ_ACCESSOR(FileURLGetter), VQ_NO_ACCESSOR, 0, 0},
      {kPropertyFlags, "Group", text, VQ_ACCESSOR(FolderItemGroupGetter), VQ_ACCESSOR(FolderItemGroupSetter), 0, 0},
      {kPropertyFlags, "Owner", text, VQ_ACCESSOR(FolderItemOwnerGetter), VQ_ACCESSOR(FolderItemOwnerSetter), 0, 0},
  };

  static ParameterRecord pathParameters[] = {{"Path", text, 0, 0, 0, 0}, {"pathMode", integer, 0, 1, 0, 0}};
  static ParameterRecord sourceParameter[] = {{"Source", self, 0, 0, 0, 0}};
  // Item, TrueItem and OpenResourceMovie share this record, so a change here alters all three.
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord nameParameter[] = {{"Name", text, 0, 0, 0, 0}};
  static ParameterRecord readWriteParameter[] = {{"ReadWrite", boolean, 0, 1, 0, 0}};
  // Shared by CreateBinaryFile and CreateResourceFork.
  static ParameterRecord typeParameter[] = {{"Type", text, 0, 0, 0, 0}};
  static ParameterRecord fieldParameter[] = {{"Field", editField, 0, 0, 0, 0}};
  // SaveAsJPEG points at this array too but gives a count of 1, so it sees only Image; Format
  // belongs to SaveAsPicture alone. Image therefore has to stay first.
  static ParameterRecord pictureParameters[] = {{"Image", picture, 0, 0, 0, 0}, {"Format", integer, 0, 1, 0, 0}};
  // Differs from the ReadWrite record in its fifth field, 1 instead of 0, so the two are not
  // interchangeable although each describes one boolean.
  static ParameterRecord activateParameter[] = {{"Activate", boolean, 0, 1, 1, 0}};
  static ParameterRecord launchParameters[] = {{"Parameters", text, 0, 0, 0, 0}, {"Activate", boolean, 0, 1, 1, 0}};
  static ParameterRecord destinationParameter[] = {{"Destination", self, 0, 0, 0, 0}};
  // The SaveInfo mode constants below run 0, 1, 2, the same range as the kind argument of
  // FolderItemImp::GetSaveInfo.
  static ParameterRecord saveInfoParameters[] = {{"RelativeTo", self, 0, 0, 0, 0}, {"Mode", integer, 0, 1, 0, 0}};
  static ParameterRecord relativeParameter[] = {{"SaveInfo", text, 0, 0, 0, 0}};

  // Rows of the same name are overloads: three constructors, two Launch and two Permissions, each
  // bound to its own function. METHOD always leaves the second function empty, so the Permissions
  // rows are written out in full. The integer row has both a getter and a setter, while the row
  // typed by the Permissions class has only a setter, so reading goes through the integer one.
  // Each count must agree with the arguments the entry point takes after the object.
  static MethodDescriptor methods[] = {
      METHOD("FolderItem", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemPathCtorNoParams)),
      METHOD("FolderItem", nullptr, pathParameters, 2, VQ_FUNCTION_REF(FolderItemPathCtor)),
      METHOD("FolderItem", nullptr, sourceParameter, 1, VQ_FUNCTION_REF(FolderItemCopyCtor)),
      METHOD("Item", self, indexParameter, 1, VQ_FUNCTION_REF(FolderItemItem)),
      METHOD("TrueItem", self, indexParameter, 1, VQ_FUNCTION_REF(FolderItemTrueItem)),
      METHOD("Child", self, nameParameter, 1, VQ_FUNCTION_REF(FolderChild)),
      METHOD("TrueChild", self, nameParameter, 1, VQ_FUNCTION_REF(FolderTrueChild)),
      METHOD("OpenAsTextFile", &kTextInputStreamClass, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenTextFile)),
      METHOD("AppendToTextFile", &kTextOutputStreamClass, nullptr, 0,
             VQ_FUNCTION_REF(FolderItemAppendTextFile)),
      METHOD("CreateTextFile", &kTextOutputStreamClass, nullptr, 0,
             VQ_FUNCTION_REF(FolderItemCreateTextFile)),
      METHOD("CreateVirtualVolume", volume, nullptr, 0,
             WeakRef(reinterpret_cast<void*>(FolderItemCreateVirtualVolume), "FolderItemCreateVirtualVolume")),
      METHOD("OpenAsVirtualVolume", volume, nullptr, 0,
             WeakRef(reinterpret_cast<void*>(FolderItemOpenAsVirtualVolume), "FolderItemOpenAsVirtualVolume")),
      METHOD("OpenAsBinaryFile", binaryStream, readWriteParameter, 1, VQ_FUNCTION_REF(FolderItemOpenBinaryFile)),
      METHOD("CreateBinaryFile", binaryStream, typeParameter, 1, VQ_FUNCTION_REF(FolderItemCreateBinaryFile)),
      METHOD("OpenResourceFork", resourceFork, nullptr, 0, VQ_FUNCTION_REF(folderOpenResourceFork), kMethodFlags,
             kMacOnlyMask),
      METHOD("CreateResourceFork", resourceFork, typeParameter, 1, VQ_FUNCTION_REF(folderCreateResourceFork),
             kMethodFlags, kMacOnlyMask),
      METHOD("_OpenAsCursor", &kMouseCursorClass, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenAsCursor),
             kHiddenMethodFlags),
      METHOD("_OpenAsIcons", &pictures, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenAsIcons), kHiddenMethodFlags),
      METHOD("OpenAsPicture", picture, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenImage), kHiddenMethodFlags),
      METHOD("OpenAsVectorPicture", picture, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenVectorImage),
             kHiddenMethodFlags),
      METHOD("OpenAsSound", &kSoundClass, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenSound),
             kHiddenMethodFlags),
      METHOD("OpenAsMovie", movie, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenMovie), kHiddenMethodFlags),
      METHOD("OpenResourceMovie", movie, indexParameter, 1, VQ_FUNCTION_REF(FolderItemOpenResourceMovie),
             kHiddenMethodFlags),
      METHOD("OpenStyledEditField", nullptr, fieldParameter, 1, VQ_FUNCTION_REF(FolderItemOpenStyledEditField),
             kHiddenMethodFlags),
      METHOD("SaveStyledEditField", nullptr, fieldParameter, 1, VQ_FUNCTION_REF(FolderItemSaveStyledEditField),
             kHiddenMethodFlags),
      METHOD("SaveAsPicture", nullptr, pictureParameters, 2, VQ_FUNCTION_REF(FolderItemSaveAsPicture),
             kHiddenMethodFlags),
      METHOD("SaveAsJPEG", nullptr, pictureParameters, 1, VQ_FUNCTION_REF(FolderItemSaveAsJPEG), kHiddenMethodFlags),
      METHOD("Delete", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemDelete)),
      METHOD("CreateAsFolder", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemCreateAsFolder)),
      METHOD("Launch", nullptr, activateParameter, 1, VQ_FUNCTION_REF(FolderItemLaunch), kHiddenMethodFlags),
      METHOD("Launch", nullptr, launchParameters, 2, VQ_FUNCTION_REF(FolderItemLaunchWithParameters),
             kHiddenMethodFlags),
      METHOD("CopyFileTo", nullptr, destinationParameter, 1, VQ_FUNCTION_REF(FolderItemCopyFileTo)),
      METHOD("MoveFileTo", nullptr, destinationParameter, 1, VQ_FUNCTION_REF(FolderItemMoveFileTo)),
      METHOD("GetSaveInfo", text, saveInfoParameters, 2, VQ_FUNCTION_REF(FolderItemGetSaveInfo)),
      METHOD("GetRelative", self, relativeParameter, 1, VQ_FUNCTION_REF(FolderItemGetRelative)),
      METHOD("_MakeFileExecutable", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemImpMakeFileExecutable)),
      {"Permissions", integer, nullptr, 0, VQ_FUNCTION_REF(FolderItemGetPermissions),
       VQ_FUNCTION_REF(FolderItemSetPermissionsInteger), kAssignsLast, kMethodFlags, 0},
      {"Permissions", GetPermissionsDefinition(), nullptr, 0, {}, VQ_FUNCTION_REF(FolderItemSetPermissionsClass),
       kAssignsLast, kMethodFlags, 0},
  };

  // Values are kept as text, and a number has meaning only within its group: NoError,
  // SaveInfoDefaultMode, PathTypeAbsolute and SaveAsMostCompatible are all 0. The error values 100
  // to 105 are a separate numbering from errno codes such as EISDIR and EIO, which
  // FolderItemImp::CopyFileTo stores in mLastError.
  static ConstantDescriptor constants[] = {
      {0, "NoError", 1, "0"},
      {0, "DestDoesNotExistError", 1, "100"},
      {0, "FileNotFound", 1, "101"},
      {0, "AccessDenied", 1, "102"},
      {0, "NotEnoughMemory", 1, "103"},
      {0, "FileInUse", 1, "104"},
      {0, "InvalidName", 1, "105"},
      {0, "SaveInfoDefaultMode", 1, "0"},
      {0, "SaveInfoRelativeMode", 1, "1"},
      {0, "SaveInfoAbsoluteMode", 1, "2"},
      {0, "PathTypeAbsolute", 1, "0"},
      {0, "PathTypeShell", 1, "1"},
      {0, "PathTypeURL", 1, "2"},
      {0, "SaveAsMostCompatible", 1, "0"},
      {0, "SaveAsMostComplete", 1, "1"},
      {0, "SaveAsDefault", 1, "2"},
      {0, "SaveAsDefaultVector", 1, "3"},
      {0, "SaveAsDefaultRaster", 1, "4"},
      {0, "SaveAsMactintoshPICT", 1, "100"},
      {0, "SaveAsMactintoshRasterPICT", 1, "250"},
      {0, "SaveAsWindowsWMF", 1, "300"},
      {0, "SaveAsWindowsEMF", 1, "301"},
      {0, "SaveAsWindowsBMP", 1, "350"},
  };

  // The instance size is the larger of 28 and the real size of FolderItemObject, so mImp always
  // fits: a structure of 24 bytes still gives 28, one of 40 gives 40. The cast is needed because
  // std::max wants both arguments of one type. CountOf takes the lengths from the arrays, so a new
  // row needs no number changed here.
  static const ClassDescription description = {
      {std::max(kFolderItemInstanceSize, int32_t(sizeof(FolderItemObject))), {}, VQ_FUNCTION_REF(FolderItemDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "FolderItem", nullptr, kDescriptorConsole | kDescriptorSecondTarget, false, nullptr, 0, nullptr, 0, constants,
      CountOf(constants), nullptr, 0};
  // The definition is passed itself, not a copy, because the tables already hold its address as
  // the type of Parent, Child and others.
  return DefineBuiltinClass(definition, description);
}
