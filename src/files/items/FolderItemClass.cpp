// The definition of the FolderItem class: its property, method and constant
// tables in the order compiled code addresses them.
#include <algorithm>

#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/items/Permissions.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeStandIns.h"

namespace {

constexpr int32_t kFolderItemInstanceSize = 28;
constexpr uint32_t kPropertyFlags = 0x5;
constexpr uint32_t kMethodFlags = kDescriptorConsole;
constexpr uint32_t kHiddenMethodFlags = 0;  // members the development system does not list
constexpr uint32_t kMacOnlyMask = 0xFFFFFF7F;

// Four-character codes of the folder properties.
constexpr int32_t kDesktopCode = 0x6465736B;       // desk
constexpr int32_t kTrashCode = 0x74727368;         // trsh
constexpr int32_t kSharedTrashCode = 0x656D7074;   // empt
constexpr int32_t kTemporaryCode = 0x74656D70;     // temp

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_WEAK_ACCESSOR(function) reinterpret_cast<void*>(function), #function
#define VQ_NO_ACCESSOR nullptr, nullptr

FunctionRef WeakRef(void* code, const char* name) { return code ? FunctionRef{code, name, 0, {0, 0, 0, 0}} : FunctionRef(); }

MethodDescriptor Method(const char* name, const TypeReference* result, ParameterRecord* parameters, int32_t count,
                        FunctionRef function, uint32_t flags = kMethodFlags, uint32_t mask = 0) {
  return {name, result, parameters, count, function, {}, kExtendsNone, flags, mask};
}

}  // namespace

ObjectDefinition* GetFolderItemDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* self = &definition;
  const TypeReference* date = ClassTypeNamed("Date");
  const TypeReference* volume = ClassTypeNamed("VirtualVolume");
  const TypeReference* picture = ClassTypeNamed("Picture");
  const TypeReference* movie = ClassTypeNamed("Movie");
  const TypeReference* resourceFork = ClassTypeNamed("ResourceFork");
  const TypeReference* binaryStream = ClassTypeNamed("BinaryStream");
  const TypeReference* editField = ClassTypeNamed("EditField");
  static const ArrayTypeReference pictures = {{kArrayTypeKind}, picture, 1};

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
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord nameParameter[] = {{"Name", text, 0, 0, 0, 0}};
  static ParameterRecord readWriteParameter[] = {{"ReadWrite", boolean, 0, 1, 0, 0}};
  static ParameterRecord typeParameter[] = {{"Type", text, 0, 0, 0, 0}};
  static ParameterRecord fieldParameter[] = {{"Field", editField, 0, 0, 0, 0}};
  static ParameterRecord pictureParameters[] = {{"Image", picture, 0, 0, 0, 0}, {"Format", integer, 0, 1, 0, 0}};
  static ParameterRecord activateParameter[] = {{"Activate", boolean, 0, 1, 1, 0}};
  static ParameterRecord launchParameters[] = {{"Parameters", text, 0, 0, 0, 0}, {"Activate", boolean, 0, 1, 1, 0}};
  static ParameterRecord destinationParameter[] = {{"Destination", self, 0, 0, 0, 0}};
  static ParameterRecord saveInfoParameters[] = {{"RelativeTo", self, 0, 0, 0, 0}, {"Mode", integer, 0, 1, 0, 0}};
  static ParameterRecord relativeParameter[] = {{"SaveInfo", text, 0, 0, 0, 0}};

  static MethodDescriptor methods[] = {
      Method("FolderItem", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemPathCtorNoParams)),
      Method("FolderItem", nullptr, pathParameters, 2, VQ_FUNCTION_REF(FolderItemPathCtor)),
      Method("FolderItem", nullptr, sourceParameter, 1, VQ_FUNCTION_REF(FolderItemCopyCtor)),
      Method("Item", self, indexParameter, 1, VQ_FUNCTION_REF(FolderItemItem)),
      Method("TrueItem", self, indexParameter, 1, VQ_FUNCTION_REF(FolderItemTrueItem)),
      Method("Child", self, nameParameter, 1, VQ_FUNCTION_REF(FolderChild)),
      Method("TrueChild", self, nameParameter, 1, VQ_FUNCTION_REF(FolderTrueChild)),
      Method("OpenAsTextFile", ClassTypeNamed("TextInputStream"), nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenTextFile)),
      Method("AppendToTextFile", ClassTypeNamed("TextOutputStream"), nullptr, 0,
             VQ_FUNCTION_REF(FolderItemAppendTextFile)),
      Method("CreateTextFile", ClassTypeNamed("TextOutputStream"), nullptr, 0,
             VQ_FUNCTION_REF(FolderItemCreateTextFile)),
      Method("CreateVirtualVolume", volume, nullptr, 0,
             WeakRef(reinterpret_cast<void*>(FolderItemCreateVirtualVolume), "FolderItemCreateVirtualVolume")),
      Method("OpenAsVirtualVolume", volume, nullptr, 0,
             WeakRef(reinterpret_cast<void*>(FolderItemOpenAsVirtualVolume), "FolderItemOpenAsVirtualVolume")),
      Method("OpenAsBinaryFile", binaryStream, readWriteParameter, 1, VQ_FUNCTION_REF(FolderItemOpenBinaryFile)),
      Method("CreateBinaryFile", binaryStream, typeParameter, 1, VQ_FUNCTION_REF(FolderItemCreateBinaryFile)),
      Method("OpenResourceFork", resourceFork, nullptr, 0, VQ_FUNCTION_REF(folderOpenResourceFork), kMethodFlags,
             kMacOnlyMask),
      Method("CreateResourceFork", resourceFork, typeParameter, 1, VQ_FUNCTION_REF(folderCreateResourceFork),
             kMethodFlags, kMacOnlyMask),
      Method("_OpenAsCursor", ClassTypeNamed("MouseCursor"), nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenAsCursor),
             kHiddenMethodFlags),
      Method("_OpenAsIcons", &pictures, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenAsIcons), kHiddenMethodFlags),
      Method("OpenAsPicture", picture, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenImage), kHiddenMethodFlags),
      Method("OpenAsVectorPicture", picture, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenVectorImage),
             kHiddenMethodFlags),
      Method("OpenAsSound", ClassTypeNamed("Sound"), nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenSound),
             kHiddenMethodFlags),
      Method("OpenAsMovie", movie, nullptr, 0, VQ_FUNCTION_REF(FolderItemOpenMovie), kHiddenMethodFlags),
      Method("OpenResourceMovie", movie, indexParameter, 1, VQ_FUNCTION_REF(FolderItemOpenResourceMovie),
             kHiddenMethodFlags),
      Method("OpenStyledEditField", nullptr, fieldParameter, 1, VQ_FUNCTION_REF(FolderItemOpenStyledEditField),
             kHiddenMethodFlags),
      Method("SaveStyledEditField", nullptr, fieldParameter, 1, VQ_FUNCTION_REF(FolderItemSaveStyledEditField),
             kHiddenMethodFlags),
      Method("SaveAsPicture", nullptr, pictureParameters, 2, VQ_FUNCTION_REF(FolderItemSaveAsPicture),
             kHiddenMethodFlags),
      Method("SaveAsJPEG", nullptr, pictureParameters, 1, VQ_FUNCTION_REF(FolderItemSaveAsJPEG), kHiddenMethodFlags),
      Method("Delete", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemDelete)),
      Method("CreateAsFolder", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemCreateAsFolder)),
      Method("Launch", nullptr, activateParameter, 1, VQ_FUNCTION_REF(FolderItemLaunch), kHiddenMethodFlags),
      Method("Launch", nullptr, launchParameters, 2, VQ_FUNCTION_REF(FolderItemLaunchWithParameters),
             kHiddenMethodFlags),
      Method("CopyFileTo", nullptr, destinationParameter, 1, VQ_FUNCTION_REF(FolderItemCopyFileTo)),
      Method("MoveFileTo", nullptr, destinationParameter, 1, VQ_FUNCTION_REF(FolderItemMoveFileTo)),
      Method("GetSaveInfo", text, saveInfoParameters, 2, VQ_FUNCTION_REF(FolderItemGetSaveInfo)),
      Method("GetRelative", self, relativeParameter, 1, VQ_FUNCTION_REF(FolderItemGetRelative)),
      Method("_MakeFileExecutable", nullptr, nullptr, 0, VQ_FUNCTION_REF(FolderItemImpMakeFileExecutable)),
      {"Permissions", integer, nullptr, 0, VQ_FUNCTION_REF(FolderItemGetPermissions),
       VQ_FUNCTION_REF(FolderItemSetPermissionsInteger), kAssignsLast, kMethodFlags, 0},
      {"Permissions", GetPermissionsDefinition(), nullptr, 0, {}, VQ_FUNCTION_REF(FolderItemSetPermissionsClass),
       kAssignsLast, kMethodFlags, 0},
  };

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

  ClassDescription description = {};
  description.className = "FolderItem";
  description.objectSize = std::max(kFolderItemInstanceSize, int32_t(sizeof(FolderItemObject)));
  description.flags = kDescriptorConsole | kDescriptorSecondTarget;
  description.finalizer = VQ_FUNCTION_REF(FolderItemDestructor);
  description.properties = properties;
  description.propertyCount = CountOf(properties);
  description.methods = methods;
  description.methodCount = CountOf(methods);
  description.constants = constants;
  description.constantCount = CountOf(constants);
  return DefineBuiltinClass(definition, description);
}
