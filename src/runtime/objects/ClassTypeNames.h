// The class types that descriptor tables name, as constants: each converted
// into the registered class (or its stand-in) when its table is converted.
#pragma once

#include "runtime/objects/ClassTypeStandIns.h"

inline constexpr NamedClassType kActionNotificationReceiverClass = ClassTypeName("actionNotificationReceiver");
inline constexpr NamedClassType kAppleEventDescListClass = ClassTypeName("AppleEventDescList");
inline constexpr NamedClassType kAppleEventObjectSpecifierClass = ClassTypeName("AppleEventObjectSpecifier");
inline constexpr NamedClassType kAppleEventRecordClass = ClassTypeName("AppleEventRecord");
inline constexpr NamedClassType kAppleEventTemplateClass = ClassTypeName("AppleEventTemplate");
inline constexpr NamedClassType kBinaryStreamClass = ClassTypeName("BinaryStream");
inline constexpr NamedClassType kCollectionElementClass = ClassTypeName("CollectionElement");
inline constexpr NamedClassType kControlClass = ClassTypeName("Control");
// The underscore is part of the class name though the constant's own name drops it; without it the
// lookup would ask for a different class. The same goes for _Pollable and _QuicktimeInstallStatus.
inline constexpr NamedClassType kCursorsClass = ClassTypeName("_Cursors");
inline constexpr NamedClassType kDatabaseClass = ClassTypeName("Database");
inline constexpr NamedClassType kDatabaseFieldClass = ClassTypeName("DatabaseField");
inline constexpr NamedClassType kDatabaseRecordClass = ClassTypeName("DatabaseRecord");
inline constexpr NamedClassType kDataNotificationReceiverClass = ClassTypeName("dataNotificationReceiver");
inline constexpr NamedClassType kDateClass = ClassTypeName("Date");
inline constexpr NamedClassType kDockItemClass = ClassTypeName("DockItem");
inline constexpr NamedClassType kDragItemClass = ClassTypeName("DragItem");
inline constexpr NamedClassType kEditFieldClass = ClassTypeName("EditField");
inline constexpr NamedClassType kFolderItemClass = ClassTypeName("FolderItem");
inline constexpr NamedClassType kGraphicsClass = ClassTypeName("Graphics");
inline constexpr NamedClassType kGroup2DClass = ClassTypeName("Group2D");
inline constexpr NamedClassType kKeyChainClass = ClassTypeName("KeyChain");
inline constexpr NamedClassType kKeyChainItemClass = ClassTypeName("KeyChainItem");
inline constexpr NamedClassType kListColumnClass = ClassTypeName("ListColumn");
inline constexpr NamedClassType kListDataProviderClass = ClassTypeName("listDataProvider");
inline constexpr NamedClassType kListSelectionNotificationReceiverClass = ClassTypeName("listSelectionNotificationReceiver");
inline constexpr NamedClassType kMDIWindowClass = ClassTypeName("MDIWindow");
inline constexpr NamedClassType kMenuBarClass = ClassTypeName("MenuBar");
inline constexpr NamedClassType kMenuItemClass = ClassTypeName("MenuItem");
inline constexpr NamedClassType kMouseCursorClass = ClassTypeName("MouseCursor");
inline constexpr NamedClassType kMovieClass = ClassTypeName("Movie");
inline constexpr NamedClassType kNetworkClass = ClassTypeName("Network");
inline constexpr NamedClassType kNetworkInterfaceClass = ClassTypeName("NetworkInterface");
inline constexpr NamedClassType kObject2DClass = ClassTypeName("Object2D");
// The same text that GetObjectDefinition gives the root class, so the two have to be changed
// together.
inline constexpr NamedClassType kObjectClass = ClassTypeName("Object");
inline constexpr NamedClassType kOLEObjectClass = ClassTypeName("OLEObject");
inline constexpr NamedClassType kPagePanelClass = ClassTypeName("PagePanel");
inline constexpr NamedClassType kPictureClass = ClassTypeName("Picture");
inline constexpr NamedClassType kPollableClass = ClassTypeName("_Pollable");
inline constexpr NamedClassType kQuicktimeInstallStatusClass = ClassTypeName("_QuicktimeInstallStatus");
inline constexpr NamedClassType kRecordSetClass = ClassTypeName("RecordSet");
inline constexpr NamedClassType kRectControlClass = ClassTypeName("RectControl");
inline constexpr NamedClassType kRegistryItemClass = ClassTypeName("RegistryItem");
inline constexpr NamedClassType kResourceForkClass = ClassTypeName("ResourceFork");
inline constexpr NamedClassType kRGBSurfaceClass = ClassTypeName("RGBSurface");
inline constexpr NamedClassType kSerialPortClass = ClassTypeName("SerialPort");
inline constexpr NamedClassType kSoundClass = ClassTypeName("Sound");
inline constexpr NamedClassType kStyledTextClass = ClassTypeName("StyledText");
inline constexpr NamedClassType kStyledTextPrinterClass = ClassTypeName("StyledTextPrinter");
inline constexpr NamedClassType kTextEncodingClass = ClassTypeName("TextEncoding");
inline constexpr NamedClassType kTextInputStreamClass = ClassTypeName("TextInputStream");
inline constexpr NamedClassType kTextOutputStreamClass = ClassTypeName("TextOutputStream");
inline constexpr NamedClassType kThreadClass = ClassTypeName("Thread");
inline constexpr NamedClassType kToolItemClass = ClassTypeName("ToolItem");
inline constexpr NamedClassType kTrayItemClass = ClassTypeName("TrayItem");
inline constexpr NamedClassType kVariantClass = ClassTypeName("Variant");
inline constexpr NamedClassType kVirtualVolumeClass = ClassTypeName("VirtualVolume");
// Adding a constant here costs no lookup by itself: the name is resolved only when a table that
// uses it is converted.
inline constexpr NamedClassType kWindowClass = ClassTypeName("Window");
