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
#include "sockets/ipc/IPCSocketClass.h"
#include "sockets/serial/SerialClasses.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/udp/UDPSocketClass.h"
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
const RegistrationStep kControlClassSteps[] = {
    {GetSocketCoreDefinition},
    {GetTCPSocketDefinition},
    {GetUDPSocketDefinition},
    {GetDatagramDefinition},
    {GetServerSocketDefinition},
    {GetSocketDefinition},
    {GetIPCSocketDefinition},
    {GetObjectDefinition},
    {GetTimerDefinition},
    {GetSerialDefinition},
    {GetSerialPortDefinition},
    {GetDatabaseQueryDefinition},
    {GetRGBSurfaceDefinition},
    {nullptr, RegisterPictureClasses},
    {GetGraphicsDefinition},
    {GetControlDefinition},
    {GetRectControlDefinition},
    {GetListSelectionProviderDefinition},
    {GetListColumnDefinition},
    {GetListboxDefinition},
    {GetOldListboxDefinition},
    {GetSysListboxActionDefinition},
    {GetListColumnValueProviderDefinition},
    {GetCanvasDefinition},
    {GetStaticTextDefinition},
    {GetContextualMenuDefinition},
    {GetScrollBarDefinition},
    {GetSliderDefinition},
    {GetWindowDefinition},
    {GetContainerControlDefinition},
    {GetEmbeddedWindowControlDefinition},
    {GetGroupBoxDefinition},
    {GetLineDefinition},
    {GetOvalDefinition},
    {GetRoundRectangleDefinition},
    {GetRectangleDefinition},
    {GetEditFieldDefinition},
    {GetPagePanelDefinition},
    {GetOLEContainerDefinition},
    {GetSysPopupRowTagDefinition},
    {GetProgressBarDefinition},
    {GetPaneChildDefinition},
    {GetPrinterSetupDefinition},
    {GetToolbarDefinition},
    {GetMoviePlayerDefinition},
    {GetMoviePlayerActionDefinition},
    {GetPushButtonDefinition},
    {GetCheckBoxDefinition},
    {GetRadioButtonDefinition},
    {GetPopupMenuDefinition},
    {GetComboBoxDefinition},
    {GetNotePlayerDefinition},
    {GetMovieDefinition},
    {GetSoundDefinition},
    {GetStyledTextPrinterDefinition},
    {GetTabPanelDefinition},
    {GetMouseCursorDefinition},
    {GetDataControlActionDefinition},
    {GetDataControlDefinition},
    {GetTrayItemDefinition},
    {nullptr, RegisterTestClasses},
};

}  // namespace

void RegisterControlClasses() {
  WindowHooks hooks = {};
  hooks.closeAllWindows = CloseAllWindows;
  hooks.removeAllTrayItems = RemoveAllTrayItems;
  InstallWindowServices(&hooks);
  SetWindowHooks(hooks);
  SetEventGate(ObjectTakesEvents);
  InstallCursorResourceHook();
  InstallMenuSeams();
  InstallInternalDragSeams();
  SetMessageDialogRunner(RunMessageDialog);
  InstallSoundHooks();
  InstallMovieHooks();
  InstallEditFieldFileHooks();
  RunRegistrationSteps(kControlClassSteps, CountOf(kControlClassSteps));
}
