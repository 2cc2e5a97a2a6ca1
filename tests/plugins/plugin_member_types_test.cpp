// Type codes, method signatures and the declaration texts written from them, as
// plug-ins are handed a class's members.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/declarations/PluginMemberTypes.h"
#include "runtime/objects/GenericAccessors.h"

namespace plugin_member_types_test {

// Turns a member signature into declaration text in two steps, reading it into a PluginSignature
// and then writing that out, with a distinct marker for a failure of either step. The tests around
// it check the same type codes at three levels: whole method texts, single codes with their
// generic accessors, and the comparable forms that let differently spelled types match. They are
// tables of literals and share no state.
std::string Declaration(const char* signature, bool hideObject) {
  PluginSignature parsed;
  if (!ReadPluginSignature(signature, strlen(signature), parsed)) return "(no signature)";
  std::string text;
  if (!PluginMethodDeclarationText(parsed, hideObject, text)) return "(no text)";
  return text;
}

TEST(PluginMemberTypes, MethodDeclarationTexts) {
  // A signature is name%result%parameters. In "A.B.Move%%o<B>&i2u8" the name is what follows the
  // last dot, the empty result makes it a Sub, and the codes o<B>, &i2 and u8 become param0 to
  // param2, with & giving ByRef. An = before the name puts Assigns on the last parameter. An
  // unknown code such as x leaves the type name empty but does not stop the reading.
  const struct {
    const char* signature;
    const char* shown;   // parameter 0 written out
    const char* hidden;  // as method look-up compares it
  } cases[] = {
      {"Gauge.Count%i4%o<Gauge>", "Function Count(param0 As Gauge) As Int32", "Function Count() As Int32"},
      {"Reset%%o<Gauge>", "Sub Reset(param0 As Gauge)", "Sub Reset()"},
      {"A.B.Move%%o<B>&i2u8", "Sub Move(param0 As B, ByRef param1 As Int16, param2 As UInt64)",
       "Sub Move(ByRef param1 As Int16, param2 As UInt64)"},
      {"Gauge.=Size%%o<Gauge>c", "Sub Size(param0 As Gauge, Assigns param1 As Color)",
       "Sub Size(Assigns param1 As Color)"},
      {"*Sum%f8%o<M>a1f8", "Function Sum(param0 As M, ParamArray param1() As Double) As Double",
       "Function Sum(ParamArray param1() As Double) As Double"},
      {"Grid%A2s%o<M>t<Shape>pv", "Function Grid(param0 As M, param1 As Shape, param2 As Ptr, param3 As Variant) As String(,)",
       "Function Grid(param1 As Shape, param2 As Ptr, param3 As Variant) As String(,)"},
      {"Odd%e%o<M>bf4x", "Function Odd(param0 As M, param1 As Boolean, param2 As Single, param3 As ) As Currency",
       "Function Odd(param1 As Boolean, param2 As Single, param3 As ) As Currency"},
      {"=Lonely%%o<M>", "Sub Lonely(Assigns param0 As M)", "(no text)"},
      {"NoMarks", "(no signature)", "(no signature)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Declaration(c.signature, false), c.shown) << c.signature;
    // Hiding parameter 0 does not renumber the others, so the list then starts at param1. Lonely
    // has no text in this form because its Assigns would have no parameter left to stand on.
    EXPECT_EQ(Declaration(c.signature, true), c.hidden) << c.signature;
  }
}

TEST(PluginMemberTypes, CodesNameTypesAndTheirGenericAccessors) {
  // Removes the const that the casts below put on the function addresses, since the table and
  // genericGetter hold plain void pointers.
  auto code = [](const void* function) { return const_cast<void*>(function); };
  const struct {
    const char* code;
    // The number of characters the code takes up, so that a reader knows where the next one
    // begins. "o<FolderItem>s" uses 13: the o, two brackets and ten letters, leaving the s. An
    // unclosed name uses up the whole text, and an unknown character still counts as 1, so reading
    // moves on.
    size_t used;
    const char* name;  // as a property declaration writes it
    void* getter;
  } cases[] = {
      {"i4rest", 2, "Int32", code(reinterpret_cast<const void*>(intGetter))},
      {"i9", 2, "", code(reinterpret_cast<const void*>(intGetter))},  // every i code has intGetter
      {"u1", 2, "UInt8", nullptr},
      {"f8", 2, "Double", code(reinterpret_cast<const void*>(doubleGetter))},
      {"c", 1, "Color", code(reinterpret_cast<const void*>(intGetter))},
      {"e", 1, "Currency", nullptr},
      {"s", 1, "String", code(reinterpret_cast<const void*>(stringGetter))},
      {"o<FolderItem>s", 13, "FolderItem", code(reinterpret_cast<const void*>(objGetter))},
      {"t<Shape>", 8, "Shape", nullptr},
      {"o<Unclosed", 10, "", code(reinterpret_cast<const void*>(objGetter))},
      {"a2i4", 4, "Int32(,)", code(reinterpret_cast<const void*>(arrayGetter))},
      {"A1s", 3, "String()", code(reinterpret_cast<const void*>(arrayGetter))},
      {"?", 1, "", nullptr},
  };
  for (const auto& c : cases) {
    PluginTypeCode type;
    EXPECT_EQ(ReadPluginTypeCode(c.code, strlen(c.code), type), c.used) << c.code;
    EXPECT_EQ(PluginTypeCodeName(type), c.name) << c.code;
    EXPECT_EQ(type.genericGetter, c.getter) << c.code;
  }
  PluginTypeCode grid;
  ReadPluginTypeCode("a2i4", 4, grid);
  // A property carries the array brackets after its own name, whereas the type name alone reads
  // "Int32(,)".
  EXPECT_EQ(PluginPropertyDeclarationText("Cells", grid), "Cells(,) As Int32");
}

TEST(PluginMemberTypes, ComparableFormsUniteTheSpellingsOfOneType) {
  // Names are matched without regard to letter case. A word that is no built-in type is taken for
  // a class and gives o<Gauge>, but "Bad Name" has a blank and gives an empty form. The array flag
  // puts a1 in front, as in a1s for String.
  const struct {
    const char* name;
    bool array;
    const char* comparable;
  } cases[] = {
      {"Integer", false, "i4"}, {"int32", false, "i4"},      {"Short", false, "i2"},   {"BYTE", false, "u1"},
      {"Variant", false, "v"},  {"Gauge", false, "o<Gauge>"}, {"String", true, "a1s"}, {"Bad Name", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ComparableTypeOfName(c.name, c.array), c.comparable) << c.name;
  EXPECT_EQ(ComparableTypeOfCode("i4"), "i4");
  // The codes t and o with the same name share one form, because a declaration writes both as the
  // bare name.
  EXPECT_EQ(ComparableTypeOfCode("t<Gauge>"), "o<Gauge>");
  EXPECT_EQ(ComparableTypeOfCode("a1f8"), "a1f8");
  EXPECT_EQ(ComparableTypeOfCode("a2f8"), "");  // a declaration names one dimension only
  // A code without a type name has no comparable form either.
  EXPECT_EQ(ComparableTypeOfCode("i9"), "");
}

}  // namespace plugin_member_types_test
