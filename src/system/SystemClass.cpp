// The System object's class and the members that are its own: environment,
// command line, pointer and screen pixel, the system log, and the values that
// only other platforms fill. Members that belong elsewhere (serial ports,
// network, localized text, declared libraries, frame theme, cursors) are bound
// here to their owners' entry points.
#include "system/SystemClass.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugins/libraries/DeclaredFunctions.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/image/ExecutablePath.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "sockets/serial/SerialPosix.h"
#include "system/LocalizedStrings.h"
#include "system/NetworkClasses.h"
#include "system/OtherPlatformHooks.h"
#include "windows/InertServices.h"
#include "windows/cursors/CursorsModule.h"
#include "windows/screens/FrameTheme.h"

namespace {

// The pen tablet's state: nothing on this platform reports a pen, so it stays 0.
struct PenState {
  // Answered as it stands by SystemGetPenPressure, hence a double like the property's type.
  double pressure;
  int32_t type;
  // One bit for each button, numbered from 0: SystemGetPenButton shifts right by the index and
  // tests the lowest bit.
  uint32_t buttons;
};
// The single state behind the three pen members. It is const, so PenType stays 0, which is the
// constant PenTypeNone.
const PenState kPenState = {0.0, 0, 0};

// Prefers the invoked name, falls back to the first argument and ends with an empty string, so the
// result is never null. Both the command line and the log identity rely on that.
const char* ProgramNameAsStarted() {
  if (const char* invoked = InvokedProgramName()) return invoked;
  // The count is tested before the vector is indexed, as an empty argument list has no element 0
  // to look at.
  return gRuntimeGlobals.argumentCount > 0 && gRuntimeGlobals.argumentVector[0] ? gRuntimeGlobals.argumentVector[0]
                                                                                : "";
}

// The pointer in root-window coordinates with the modifier mask.
void RootPointer(int* x, int* y, GdkModifierType* mask) {
  *x = *y = 0;
  *mask = GdkModifierType(0);
  // When GDK has no root window to give, the zeros set above stand, so the callers answer position
  // 0, 0 and no button pressed instead of uninitialized values.
  if (GdkWindow* root = gdk_get_default_root_window()) gdk_window_get_pointer(root, x, y, mask);
}

// Copies by length, so the std::string ends in a zero byte whatever the storage holds. C functions
// given its c_str() still stop at the first zero inside the text. The temporary lives to the end
// of the calling expression, long enough for the getenv, setenv, syslog and fprintf calls below.
std::string CString(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

}  // namespace

// Maps the LogLevel constants, 1000 to 1008, to syslog priorities by position: 1003 gives index 3,
// LOG_ERR. The order of the table must therefore follow the constants in GetSystemClassDefinition.
int SyslogPriorityOfLevel(int32_t level) {
  static const int kPriorities[] = {LOG_EMERG, LOG_ALERT,  LOG_CRIT, LOG_ERR, LOG_WARNING,
                                    LOG_NOTICE, LOG_INFO, LOG_DEBUG, LOG_INFO};
  // The range test keeps the index within the nine entries. Anything else, such as 3 or 1009, is
  // logged as LOG_INFO and not rejected; 1008, the success level, has no syslog counterpart and
  // also maps to LOG_INFO.
  return level >= 1000 && level <= 1008 ? kPriorities[level - 1000] : LOG_INFO;
}

// Describes the small object that System.Quicktime answers. Its one read-only property asks
// QuickTimeInstalled at each read, so the instance needs no fields.
ObjectDefinition* GetQuicktimeInstallStatusDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  static PropertyDescriptor properties[] = {
      {0, "Installed", BuiltinType(kTypeBoolean), reinterpret_cast<void*>(&QTInstalledGetter), "QTInstalledGetter",
       nullptr, nullptr, 0, 0},
  };
  static const ClassDescription description = {
      {int32_t(sizeof(RuntimeObject)), {}, {}, properties, CountOf(properties), nullptr, 0},
      "_QuicktimeInstallStatus", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// Binds every System member to a C entry point. The tables are static because the description
// points into them. A member implemented elsewhere, such as SerialPort or Network, is added by
// naming its owner's function here, with no wrapper in between.
ObjectDefinition* GetSystemClassDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* real = BuiltinType(kTypeDouble);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  constexpr const TypeReference* picture = &kPictureClass;
  auto get = [](auto function) { return reinterpret_cast<void*>(function); };
  constexpr uint32_t c = kDescriptorConsole;
  // Entries marked c carry kDescriptorConsole; those with 0 are the pointer, QuickTime, key chain
  // and cursor members. Only KeyScript and KeyChain have setters, and both setters drop the value.
  static PropertyDescriptor properties[] = {
      {c, "SerialPortCount", integer, get(&getSerialPortCount), "getSerialPortCount", nullptr, nullptr, 0, 0},
      {0, "MouseX", integer, get(&getMouseX), "getMouseX", nullptr, nullptr, 0, 0},
      {0, "MouseY", integer, get(&getMouseY), "getMouseY", nullptr, nullptr, 0, 0},
      {0, "MouseDown", boolean, get(&getMouseDown), "getMouseDown", nullptr, nullptr, 0, 0},
      {c, "KeyScript", integer, get(&systemGetKeyScript), "systemGetKeyScript", get(&systemSetKeyScript),
       "systemSetKeyScript", 0, 0},
      {c, "PPPStatus", integer, get(&socketPPPStatus), "socketPPPStatus", nullptr, nullptr, 0, 0},
      {0, "Quicktime", &kQuicktimeInstallStatusClass, get(&systemGetQTInstallStatus),
       "systemGetQTInstallStatus", nullptr, nullptr, 0, 0},
      {0, "KeyChain", &kKeyChainClass, get(&systemGetDefaultKeyChain), "systemGetDefaultKeyChain",
       get(&systemSetDefaultKeyChain), "systemSetDefaultKeyChain", 0, 0},
      {0, "KeyChainCount", integer, get(&systemGetKeyChainCount), "systemGetKeyChainCount", nullptr, nullptr, 0, 0},
      {0, "Cursors", &kCursorsClass, get(&GetCursorsClass), "GetCursorsClass", nullptr, nullptr, 0, 0},
      {c, "NetworkInterfaceCount", integer, get(&SystemGetNetworkInterfaceCount), "SystemGetNetworkInterfaceCount",
       nullptr, nullptr, 0, 0},
      {c, "PenPressure", real, get(&SystemGetPenPressure), "SystemGetPenPressure", nullptr, nullptr, 0, 0},
      {c, "PenType", integer, get(&SystemGetPenType), "SystemGetPenType", nullptr, nullptr, 0, 0},
      {c, "Network", &kNetworkClass, get(&SystemGetNetwork), "SystemGetNetwork", nullptr, nullptr, 0, 0},
  };
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord pathParameter[] = {{"path", text, 0, 0, 0, 0}};
  // A 1 in the third field marks a parameter passed by reference: systemGestalt receives result as
  // int32_t* and writes through it.
  static ParameterRecord gestaltParameters[] = {{"code", text, 0, 0, 0, 0}, {"result", integer, 1, 0, 0, 0}};
  static ParameterRecord pixelParameters[] = {{"x", integer, 0, 0, 0, 0}, {"y", integer, 0, 0, 0, 0}};
  static ParameterRecord pppParameter[] = {{"UserInteraction", boolean, 0, 1, 0, 0}};
  static ParameterRecord interfaceParameter[] = {{"Index", integer, 0, 1, -1, 0}};
  static ParameterRecord nameParameter[] = {{"Name", text, 0, 0, 0, 0}};
  static ParameterRecord logParameters[] = {{"level", integer, 0, 0, 0, 0}, {"msg", text, 0, 0, 0, 0}};
  static ParameterRecord messageParameter[] = {{"msg", text, 0, 0, 0, 0}};
  static ParameterRecord availableParameters[] = {{"functionName", text, 0, 0, 0, 0},
                                                  {"libraryName", text, 0, 0, 0, 0}};
  // Eleven records, matching the count written by hand in the _DrawWindow entry. Adding or
  // removing one means changing that count and the signature of SystemDrawWindow too.
  static ParameterRecord drawParameters[] = {
      {"title", text, 0, 0, 0, 0},          {"width", integer, 0, 0, 0, 0},   {"height", integer, 0, 0, 0, 0},
      {"frameType", integer, 0, 0, 0, 0},   {"minBox", boolean, 0, 0, 0, 0},  {"maxBox", boolean, 0, 0, 0, 0},
      {"closeBox", boolean, 0, 0, 0, 0},    {"growBox", boolean, 0, 0, 0, 0}, {"backDrop", picture, 0, 0, 0, 0},
      {"stretchBackDrop", boolean, 0, 0, 0, 0}, {"pictureFillColor", color, 0, 0, 0, 0}};
  static ParameterRecord metricsParameters[] = {{"frameType", integer, 0, 0, 0, 0},
                                                {"captionHeight", integer, 1, 0, 0, 0},
                                                {"borderWidth", integer, 1, 0, 0, 0},
                                                {"borderHeight", integer, 1, 0, 0, 0}};
  static ParameterRecord localizedParameters[] = {{"name", text, 0, 0, 0, 0}, {"defaultValue", text, 0, 0, 0, 0}};
  // SerialPort appears twice, and the parameter type, integer or text, tells the two apart.
  // EnvironmentVariable names two functions: the first reads, the second takes the assigned value
  // after the name.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("SerialPort", &kSerialPortClass, indexParameter, 1, VQ_FUNCTION_REF(getSerialPort)),
      VQ_CONSOLE_METHOD("SerialPort", &kSerialPortClass, pathParameter, 1,
                    VQ_FUNCTION_REF(getSerialPortByPath)),
      VQ_CONSOLE_METHOD("Gestalt", boolean, gestaltParameters, 2, VQ_FUNCTION_REF(systemGestalt)),
      VQ_CONSOLE_METHOD("CommandLine", text, nullptr, 0, VQ_FUNCTION_REF(SystemGetCommandLine)),
      {"Pixel", color, pixelParameters, 2, VQ_FUNCTION_REF(systemPixel), {}, kExtendsNone, 0, 0},
      VQ_CONSOLE_METHOD("PPPConnect", nullptr, pppParameter, 1, VQ_FUNCTION_REF(socketPPPConnect)),
      VQ_CONSOLE_METHOD("PPPDisconnect", nullptr, nullptr, 0, VQ_FUNCTION_REF(socketPPPDisconnect)),
      VQ_CONSOLE_METHOD("GetNetworkInterface", &kNetworkInterfaceClass, interfaceParameter, 1,
                    VQ_FUNCTION_REF(GetNetworkInterfaceObject)),
      VQ_CONSOLE_METHOD("PenButtonPushed", boolean, indexParameter, 1, VQ_FUNCTION_REF(SystemGetPenButton)),
      VQ_CONSOLE_METHOD("EnvironmentVariable", text, nameParameter, 1, VQ_FUNCTION_REF(SystemGetEnvVariable),
                    VQ_FUNCTION_REF(SystemSetEnvVariable)),
      VQ_CONSOLE_METHOD("Log", nullptr, logParameters, 2, VQ_FUNCTION_REF(SystemLogger)),
      VQ_CONSOLE_METHOD("DebugLog", nullptr, messageParameter, 1, VQ_FUNCTION_REF(SystemDebugLogger)),
      VQ_CONSOLE_METHOD("IsFunctionAvailable", boolean, availableParameters, 2, VQ_FUNCTION_REF(IsFunctionAvailable)),
      {"_DrawWindow", picture, drawParameters, 11, VQ_FUNCTION_REF(SystemDrawWindow), {}, kExtendsNone, 0, 0},
      {"_GetWindowMetrics", nullptr, metricsParameters, 4, VQ_FUNCTION_REF(SystemGetWindowMetrics), {}, kExtendsNone,
       0, 0},
      VQ_CONSOLE_METHOD("_GetLocalizedString", text, localizedParameters, 2, VQ_FUNCTION_REF(SystemGetLocalizedString)),
  };
  // Values are given as text. Some must agree with code here: PPPNoConnection with the 0 that
  // socketPPPStatus starts from, PenTypeNone with kPenState.type, and the log levels with the
  // table in SyslogPriorityOfLevel.
  static ConstantDescriptor constants[] = {
      {0, "PPPNoConnection", 1, "0"},        {0, "PPPConnectionClosing", 1, "3"},
      {0, "PPPConnectionOpening", 1, "4"},   {0, "PPPConnected", 1, "5"},
      {0, "PenTypeNone", 1, "0"},            {0, "PenTypeTip", 1, "1"},
      {0, "PenTypeEraser", 1, "2"},          {0, "LogLevelEmergency", 1, "1000"},
      {0, "LogLevelAlert", 1, "1001"},       {0, "LogLevelCritical", 1, "1002"},
      {0, "LogLevelError", 1, "1003"},       {0, "LogLevelWarning", 1, "1004"},
      {0, "LogLevelNotice", 1, "1005"},      {0, "LogLevelInformation", 1, "1006"},
      {0, "LogLevelDebug", 1, "1007"},       {0, "LogLevelSuccess", 1, "1008"},
  };
  static const ClassDescription description = {
      {int32_t(sizeof(RuntimeObject)), {}, {}, properties, CountOf(properties), methods, CountOf(methods)},
      "_SystemClass", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, constants, CountOf(constants),
      nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

extern "C" {

// Asks for an instance at each call and keeps none. The class has no fields beyond the object
// header, and the members implemented here ignore the receiver, so one instance serves as well as
// another.
RuntimeObject* getSystemObject() { return ObjectDefinition::NewInstance(GetSystemClassDefinition()); }

// Each of the three pointer getters asks GDK afresh, so MouseX and MouseY read in turn can belong
// to two different positions if the pointer moves in between.
int32_t getMouseX(RuntimeObject*, int32_t) {
  int x, y;
  GdkModifierType mask;
  RootPointer(&x, &y, &mask);
  return x;
}

int32_t getMouseY(RuntimeObject*, int32_t) {
  int x, y;
  GdkModifierType mask;
  RootPointer(&x, &y, &mask);
  return y;
}

int32_t getMouseDown(RuntimeObject*, int32_t) {
  int x, y;
  GdkModifierType mask;
  RootPointer(&x, &y, &mask);
  // Only the primary button counts. The mask also carries the other buttons and keys such as
  // Shift, so it is tested for this bit and not for being nonzero.
  return (mask & GDK_BUTTON1_MASK) ? 1 : 0;
}

// Stays 0 whatever is assigned, since the setter below ignores its value.
int32_t systemGetKeyScript(RuntimeObject*, int32_t) { return 0; }
void systemSetKeyScript(RuntimeObject*, int32_t, int32_t) {}

int32_t socketPPPStatus(RuntimeObject*, int32_t) {
  // Must be set before the call: the hook leaves the word as it finds it, so this is the value
  // answered.
  int32_t status = 0;  // PPPNoConnection
  PPPStatusHook(&status);
  return status;
}

// A new status object for each read of the property; its answer is worked out only when Installed
// is read.
RuntimeObject* systemGetQTInstallStatus(RuntimeObject*, int32_t) {
  return ObjectDefinition::NewInstance(GetQuicktimeInstallStatusDefinition());
}

RuntimeObject* systemGetDefaultKeyChain(RuntimeObject*, int32_t) { return nullptr; }
// Takes no reference to the assigned key chain, and the getter above goes on answering nil.
void systemSetDefaultKeyChain(RuntimeObject*, int32_t, RuntimeObject*) {}
int32_t systemGetKeyChainCount(RuntimeObject*, int32_t) { return 0; }

double SystemGetPenPressure(RuntimeObject*, int32_t) { return kPenState.pressure; }
int32_t SystemGetPenType(RuntimeObject*, int32_t) { return kPenState.type; }

int32_t SystemGetPenButton(RuntimeObject*, int32_t index) {
  // The conversion to unsigned turns a negative index into a large number, so one comparison
  // rejects both -1 and 32. It must come before the shift, which is undefined for 32 or more on a
  // 32-bit value.
  return uint32_t(index) < 32 && (kPenState.buttons >> index & 1) ? 1 : 0;
}

// Answers False for every code. The result is zeroed all the same, so the caller's variable does
// not keep an earlier value, and a null pointer is allowed.
int32_t systemGestalt(RuntimeObject*, stringStorage*, int32_t* result) {
  if (result) *result = 0;
  return 0;
}

stringStorage* SystemGetCommandLine(RuntimeObject*) {
  // Built at the first call and kept: later changes to the arguments are not seen.
  static string commandLine = [] {
    // Arguments are joined with single spaces and without quotes: a program app started with the
    // two arguments "a b" and "c" gives app a b c.
    std::string joined;
    for (int32_t i = 0; i < gRuntimeGlobals.argumentCount; ++i) {
      // The first word comes from ProgramNameAsStarted, so it can differ from argumentVector[0]
      // and agrees with the name used for the system log.
      const char* argument = i == 0 ? ProgramNameAsStarted() : gRuntimeGlobals.argumentVector[i];
      if (i > 0) joined += ' ';
      // A null argument adds no text, though its separating space is already there; appending a
      // null pointer to a std::string would be undefined.
      joined += argument ? argument : "";
    }
    // The bytes are labelled with the system encoding, as they came from the shell and carry none
    // of their own.
    return joined.empty() ? string() : string(joined.data(), uint32_t(joined.size()), GetSystemEncoding());
  }();
  return commandLine.ExtractStringStorage();
}

int32_t systemPixel(RuntimeObject*, int32_t x, int32_t y) {
  // GDK reads nothing left of or above the screen either, but complains on
  // standard error when asked to.
  if (x < 0 || y < 0) return 0;
  GdkWindow* root = gdk_get_default_root_window();
  // Without a root window there is nothing to copy, and the answer is 0, the same as for a black
  // pixel.
  if (!root) return 0;
  // A one-by-one image, 8 bits for each channel, with alpha. GDK does not clear a new pixbuf, so
  // its bytes mean something only after the copy below succeeds.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1);
  if (!pixbuf) return 0;
  int32_t colour = 0;
  if (gdk_pixbuf_get_from_drawable(pixbuf, root, nullptr, x, y, 0, 0, 1, 1)) {
    // Packs red, green and blue into one integer and leaves the fourth byte, alpha, aside: 255,
    // 128, 0 gives 0xFF8000.
    if (const guchar* p = gdk_pixbuf_get_pixels(pixbuf)) colour = int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | p[2];
  }
  // Reached whether or not the copy worked, so the pixbuf is released on both paths.
  g_object_unref(pixbuf);
  return colour;
}

void socketPPPConnect(RuntimeObject*, int32_t userInteraction) { PPPConnectHook(userInteraction); }
void socketPPPDisconnect(RuntimeObject*) { PPPDisconnectHook(); }

// Answers nil for an empty name, an unset variable and a variable set to nothing; a caller cannot
// tell these apart.
stringStorage* SystemGetEnvVariable(RuntimeObject*, stringStorage* name) {
  if (stringStorage::Length(name) <= 0) return nullptr;
  const char* value = getenv(CString(name).c_str());
  if (!value || !*value) return nullptr;
  return string(value, uint32_t(strlen(value)), kEncodingASCII).ExtractStringStorage();
}

// An empty name is ignored, as setenv would refuse it. An empty value does not remove the
// variable: it stays in the environment with no text, though SystemGetEnvVariable then reads it as
// nil.
void SystemSetEnvVariable(RuntimeObject*, stringStorage* name, stringStorage* value) {
  if (stringStorage::Length(name) <= 0) return;
  // The final 1 replaces an existing value. setenv copies both strings, so the temporaries may go
  // afterwards.
  setenv(CString(name).c_str(), CString(value).c_str(), 1);
}

// Opens and closes the log around each message, so no connection or identity outlives the call.
// Empty messages are not logged.
void SystemLogger(RuntimeObject*, int32_t level, stringStorage* message) {
  if (stringStorage::Length(message) <= 0) return;
  // openlog may keep the pointer and not the text, so the name must stay valid until closelog.
  openlog(ProgramNameAsStarted(), LOG_PID, LOG_USER);
  // The message is an argument and not the format, so percent signs in it, as in 100% done, are
  // logged as written.
  syslog(SyslogPriorityOfLevel(level), "%s", CString(message).c_str());
  closelog();
}

// Writes to standard error and not to the system log, one line for each message; an empty message
// prints no blank line.
void SystemDebugLogger(RuntimeObject*, stringStorage* message) {
  if (stringStorage::Length(message) <= 0) return;
  fprintf(stderr, "%s\n", CString(message).c_str());
  // Pushes the line out at once even if standard error has been given a buffer, so it is not lost
  // when the program stops abruptly.
  fflush(stderr);
}

// Reduces the answer to exactly 1 or 0, the form the Boolean getters here use.
int32_t QTInstalledGetter(RuntimeObject*, int32_t) { return QuickTimeInstalled() ? 1 : 0; }

}  // extern "C"
