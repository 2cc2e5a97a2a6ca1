// Defining, registering and converting a batch of built-in classes from their
// descriptor tables, against doing the same for half of them: the work is linear
// in the number of classes (the same guest instructions per class at 15, 30, 60
// and 120 classes a batch), so the ratio stays near 2. The classes are synthetic,
// of the shape of the control classes (a root with 14 properties and 20 events,
// a subclass adding 18 properties, and leaf classes with 20 properties, 15
// methods, 10 events and a native handler of an inherited event each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int kBatch = 60;
// Each converted class stays in the class list: a fixed count of passes bounds
// memory (200 of each side, as 40 rounds of 5).
constexpr int kPassesPerRound = 5;
constexpr int kRounds = 40;

extern "C" void benchCreatePane(RuntimeObject*) {}

struct Tables {
  std::vector<std::string> names;
  std::vector<PropertyDescriptor> properties;
  std::vector<MethodDescriptor> methods;
  std::vector<EventDescriptor> events;
};

Tables MakeTables(const std::string& prefix, int properties, int methods, int events) {
  static ParameterRecord parameters[] = {{"x", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                                         {"text", BuiltinType(kTypeString), 0, 1, 0, 0}};
  Tables t;
  for (int i = 0; i < properties + methods + events; ++i) t.names.push_back(prefix + std::to_string(i));
  int n = 0;
  for (int i = 0; i < properties; ++i)
    t.properties.push_back({kDescriptorConsole, t.names[size_t(n++)].c_str(), BuiltinType(kTypeInteger),
                            reinterpret_cast<void*>(&intGetter), nullptr, reinterpret_cast<void*>(&intSetter), nullptr,
                            24 + 4 * i, 0});
  for (int i = 0; i < methods; ++i)
    t.methods.push_back({t.names[size_t(n++)].c_str(), BuiltinType(kTypeBoolean), parameters, 2,
                         {reinterpret_cast<void*>(&benchCreatePane), nullptr, 0, {}}, {}, kExtendsNone, 0, 0});
  for (int i = 0; i < events; ++i)
    t.events.push_back({0, t.names[size_t(n++)].c_str(), "X As Integer, Y As Integer", "Boolean", nullptr, 0});
  return t;
}

Tables& RootTables() {
  static Tables t = MakeTables("Root", 14, 10, 20);
  return t;
}
Tables& RectTables() {
  static Tables t = MakeTables("Rect", 18, 10, 0);
  return t;
}
Tables& LeafTables() {
  static Tables t = MakeTables("Leaf", 20, 15, 10);
  return t;
}

ClassDescription Describe(const char* name, ObjectDefinition* (*super)(), Tables& t) {
  ClassDescription c = {};
  c.className = name;
  c.superGetter = super;
  c.objectSize = 24 + 4 * int32_t(t.properties.size());
  c.flags = kDescriptorConsole;
  c.properties = t.properties.data();
  c.propertyCount = int32_t(t.properties.size());
  c.methods = t.methods.data();
  c.methodCount = int32_t(t.methods.size());
  c.events = t.events.data();
  c.eventCount = int32_t(t.events.size());
  return c;
}

ObjectDefinition* GetBenchRootDefinition() {
  static ObjectDefinition d;
  return DefineBuiltinClass(d, Describe("BenchRoot", nullptr, RootTables()));
}
ObjectDefinition* GetBenchRectDefinition() {
  static ObjectDefinition d;
  return DefineBuiltinClass(d, Describe("BenchRect", GetBenchRootDefinition, RectTables()));
}

const std::vector<std::string>& LeafNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kBatch; ++i) all.push_back("BenchLeaf" + std::to_string(i));
    return all;
  }();
  return names;
}

// Defines, registers and converts `count` leaf classes, then drops the definitions.
void DefineRegisterConvert(int count) {
  static const ClassFunctionDescriptor handlers[] = {{"Root3", VQ_FUNCTION_REF(benchCreatePane)}};
  std::vector<ObjectDefinition*> made;
  made.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    auto* d = new ObjectDefinition;
    ClassDescription c = Describe(LeafNames()[size_t(i)].c_str(), GetBenchRectDefinition, LeafTables());
    c.classFunctions = handlers;
    c.classFunctionCount = 1;
    DefineBuiltinClass(*d, c);
    RegisterIntrinsicClass(d);
    benchmark::DoNotOptimize(ConvertDefinitionToClass(d));
    made.push_back(d);
  }
  for (ObjectDefinition* d : made) delete d;
}

// One timed pass of each side. Timed one after the other, the two sides met
// different loads on a shared machine and a heap grown by different amounts,
// and their ratio swung from 1.5 to 2.5 between runs: they take their passes in
// turns instead, over the same growing class list, and the first pass of each
// (which converts the shared supers and meets the code for the first time)
// counts for neither.
template <int count>
double TimedPass() {
  const auto begin = std::chrono::steady_clock::now();
  DefineRegisterConvert(count);
  return vqbench::SecondsSince(begin);
}

vqbench::PassesInTurns gPasses(TimedPass<kBatch>, TimedPass<kBatch / 2>, kPassesPerRound);

void BM_RegisterAndConvertBatch(benchmark::State& state) {
  gPasses.Report(state, vqbench::kSubjectSide);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_RegisterAndConvertHalfBatch(benchmark::State& state) {
  gPasses.Report(state, vqbench::kBaselineSide);
  state.SetItemsProcessed(state.iterations() * kBatch / 2);
}

BENCHMARK(BM_RegisterAndConvertBatch)->Apply(vqbench::InTurns<kPassesPerRound, kRounds, benchmark::kMicrosecond>);
BENCHMARK(BM_RegisterAndConvertHalfBatch)->Apply(vqbench::InTurns<kPassesPerRound, kRounds, benchmark::kMicrosecond>);
VQ_BENCH_RATIO("BM_RegisterAndConvertBatch/iterations:5/repeats:40/manual_time",
               "BM_RegisterAndConvertHalfBatch/iterations:5/repeats:40/manual_time", 2.4);

}  // namespace
