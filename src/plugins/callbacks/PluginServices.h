// The services plug-ins call while they load and run: periodic background
// tasks, data sources for databases of other engines, control defaults, and the
// program's argument vector.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

typedef void (*PluginTaskCallback)(void* data);
typedef RuntimeObject* (*PluginDataSourceOpen)(const void* data, int32_t length);

// The Database object of the newest data source registered for that engine
// (its name compared ignoring case); nil when none is registered.
RuntimeObject* OpenPluginDataSource(const char* engine, const void* data, int32_t length);

extern "C" {
int32_t PluginRegisterBackgroundTask(PluginTaskCallback callback, int32_t period, void* data) noexcept;
void PluginUnregisterBackgroundTask(int32_t id) noexcept;
void RegisterDataSource(const char* engine, PluginDataSourceOpen open) noexcept;
void RegisterDataSourceInterface(void* record) noexcept;
void DesignAddDataSource(void* record) noexcept;
stringStorage* PluginInterpretConstantValue(stringStorage* value) noexcept;
stringStorage* PluginDefaultControlFont() noexcept;
stringStorage* PluginDefaultControlCaption() noexcept;
int32_t PluginDefaultControlFontSize() noexcept;
char** VORNGetCommandLineForUnix() noexcept;
}
