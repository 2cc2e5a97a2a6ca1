// The records of the 262 built-in global functions, in table order. Each
// function's code is what the table of named entry points binds to its entry
// name: the function itself once its subsystem is part of the program, its
// placeholder until then. Class types are the registered built-in classes, or
// stand-ins carrying the class name while a class's subsystem is absent.
#include <initializer_list>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/globals/IntrinsicFunctions.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/RuntimeDebug.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

constexpr uint32_t kDesktop = 0;
constexpr uint32_t kConsole = kDescriptorConsole;
constexpr uint32_t kConsoleOnly = kDescriptorConsole | kDescriptorConsoleOnly;
constexpr uint32_t kOldName = kDescriptorOldName;

constexpr const TypeReference* T(BuiltinTypeIndex index) { return BuiltinType(index); }

ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }
ParameterRecord ByRef(const char* name, const TypeReference* type) { return {name, type, 1, 0, 0, 0}; }
ParameterRecord Optional(const char* name, const TypeReference* type, intptr_t value = 0) {
  return {name, type, 0, 1, value, 0};
}
ParameterRecord ParamArray(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 1}; }

void* CodeOf(const char* entryName) {
  RelocEntry* entry = FindRelocEntry(string(entryName));
  return entry ? entry->code : nullptr;
}

class TableBuilder {
 public:
  explicit TableBuilder(FunctionRecord* records) : mRecords(records) {}

  FunctionRecord* Add(const char* name, const TypeReference* result, std::initializer_list<ParameterRecord> parameters,
                      const char* entryName, uint32_t flags = kConsole) {
    ParameterRecord* array = nullptr;
    if (parameters.size() > 0) {
      array = new ParameterRecord[parameters.size()];
      int32_t i = 0;
      for (const ParameterRecord& p : parameters) array[i++] = p;
    }
    FunctionRecord record = {};
    record.name = name;
    record.returnType = result;
    record.parameters = array;
    record.parameterCount = int32_t(parameters.size());
    record.function = {CodeOf(entryName), entryName, 0, {0, 0, 0, 0}};
    record.extendsMode = kExtendsNone;
    record.flags = flags;
    return Append(record);
  }

  // A record whose entry name has no code of its own: compiled code reaches the
  // function through its static entry, or nothing provides it.
  FunctionRecord* AddWithoutCode(const char* name, std::initializer_list<ParameterRecord> parameters,
                                 const char* entryName, uint32_t flags) {
    FunctionRecord* record = Add(name, nullptr, parameters, entryName, flags);
    record->function.toc = nullptr;
    return record;
  }

  // The method-call form of a function, on its first argument.
  void AddExtendsForm(const FunctionRecord* plain) {
    FunctionRecord record = *plain;
    record.extendsMode = kExtendsFirst;
    Append(record);
  }

  int32_t Count() const { return mCount; }

 private:
  FunctionRecord* Append(const FunctionRecord& record) {
    if (mCount >= kIntrinsicFunctionCount) {
      ReportFailedAssertion("IntrinsicFunctionTable", __LINE__, "count < kIntrinsicFunctionCount");
      static FunctionRecord overflow;
      return &(overflow = record);
    }
    mRecords[mCount] = record;
    return &mRecords[mCount++];
  }

  FunctionRecord* mRecords;
  int32_t mCount = 0;
};

struct NameAndEntry {
  const char* name;
  const char* entryName;
};

struct TypedEntry {
  const TypeReference* type;
  const char* entryName;
};

// The classes that appear as types.
struct ClassTypes {
  const TypeReference* appleEvent = ClassTypeNamed("AppleEvent");
  const TypeReference* appleEventTarget = ClassTypeNamed("AppleEventTarget");
  const TypeReference* application = ClassTypeNamed("Application");
  const TypeReference* consoleApplication = ClassTypeNamed("ConsoleApplication");
  const TypeReference* database = ClassTypeNamed("Database");
  const TypeReference* date = ClassTypeNamed("Date");
  const TypeReference* encodings = ClassTypeNamed("_Encodings");
  const TypeReference* endOfLine = ClassTypeNamed("EndOfLine");
  const TypeReference* folderItem = ClassTypeNamed("FolderItem");
  const TypeReference* graphics = ClassTypeNamed("Graphics");
  const TypeReference* keyboard = ClassTypeNamed("_Keyboard");
  const TypeReference* memoryBlock = ClassTypeNamed("MemoryBlock");
  const TypeReference* mouseCursor = ClassTypeNamed("MouseCursor");
  const TypeReference* movie = ClassTypeNamed("Movie");
  const TypeReference* object = GetObjectDefinition();
  const TypeReference* objectSpecifier = ClassTypeNamed("AppleEventObjectSpecifier");
  const TypeReference* picture = ClassTypeNamed("Picture");
  const TypeReference* printerSetup = ClassTypeNamed("PrinterSetup");
  const TypeReference* registryItem = ClassTypeNamed("RegistryItem");
  const TypeReference* runtime = GetRuntimeDefinition();
  const TypeReference* runtimeException = ClassTypeNamed("RuntimeException");
  const TypeReference* screen = ClassTypeNamed("Screen");
  const TypeReference* specialFolder = ClassTypeNamed("SpecialFolder");
  const TypeReference* standardInputStream = ClassTypeNamed("StandardInputStream");
  const TypeReference* standardOutputStream = ClassTypeNamed("StandardOutputStream");
  const TypeReference* system = ClassTypeNamed("_SystemClass");
  const TypeReference* textConverter = ClassTypeNamed("TextConverter");
  const TypeReference* textEncoding = ClassTypeNamed("TextEncoding");
  const TypeReference* variant = ClassTypeNamed("Variant");
  const TypeReference* window = ClassTypeNamed("Window");
};

void AddDesktopAndDebugFunctions(TableBuilder& b, const ClassTypes& c) {
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  constexpr const TypeReference* f8 = T(kTypeDouble);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  constexpr const TypeReference* color = T(kTypeColor);
  const TypeReference* specifier = c.objectSpecifier;

  b.Add("OpenURLMovie", c.movie, {P("url", s)}, "openURLMovie", kDesktop);
  b.Add("Speak", nullptr, {P("phrase", c.variant), Optional("interrupt", boolean)}, "RuntimeSpeak", kDesktop);
  b.Add("Window", c.window, {P("index", i4)}, "getWindow", kDesktop);
  b.Add("WatchCursor", c.mouseCursor, {}, "getWatchCursor", kDesktop);
  b.Add("IBeamCursor", c.mouseCursor, {}, "getIBeamCursor", kDesktop);
  b.Add("ArrowCursor", c.mouseCursor, {}, "getArrowCursor", kDesktop);
  b.Add("App", c.application, {}, "getAppObject");
  b.Add("Screen", c.screen, {P("index", i4)}, "getScreen", kDesktop);
  b.Add("_GetImplicitWindow", c.window, {P("Str", s)}, "RuntimeGetImplicitWindow", kDesktop);
  b.Add("OpenPrinter", c.graphics, {Optional("printerSetup", c.printerSetup)}, "RuntimeOpenPrinter", kDesktop);
  b.Add("OpenPrinterDialog", c.graphics, {Optional("printerSetup", c.printerSetup), Optional("window", c.window)},
        "RuntimeOpenPrinterDialog", kDesktop);
  b.Add("ScreenCount", i4, {}, "getScreenCount", kDesktop);

  b.Add("GetNamedObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Name", s)},
        "getNamedObjectDescriptor", kDesktop);
  b.Add("GetUniqueIDObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Name", s)},
        "getUniqueIDObjectDescriptor", kDesktop);
  b.Add("GetIndexedObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Index", i4)},
        "getIndexedObjectDescriptor", kDesktop);
  b.Add("GetPropertyObjectDescriptor", specifier, {P("ObjectSpecifier", specifier), P("Name", s)}, "getPropertyObjectDescriptor",
        kDesktop);
  b.Add("GetOrdinalObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("OrdinalKey", s)},
        "getOrdinalObjectDescriptor", kDesktop);
  b.Add("GetStringComparisonObjectDescriptor", specifier,
        {P("comparisonKey", s), P("comparisonForm", s), P("field", s), P("value", s)},
        "getStringComparisonObjectDescriptor", kDesktop);
  b.Add("GetTestObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Comparison", specifier)},
        "getTestObjectDescriptor", kDesktop);
  b.Add("GetRangeObjectDescriptor", specifier,
        {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("RangeStart", specifier), P("RangeEnd", specifier)},
        "getRangeObjectDescriptor", kDesktop);

  b.Add("SelectColor", boolean, {ByRef("value", color), P("prompt", s)}, "selectColor", kDesktop);
  b.Add("ExportPicture", boolean, {P("picture", c.picture)}, "exportPicture", kDesktop);
  b.Add("Font", s, {P("index", i4)}, "getFontName", kDesktop);
  b.Add("FontCount", i4, {}, "getFontCount", kDesktop);
  b.Add("NewPicture", c.picture, {P("width", i4), P("height", i4), P("depth", i4)}, "newPicture", kDesktop);
  b.Add("NewAppleEvent", c.appleEvent, {P("eventClass", s), P("eventID", s), P("target", s)}, "newAppleEventObject");
  b.Add("GetAppleEventTarget", c.appleEventTarget, {P("name", s)}, "getAppleEventTarget");
  b.Add("NewAppleEventTarget", c.appleEventTarget, {P("name", s)}, "newAppleEventTarget");
  b.Add("_RemoteDebuggerStartup", nullptr, {}, "RemoteDebuggerStartup");
  b.Add("MsgBox", nullptr, {P("message", s)}, "RuntimeMsgBox", kDesktop);
  b.Add("MsgBox", i4, {P("message", s), Optional("buttons", i4), Optional("title", s)}, "VB_RuntimeMsgBox", kDesktop);
  b.Add("Quit", nullptr, {Optional("status", i4)}, "VQ_ApplicationQuit");
  b.Add("Break", nullptr, {}, "RuntimeDebuggerBreak");
  b.Add("Rnd", f8, {}, "rnd");
  b.Add("Ticks", i4, {}, "RuntimeTicks");
  b.Add("Microseconds", f8, {}, "RuntimeMicroseconds");
  b.Add("Beep", nullptr, {}, "RuntimeBeep", kDesktop);
}

void AddFolderAndColourFunctions(TableBuilder& b, const ClassTypes& c) {
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  constexpr const TypeReference* color = T(kTypeColor);

  const NameAndEntry oldFolders[] = {{"AppleMenuFolder", "getAppleMenuFolder"},
                                     {"ControlPanelsFolder", "getControlPanelsFolder"},
                                     {"ExtensionsFolder", "getExtensionsFolder"}};
  for (const NameAndEntry& f : oldFolders) b.Add(f.name, c.folderItem, {}, f.entryName, kConsole | kOldName);
  b.Add("DesktopFolder", c.folderItem, {}, "getDesktopFolder");
  b.Add("PreferencesFolder", c.folderItem, {}, "getPreferencesFolder");
  b.Add("Runtime", c.runtime, {}, "RuntimeDebugInstance");
  const NameAndEntry folders[] = {{"StartupItemsFolder", "getStartupItemsFolder"},
                                  {"ShutdownItemsFolder", "getShutdownItemsFolder"},
                                  {"ApplicationSupportFolder", "getApplicationSupportFolder"},
                                  {"FontsFolder", "getFontsFolder"},
                                  {"TrashFolder", "getTrashFolder"},
                                  {"SystemFolder", "getSystemFolder"},
                                  {"TemporaryFolder", "getTemporaryItemsFolder"},
                                  {"DocumentsFolder", "GetDocumentsFolder"}};
  for (const NameAndEntry& f : folders) b.Add(f.name, c.folderItem, {}, f.entryName);

  b.Add("ShowURL", nullptr, {P("url", s)}, "GlobalShowURL", kDesktop);
  b.Add("UserCancelled", boolean, {}, "getUserCancelled");

  const NameAndEntry colours[] = {
      {"FrameColor", "getFrameColor"},         {"FillColor", "getFillColor"},
      {"TextColor", "getTextColor"},           {"LightTingeColor", "getLightTingeColor"},
      {"DarkTingeColor", "getDarkTingeColor"}, {"LightBevelColor", "getLightBevelColor"},
      {"DarkBevelColor", "getDarkBevelColor"}, {"DisabledTextColor", "GetDisabledTextColor"}};
  for (const NameAndEntry& f : colours) b.Add(f.name, color, {}, f.entryName, kDesktop);

  b.Add("WindowCount", i4, {}, "getWindowCount", kDesktop);
  b.Add("VolumeCount", i4, {}, "getVolumeCount");
  b.Add("IsCMMClick", boolean, {}, "IsCMMClick", kOldName);
  b.Add("IsContextualClick", boolean, {}, "IsCMMClick", kDesktop);
  b.Add("HighlightColor", color, {}, "getHilightColor", kDesktop);
  b.Add("Keyboard", c.keyboard, {}, "getKeyboardObject");
  b.Add("System", c.system, {}, "getSystemObject");
  b.Add("ClearFocus", nullptr, {}, "clearFocus", kDesktop);
  b.Add("EnableMenuItems", nullptr, {}, "enableMenuItems", kDesktop);
  b.Add("DebugDumpObjects", nullptr, {P("Str", s)}, "debugDumpObjects");
  b.Add("GetTemporaryFolderItem", c.folderItem, {}, "getTemporaryFolderItem");
  b.Add("Encodings", c.encodings, {}, "GetEncodingsObject");

  b.Add("_ScriptExecute", nullptr, {P("script", s)}, "RuntimeScriptExecute");
  b.Add("_AddStringScriptParam", nullptr, {P("value", s)}, "RuntimeAddStringScriptParam");
  b.Add("_AddIntegerScriptParam", nullptr, {P("value", i4)}, "RuntimeAddIntegerScriptParam");
  b.Add("_CompleteParamScriptExecute", nullptr, {P("script", s)}, "RuntimeCompleteParamScriptExecute");

  b.Add("ReplaceLineEndings", s, {P("source", s), P("lineEnding", s)}, "RuntimeReplaceLineEndings");
  b.Add("EndOfLine", c.endOfLine, {}, "RuntimeGetEndOfLineObject");
  b.Add("SpecialFolder", c.specialFolder, {}, "systemGetSpecialFoldersClass");
  b.Add("GetFolderItem", c.folderItem, {P("path", s), Optional("pathMode", i4)}, "RuntimeGetFolderItem");
  b.Add("GetTrueFolderItem", c.folderItem, {P("path", s), Optional("pathMode", i4)}, "RuntimeGetTrueFolderItem");
  b.Add("GetOpenFolderItem", c.folderItem, {P("filter", s)}, "RuntimeGetOpenFolderItem", kDesktop);
  b.Add("GetSaveFolderItem", c.folderItem, {P("filter", s), P("defaultName", s)}, "RuntimeGetSaveFolderItem", kDesktop);
  b.Add("SelectFolder", c.folderItem, {}, "RuntimeSelectFolder", kDesktop);
  b.Add("RGB", color, {P("red", i4), P("green", i4), P("blue", i4)}, "RuntimeRGB");
  constexpr const TypeReference* f8 = T(kTypeDouble);
  b.Add("HSV", color, {P("hue", f8), P("saturation", f8), P("value", f8)}, "RuntimeHSV");
  b.Add("CMY", color, {P("cyan", f8), P("magenta", f8), P("yellow", f8)}, "RuntimeCMY");
}

// The string and number functions; the records that the method-call forms
// repeat are kept in `plain`, in the order of those forms.
struct PlainForms {
  const FunctionRecord* mid2;
  const FunctionRecord* mid3;
  const FunctionRecord* midB2;
  const FunctionRecord* midB3;
  const FunctionRecord* trim;
  const FunctionRecord* ltrim;
  const FunctionRecord* rtrim;
  const FunctionRecord* cdbl;
  const FunctionRecord* clong;
  const FunctionRecord* replace[4];
  const FunctionRecord* cases[3];
  const FunctionRecord* encodings[3];
  const FunctionRecord* fields[4];
  const FunctionRecord* basics[9];  // LeftB, Left, RightB, Right, LenB, Len, AscB, Asc, Val
  const FunctionRecord* split;
  const FunctionRecord* splitB;
  const FunctionRecord* join;
};

void AddStringAndNumberFunctions(TableBuilder& b, const ClassTypes& c, PlainForms& plain) {
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  constexpr const TypeReference* f8 = T(kTypeDouble);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  constexpr const TypeReference* u8 = T(kTypeUInt64);

  const FunctionRecord** basic = plain.basics;
  *basic++ = b.Add("LeftB", s, {P("source", s), P("count", i4)}, "StringLeft");
  *basic++ = b.Add("Left", s, {P("source", s), P("count", i4)}, "StringDBCSLeft");
  *basic++ = b.Add("RightB", s, {P("source", s), P("count", i4)}, "StringRight");
  *basic++ = b.Add("Right", s, {P("source", s), P("count", i4)}, "StringDBCSRight");
  *basic++ = b.Add("LenB", i4, {P("source", s)}, "StringLen");
  *basic++ = b.Add("Len", i4, {P("source", s)}, "StringDBCSLen");
  *basic++ = b.Add("AscB", i4, {P("source", s)}, "StringAsc");
  *basic++ = b.Add("Asc", i4, {P("source", s)}, "StringDBCSAsc");
  b.Add("ChrB", s, {P("value", i4)}, "StringChr");
  b.Add("Chr", s, {P("value", i4)}, "StringDBCSChr");
  *basic++ = b.Add("Val", f8, {P("source", s)}, "StringVal");

  struct DoubleFunction {
    const char* name;
    const char* entryName;
    const char* first;
    const char* second;  // nil: one parameter
  };
  const DoubleFunction math[] = {
      {"ACos", "RuntimeACos", "value", nullptr},   {"ASin", "RuntimeASin", "value", nullptr},
      {"ATan", "RuntimeATan", "value", nullptr},   {"ATan2", "RuntimeATan2", "y", "x"},
      {"Cos", "RuntimeCos", "value", nullptr},     {"Exp", "RuntimeExp", "value", nullptr},
      {"Log", "RuntimeLog", "value", nullptr},     {"Sin", "RuntimeSin", "value", nullptr},
      {"Pow", "RuntimePow", "base", "exponent"},   {"Sqrt", "RuntimeSqrt", "value", nullptr},
      {"Tan", "RuntimeTan", "value", nullptr},     {"Ceil", "RuntimeCeil", "value", nullptr},
      {"Floor", "RuntimeFloor", "value", nullptr}, {"Round", "RuntimeRound", "value", nullptr},
      {"Abs", "RuntimeAbs", "value", nullptr}};
  for (const DoubleFunction& f : math) {
    if (f.second)
      b.Add(f.name, f8, {P(f.first, f8), P(f.second, f8)}, f.entryName);
    else
      b.Add(f.name, f8, {P(f.first, f8)}, f.entryName);
  }
  b.Add("Sign", i4, {P("value", f8)}, "RuntimeSign");
  b.Add("Max", f8, {P("value1", f8), P("value2", f8), ParamArray("moreValues", f8)}, "RuntimeMax");
  b.Add("Min", f8, {P("value1", f8), P("value2", f8), ParamArray("moreValues", f8)}, "RuntimeMin");

  // Hex, Oct and Bin, by parameter type.
  const TypeReference* radixTypes[] = {T(kTypeInt8),   T(kTypeInt16),  i4, T(kTypeInt64),  T(kTypeUInt8),
                                       T(kTypeUInt16), T(kTypeUInt32), u8, T(kTypeSingle), f8,
                                       c.variant};
  const char* const radixEntries[3][11] = {
      {"RuntimeHexInt8", "RuntimeHexInt16", "RuntimeHex", "RuntimeHexInt64", "RuntimeHexUInt8", "RuntimeHexUInt16",
       "RuntimeHexUInt32", "RuntimeHexUInt64", "RuntimeHexSingle", "RuntimeHexDouble", "RuntimeHexVariant"},
      {"RuntimeOctInt8", "RuntimeOctInt16", "RuntimeOct", "RuntimeOctInt64", "RuntimeOctUInt8", "RuntimeOctUInt16",
       "RuntimeOctUInt32", "RuntimeOctUInt64", "RuntimeOctSingle", "RuntimeOctDouble", "RuntimeOctVariant"},
      {"RuntimeBinInt8", "RuntimeBinInt16", "RuntimeBin", "RuntimeBinInt64", "RuntimeBinUInt8", "RuntimeBinUInt16",
       "RuntimeBinUInt32", "RuntimeBinUInt64", "RuntimeBinSingle", "RuntimeBinDouble", "RuntimeBinVariant"}};
  const char* const radixNames[3] = {"Hex", "Oct", "Bin"};
  for (int radix = 0; radix < 3; ++radix)
    for (int t = 0; t < 11; ++t) b.Add(radixNames[radix], s, {P("value", radixTypes[t])}, radixEntries[radix][t]);

  const NameAndEntry replacing[] = {{"Replace", "StringReplace"},
                                    {"ReplaceAll", "StringReplaceAll"},
                                    {"ReplaceB", "StringReplaceB"},
                                    {"ReplaceAllB", "StringReplaceAllB"}};
  for (int i = 0; i < 4; ++i)
    plain.replace[i] =
        b.Add(replacing[i].name, s, {P("source", s), P("oldString", s), P("newString", s)}, replacing[i].entryName);
  plain.cases[0] = b.Add("Uppercase", s, {P("source", s)}, "StringUCase");
  plain.cases[1] = b.Add("Lowercase", s, {P("source", s)}, "StringLCase");
  plain.cases[2] = b.Add("Titlecase", s, {P("source", s)}, "StringTitleCase");
  plain.encodings[0] = b.Add("Encoding", c.textEncoding, {P("Str", s)}, "StringGetEncoding");
  plain.encodings[1] = b.Add("DefineEncoding", s, {P("text", s), P("encoding", c.textEncoding)}, "StringSetEncoding");
  plain.encodings[2] =
      b.Add("ConvertEncoding", s, {P("text", s), P("newEncoding", c.textEncoding)}, "StringConvertEncoding");
  plain.fields[0] = b.Add("CountFields", i4, {P("source", s), P("delimiter", s)}, "StringCountFields");
  plain.fields[1] = b.Add("CountFieldsB", i4, {P("source", s), P("delimiter", s)}, "StringCountFieldsB");
  plain.fields[2] = b.Add("NthField", s, {P("source", s), P("delimiter", s), P("fieldNumber", i4)}, "StringNthField");
  plain.fields[3] = b.Add("NthFieldB", s, {P("source", s), P("delimiter", s), P("fieldNumber", i4)}, "StringNthFieldB");
  // The delimiters' default, one space, is stored once the table is complete.
  plain.split = b.Add("Split", &kStringArrayType, {P("source", s), Optional("delimiter", s)}, "StringSplit");
  plain.splitB = b.Add("SplitB", &kStringArrayType, {P("source", s), Optional("delimiter", s)}, "StringSplitB");
  plain.join = b.Add("Join", s, {P("fields", &kStringArrayType), Optional("delimiter", s)}, "StringJoin");
  b.Add("StrComp", i4, {P("a", s), P("b", s), P("compareMode", i4)}, "StringStrCompare");
  b.Add("Format", s, {P("value", f8), P("format", s)}, "StringFormat");

  b.Add("NewMemoryBlock", c.memoryBlock, {P("bytes", i4)}, "newMemoryBlock");
  b.Add("Volume", c.folderItem, {P("index", i4)}, "getVolume");
  const NameAndEntry bitwise[] = {
      {"BitwiseAnd", "BitwiseAnd"}, {"BitwiseOr", "BitwiseOr"}, {"BitwiseXor", "BitwiseXor"}};
  for (const NameAndEntry& f : bitwise) b.Add(f.name, u8, {P("value", u8), P("value2", u8)}, f.entryName);
  b.Add("CStr", s, {P("value", c.variant)}, "runCStr");
  plain.cdbl = b.Add("CDbl", f8, {P("str", s)}, "runCDbl");
  plain.clong = b.Add("CLong", T(kTypeInt64), {P("str", s)}, "runCLong");
  plain.trim = b.Add("Trim", s, {P("source", s)}, "runTrim");
  plain.ltrim = b.Add("LTrim", s, {P("source", s)}, "runLTrim");
  plain.rtrim = b.Add("RTrim", s, {P("source", s)}, "runRTrim");
  b.Add("VarType", i4, {P("value", c.variant)}, "VarType");
  b.Add("IsNumeric", boolean, {P("value", c.variant)}, "RuntimeIsNumeric");
  b.Add("_NumericType", i4, {P("text", s)}, "RuntimeTypeOfNumeric");
  b.Add("IsNull", boolean, {P("value", c.variant)}, "IsNull");
  b.Add("ParseDate", boolean, {P("text", s), ByRef("value", c.date)}, "parseDate");

  b.Add("GetTextEncoding", c.textEncoding, {P("base", i4), Optional("variant", i4), Optional("format", i4)},
        "getTextEncoding");
  b.Add("GetInternetTextEncoding", c.textEncoding, {P("Str", s)}, "getInternetTextEncoding");
  b.Add("GetFontTextEncoding", c.textEncoding, {P("Str", s)}, "getFontTextEncoding");
  b.Add("GetTextConverter", c.textConverter, {P("inputEncoding", c.textEncoding), P("outputEncoding", c.textEncoding)},
        "getTextConverter");
  b.Add("GuessJapaneseEncoding", c.textEncoding, {P("Str", s)}, "guessJapaneseEncoding");
  b.Add("NewVORNDatabaseOldFormat", c.database, {P("file", c.folderItem)}, "newVORNDatabase");
  b.Add("OpenVORNDatabaseOldFormat", c.database, {P("file", c.folderItem)}, "openVORNDatabase");
  b.Add("GetApplicationRegistryItem", c.registryItem, {}, "RuntimeGetDefaultApplicationRegistryItem");

  b.Add("Print", nullptr, {P("message", s)}, "RuntimeConsolePrint", kConsoleOnly);
  b.Add("Input", s, {}, "RuntimeConsoleInput", kConsoleOnly);
  b.Add("stdin", c.standardInputStream, {}, "RuntimeGetStdIn", kConsoleOnly);
  b.Add("stdout", c.standardOutputStream, {}, "RuntimeGetStdOut", kConsoleOnly);
  b.Add("stderr", c.standardOutputStream, {}, "RuntimeGetStdErr", kConsoleOnly);

  b.Add("_ScriptFunction", s, {P("script", s)}, "RuntimeScriptFunction");
  b.Add("_StartParamScript", nullptr, {}, "RuntimeStartParamScript");
  b.Add("_CompleteParamScriptFunction", s, {P("script", s)}, "RuntimeCompleteParamScriptFunction");

  const TypedEntry strForms[] = {{f8, "StringStrDouble"},
                                 {T(kTypeSingle), "StringStrSingle"},
                                 {T(kTypeInt8), "StringStrInt8"},
                                 {T(kTypeUInt8), "StringStrUInt8"},
                                 {T(kTypeInt16), "StringStrInt16"},
                                 {T(kTypeUInt16), "StringStrUInt16"},
                                 {i4, "StringStrInt32"},
                                 {T(kTypeUInt32), "StringStrUInt32"},
                                 {T(kTypeInt64), "StringStrInt64"},
                                 {u8, "StringStrUInt64"},
                                 {c.variant, "StringStrVariant"},
                                 {T(kTypeCurrency), "StringStrCurrency"}};
  for (const TypedEntry& f : strForms) b.Add("Str", s, {P("value", f.type)}, f.entryName);

  b.Add("InStr", i4, {Optional("start", i4), P("source", s), P("find", s)}, "StringInStr");
  b.Add("InStrB", i4, {Optional("start", i4), P("source", s), P("find", s)}, "StringInStrB");
  plain.mid2 = b.Add("Mid", s, {P("source", s), P("start", i4)}, "StringDBCSMid2");
  plain.mid3 = b.Add("Mid", s, {P("source", s), P("start", i4), P("length", i4)}, "StringDBCSMid3");
  plain.midB2 = b.Add("MidB", s, {P("source", s), P("start", i4)}, "StringMid2");
  plain.midB3 = b.Add("MidB", s, {P("source", s), P("start", i4), P("length", i4)}, "StringMid3");
}

void AddCompilerFunctions(TableBuilder& b, const ClassTypes& c) {
  constexpr const TypeReference* s = T(kTypeString);
  b.Add("_SetProperties", nullptr, {P("Target", c.object), P("Values", s)}, "RuntimeMassPropertySetter");
  b.Add("_UnhandledException", T(kTypeBoolean), {P("error", c.runtimeException)}, "RuntimeUnhandledException");
  b.Add("_InstallInstanceEventHandler", nullptr, {P("target", c.object), P("eventName", s), P("handler", T(kTypePtr))},
        "RuntimeInstallInstanceEventHandler");
  b.Add("_RuntimeRun", nullptr, {}, "RuntimeRun");
  b.AddWithoutCode("_RuntimeRegisterAppObject", {P("app", c.application)}, "RuntimeRegisterAppObject", kDesktop);
  b.AddWithoutCode("_RuntimeRegisterConsoleAppObject", {P("app", c.consoleApplication), P("service", T(kTypeBoolean))},
                   "RuntimeRegisterConsoleAppObject", kConsoleOnly);
  b.AddWithoutCode("_InitPluginEntrypoints", {}, "_InitPluginEntrypoints", kConsole);
}

void AddExtendsForms(TableBuilder& b, const PlainForms& plain) {
  const FunctionRecord* const before[] = {plain.mid2,  plain.mid3,  plain.midB2, plain.midB3, plain.trim,
                                          plain.ltrim, plain.rtrim, plain.cdbl,  plain.clong};
  for (const FunctionRecord* r : before) b.AddExtendsForm(r);
  for (const FunctionRecord* r : plain.replace) b.AddExtendsForm(r);
  for (const FunctionRecord* r : plain.cases) b.AddExtendsForm(r);
  for (const FunctionRecord* r : plain.encodings) b.AddExtendsForm(r);
  for (const FunctionRecord* r : plain.fields) b.AddExtendsForm(r);
  for (const FunctionRecord* r : plain.basics) b.AddExtendsForm(r);
  b.AddExtendsForm(plain.split);
  b.AddExtendsForm(plain.splitB);
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  b.Add("InStr", i4, {P("source", s), Optional("start", i4), P("find", s)}, "StringExtendsInStr")->extendsMode =
      kExtendsFirst;
  b.Add("InStrB", i4, {P("source", s), Optional("start", i4), P("find", s)}, "StringExtendsInStrB")->extendsMode =
      kExtendsFirst;
}

// The default delimiter of Split, SplitB and Join: their second parameter.
void SetDelimiterDefaults(const PlainForms& plain) {
  stringStorage* space = string(" ").ExtractStringStorage();
  for (const FunctionRecord* r : {plain.split, plain.splitB, plain.join}) {
    stringStorage::AddReference(space);
    r->parameters[1].defaultValue = reinterpret_cast<intptr_t>(space);
  }
  stringStorage::RemoveReference(space);
}

}  // namespace

FunctionRecord* BuildIntrinsicFunctionTable() {
  static FunctionRecord records[kIntrinsicFunctionCount];
  static bool built = false;
  if (built) return records;
  built = true;
  ClassTypes classes;
  PlainForms plain = {};
  TableBuilder b(records);
  AddDesktopAndDebugFunctions(b, classes);
  AddFolderAndColourFunctions(b, classes);
  AddStringAndNumberFunctions(b, classes, plain);
  AddCompilerFunctions(b, classes);
  AddExtendsForms(b, plain);
  if (b.Count() != kIntrinsicFunctionCount)
    ReportFailedAssertion("IntrinsicFunctionTable", __LINE__, "count == kIntrinsicFunctionCount");
  SetDelimiterDefaults(plain);
  return records;
}
