// The start-up registration of the built-in classes, in their fixed order.
// Each subsystem puts its getter or group registration at its place in the
// order; a subsystem that is not part of the program yet has no step.
#include "runtime/app/ApplicationObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/collections/Collection.h"
#include "runtime/collections/Dictionary.h"
#include "runtime/console/ConsoleApplication.h"
#include "runtime/crypto/BlowfishClass.h"
#include "runtime/dates/DateObject.h"
#include "runtime/math/Bitwise.h"
#include "runtime/math/RandomGenerators.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/ObjectCursor.h"
#include "runtime/objects/RuntimeDebug.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "runtime/text/EndOfLine.h"
#include "runtime/messagedialog/MessageDialog.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/threads/ThreadClass.h"
#include "runtime/variants/Variant.h"

// Classes of other subsystems' libraries, registered when the program has them.
ObjectDefinition* GetResourceForkDefinition() __attribute__((weak));
ObjectDefinition* GetFolderItemDefinition() __attribute__((weak));
ObjectDefinition* GetVirtualVolumeDefinition() __attribute__((weak));
ObjectDefinition* GetPermissionsDefinition() __attribute__((weak));
ObjectDefinition* GetSpecialFolderDefinition() __attribute__((weak));
ObjectDefinition* GetTextInputStreamDefinition() __attribute__((weak));
ObjectDefinition* GetTextOutputStreamDefinition() __attribute__((weak));
ObjectDefinition* GetBinaryStreamDefinition() __attribute__((weak));
ObjectDefinition* GetKeyboardDefinition() __attribute__((weak));
ObjectDefinition* GetCursorsDefinition() __attribute__((weak));
ObjectDefinition* GetQuitMenuItemDefinition() __attribute__((weak));
ObjectDefinition* GetPrefsMenuItemDefinition() __attribute__((weak));
ObjectDefinition* GetAppleMenuItemDefinition() __attribute__((weak));
void RegisterMenuClasses() __attribute__((weak));
ObjectDefinition* GetMDIWindowDefinition() __attribute__((weak));
ObjectDefinition* GetDockItemDefinition() __attribute__((weak));
ObjectDefinition* GetClipboardDefinition() __attribute__((weak));
ObjectDefinition* GetDragItemDefinition() __attribute__((weak));
void RegisterFolderItemDialogClasses() __attribute__((weak));
ObjectDefinition* GetOLEObjectDefinition() __attribute__((weak));
ObjectDefinition* GetOLEParameterDefinition() __attribute__((weak));
void RegisterAppleEventClasses() __attribute__((weak));
void RegisterDatabaseClasses() __attribute__((weak));
ObjectDefinition* GetNetworkInterfaceDefinition() __attribute__((weak));
ObjectDefinition* GetQuicktimeInstallStatusDefinition() __attribute__((weak));
ObjectDefinition* GetSystemClassDefinition() __attribute__((weak));
ObjectDefinition* GetNetworkDefinition() __attribute__((weak));
ObjectDefinition* GetRegistryItemDefinition() __attribute__((weak));
ObjectDefinition* GetKeyChainDefinition() __attribute__((weak));
ObjectDefinition* GetKeyChainItemDefinition() __attribute__((weak));
ObjectDefinition* GetToolItemDefinition() __attribute__((weak));
ObjectDefinition* GetToolButtonDefinition() __attribute__((weak));

namespace {

// In order: the variant classes' start-up hook; NetworkInterface,
// _QuicktimeInstallStatus, _SystemClass; the interfaces Readable, Writeable,
// _Pollable; ConsoleApplication, StandardInputStream, StandardOutputStream,
// ServiceApplication; RegistryItem; Thread, Semaphore, CriticalSection, Mutex;
// CollectionElement, Collection, Date; the database group; the binding group;
// MemoryBlock, Variant, Dictionary, VirtualVolume; TextInputStream,
// TextOutputStream, BinaryStream, ResourceFork; the module Bitwise; Random,
// EndOfLine, _Keyboard, FolderItem, Permissions, TextEncoding, TextConverter,
// _Encodings, then Runtime and ObjectCursor, then _Blowfish; the styled-text
// group; the exception group; SpecialFolder, Network, OLEObject, OLEParameter;
// the AppleEvent group; _Cursors; the shape group; QuitMenuItem, PrefsMenuItem,
// AppleMenuItem; Clipboard, the dialog group, MDIWindow; the menu group and the
// message-dialog group; KeyChain, KeyChainItem, DockItem, DragItem, Screen,
// Application, ToolItem, ToolButton.
const RegistrationStep kRegistrationSteps[] = {
    {nullptr, InitVariantClasses},
    {GetNetworkInterfaceDefinition},
    {GetQuicktimeInstallStatusDefinition},
    {GetSystemClassDefinition},
    {GetReadableDefinition},
    {GetWriteableDefinition},
    {GetPollableDefinition},
    {nullptr, RegisterConsoleClasses},
    {GetRegistryItemDefinition},
    {nullptr, RegisterThreadClasses},
    {GetCollectionElementDefinition},
    {GetCollectionDefinition},
    {GetDateDefinition},
    {nullptr, RegisterDatabaseClasses},
    {nullptr, RegisterBindingClasses},
    {GetMemoryBlockDefinition},
    {GetVariantDefinition},
    {GetDictionaryDefinition},
    {GetVirtualVolumeDefinition},
    {GetTextInputStreamDefinition},
    {GetTextOutputStreamDefinition},
    {GetBinaryStreamDefinition},
    {GetResourceForkDefinition},
    {nullptr, RegisterBitwiseModule},
    {GetRandomDefinition},
    {GetEndOfLineDefinition},
    {GetKeyboardDefinition},
    {GetFolderItemDefinition},
    {GetPermissionsDefinition},
    {GetTextEncodingDefinition},
    {GetTextConverterDefinition},
    {GetEncodingsDefinition},
    {GetRuntimeDefinition},
    {GetObjectCursorDefinition},
    {GetBlowfishDefinition},
    {nullptr, RegisterStyledTextClasses},
    {nullptr, RegisterExceptionClasses},
    {GetSpecialFolderDefinition},
    {GetNetworkDefinition},
    {GetOLEObjectDefinition},
    {GetOLEParameterDefinition},
    {nullptr, RegisterAppleEventClasses},
    {GetCursorsDefinition},
    {GetQuitMenuItemDefinition},
    {GetPrefsMenuItemDefinition},
    {GetAppleMenuItemDefinition},
    {GetClipboardDefinition},
    {nullptr, RegisterFolderItemDialogClasses},
    {GetMDIWindowDefinition},
    {nullptr, RegisterMenuClasses},
    {nullptr, RegisterMessageDialogClasses},
    {GetKeyChainDefinition},
    {GetKeyChainItemDefinition},
    {GetDockItemDefinition},
    {GetDragItemDefinition},
    {GetApplicationDefinition},
    {GetToolItemDefinition},
    {GetToolButtonDefinition},
};

}  // namespace

void InitIntrinsicClasses() {
  RunRegistrationSteps(kRegistrationSteps, int32_t(sizeof(kRegistrationSteps) / sizeof(kRegistrationSteps[0])));
}
