// Window services used at start-up and shutdown, and the fixed order in which
// the control-related classes are registered.
#include "windows/Windows.h"

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/RGBSurface.h"
#include "graphics/printing/PrinterSetup.h"
#include "graphics/sound/SoundClass.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "sockets/IPCSocketClass.h"
#include "sockets/SerialClasses.h"
#include "sockets/SocketClasses.h"
#include "sockets/UDPSocketClass.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/cursors/MouseCursorClass.h"
#include "windows/menus/ContextualMenu.h"
#include "windows/menus/MenuServices.h"
#include "windows/drag/DragAndDrop.h"
#include "windows/edit/EditFieldFiles.h"
#include "windows/dialogs/MessageDialogImp.h"
#include "windows/movies/MovieClasses.h"
#include "windows/tray/TrayItem.h"
#include "windows/views/WindowClass.h"
#include "windows/window/WindowServices.h"

// Classes that only the test builds of the program define, registered last.
void RegisterTestClasses() __attribute__((weak));
// Classes of the libraries above this one, registered when the program has them.
ObjectDefinition* GetPushButtonDefinition() __attribute__((weak));
ObjectDefinition* GetEditFieldDefinition() __attribute__((weak));
ObjectDefinition* GetListSelectionProviderDefinition() __attribute__((weak));
ObjectDefinition* GetListColumnDefinition() __attribute__((weak));
ObjectDefinition* GetListboxDefinition() __attribute__((weak));
ObjectDefinition* GetOldListboxDefinition() __attribute__((weak));
ObjectDefinition* GetSysListboxActionDefinition() __attribute__((weak));
ObjectDefinition* GetListColumnValueProviderDefinition() __attribute__((weak));
ObjectDefinition* GetScrollBarDefinition() __attribute__((weak));
ObjectDefinition* GetSliderDefinition() __attribute__((weak));
ObjectDefinition* GetNotePlayerDefinition() __attribute__((weak));
ObjectDefinition* GetOLEContainerDefinition() __attribute__((weak));
ObjectDefinition* GetStaticTextDefinition() __attribute__((weak));
ObjectDefinition* GetGroupBoxDefinition() __attribute__((weak));
ObjectDefinition* GetLineDefinition() __attribute__((weak));
ObjectDefinition* GetOvalDefinition() __attribute__((weak));
ObjectDefinition* GetRoundRectangleDefinition() __attribute__((weak));
ObjectDefinition* GetRectangleDefinition() __attribute__((weak));
ObjectDefinition* GetProgressBarDefinition() __attribute__((weak));
ObjectDefinition* GetCheckBoxDefinition() __attribute__((weak));
ObjectDefinition* GetRadioButtonDefinition() __attribute__((weak));
ObjectDefinition* GetPagePanelDefinition() __attribute__((weak));
ObjectDefinition* GetTabPanelDefinition() __attribute__((weak));
ObjectDefinition* GetSysPopupRowTagDefinition() __attribute__((weak));
ObjectDefinition* GetPopupMenuDefinition() __attribute__((weak));
ObjectDefinition* GetComboBoxDefinition() __attribute__((weak));
ObjectDefinition* GetToolbarDefinition() __attribute__((weak));
ObjectDefinition* GetDatabaseQueryDefinition() __attribute__((weak));
ObjectDefinition* GetDataControlActionDefinition() __attribute__((weak));
ObjectDefinition* GetDataControlDefinition() __attribute__((weak));

namespace {

template <ObjectDefinition* (*Getter)()>
void RegisterIfPresent() {
  if (Getter) RegisterIntrinsicClass(Getter());
}

void RegisterTestClassesIfPresent() {
  if (RegisterTestClasses) RegisterTestClasses();
}

// The order: SocketCore, TCPSocket, UDPSocket, Datagram, ServerSocket, Socket,
// IPCSocket, Object, Timer, Serial, SerialPort, DatabaseQuery, RGBSurface; the
// picture classes; Graphics, Control, RectControl, listSelectionProvider,
// ListColumn, Listbox, OldListbox, Sys$ListboxAction, listColumnValueProvider,
// Canvas, StaticText, ContextualMenu, ScrollBar, Slider, Window,
// ContainerControl, EmbeddedWindowControl, GroupBox, Line, Oval,
// RoundRectangle, Rectangle, EditField, PagePanel, OLEContainer,
// sys$popupRowTag, ProgressBar, _PaneChild, PrinterSetup, Toolbar, MoviePlayer,
// MoviePlayerAction, PushButton, CheckBox, RadioButton, PopupMenu, ComboBox,
// NotePlayer, Movie, Sound, StyledTextPrinter, TabPanel, MouseCursor,
// DataControlAction, DataControl, TrayItem. A class whose library is not part
// of the program yet has no step; each takes its place in this order when it comes.
void (*const kControlClassSteps[])() = {
    RegisterIntrinsicClassOf<GetSocketCoreDefinition>,
    RegisterIntrinsicClassOf<GetTCPSocketDefinition>,
    RegisterIntrinsicClassOf<GetUDPSocketDefinition>,
    RegisterIntrinsicClassOf<GetDatagramDefinition>,
    RegisterIntrinsicClassOf<GetServerSocketDefinition>,
    RegisterIntrinsicClassOf<GetSocketDefinition>,
    RegisterIntrinsicClassOf<GetIPCSocketDefinition>,
    RegisterIntrinsicClassOf<GetObjectDefinition>,
    RegisterIntrinsicClassOf<GetTimerDefinition>,
    RegisterIntrinsicClassOf<GetSerialDefinition>,
    RegisterIntrinsicClassOf<GetSerialPortDefinition>,
    RegisterIfPresent<GetDatabaseQueryDefinition>,
    RegisterIntrinsicClassOf<GetRGBSurfaceDefinition>,
    RegisterPictureClasses,
    RegisterIntrinsicClassOf<GetGraphicsDefinition>,
    RegisterIntrinsicClassOf<GetControlDefinition>,
    RegisterIntrinsicClassOf<GetRectControlDefinition>,
    RegisterIfPresent<GetListSelectionProviderDefinition>,
    RegisterIfPresent<GetListColumnDefinition>,
    RegisterIfPresent<GetListboxDefinition>,
    RegisterIfPresent<GetOldListboxDefinition>,
    RegisterIfPresent<GetSysListboxActionDefinition>,
    RegisterIfPresent<GetListColumnValueProviderDefinition>,
    RegisterIntrinsicClassOf<GetCanvasDefinition>,
    RegisterIfPresent<GetStaticTextDefinition>,
    RegisterIntrinsicClassOf<GetContextualMenuDefinition>,
    RegisterIfPresent<GetScrollBarDefinition>,
    RegisterIfPresent<GetSliderDefinition>,
    RegisterIntrinsicClassOf<GetWindowDefinition>,
    RegisterIntrinsicClassOf<GetContainerControlDefinition>,
    RegisterIntrinsicClassOf<GetEmbeddedWindowControlDefinition>,
    RegisterIfPresent<GetGroupBoxDefinition>,
    RegisterIfPresent<GetLineDefinition>,
    RegisterIfPresent<GetOvalDefinition>,
    RegisterIfPresent<GetRoundRectangleDefinition>,
    RegisterIfPresent<GetRectangleDefinition>,
    RegisterIfPresent<GetEditFieldDefinition>,
    RegisterIfPresent<GetPagePanelDefinition>,
    RegisterIfPresent<GetOLEContainerDefinition>,
    RegisterIfPresent<GetSysPopupRowTagDefinition>,
    RegisterIfPresent<GetProgressBarDefinition>,
    RegisterIntrinsicClassOf<GetPaneChildDefinition>,
    RegisterIntrinsicClassOf<GetPrinterSetupDefinition>,
    RegisterIfPresent<GetToolbarDefinition>,
    RegisterIntrinsicClassOf<GetMoviePlayerDefinition>,
    RegisterIntrinsicClassOf<GetMoviePlayerActionDefinition>,
    RegisterIfPresent<GetPushButtonDefinition>,
    RegisterIfPresent<GetCheckBoxDefinition>,
    RegisterIfPresent<GetRadioButtonDefinition>,
    RegisterIfPresent<GetPopupMenuDefinition>,
    RegisterIfPresent<GetComboBoxDefinition>,
    RegisterIfPresent<GetNotePlayerDefinition>,
    RegisterIntrinsicClassOf<GetMovieDefinition>,
    RegisterIntrinsicClassOf<GetSoundDefinition>,
    RegisterIntrinsicClassOf<GetStyledTextPrinterDefinition>,
    RegisterIfPresent<GetTabPanelDefinition>,
    RegisterIntrinsicClassOf<GetMouseCursorDefinition>,
    RegisterIfPresent<GetDataControlActionDefinition>,
    RegisterIfPresent<GetDataControlDefinition>,
    RegisterIntrinsicClassOf<GetTrayItemDefinition>,
    RegisterTestClassesIfPresent,
};

}  // namespace

void RegisterControlClasses() {
  WindowHooks hooks = {};
  hooks.closeAllWindows = CloseAllWindows;
  hooks.removeAllTrayItems = RemoveAllTrayItems;
  InstallWindowServices(&hooks);
  SetWindowHooks(hooks);
  InstallCursorResourceHook();
  InstallMenuSeams();
  InstallInternalDragSeams();
  SetMessageDialogRunner(RunMessageDialog);
  InstallSoundHooks();
  InstallMovieHooks();
  InstallEditFieldFileHooks();
  for (void (*step)() : kControlClassSteps) step();
}
