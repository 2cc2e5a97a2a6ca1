// Plug-in declarations: what each part of a method's declaration becomes, and
// the declarations that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plugins/declarations/DeclarationTokenizer.h"
#include "plugins/declarations/PluginDeclaration.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

namespace plugin_declaration_test {

// Classes that type positions may name.
ObjectDefinition* ClassNamed(const char* name) {
  // Looking up first keeps one definition per name: SetUp runs before each test, and the registry
  // keeps what earlier tests registered. A new definition is handed to the registry and is not
  // deleted here.
  if (ObjectDefinition* found = FindIntrinsicClass(string(name))) return found;
  auto* definition = new ObjectDefinition;
  definition->className = string(name);
  RegisterIntrinsicClass(definition);
  return definition;
}

// The tests share one result, parsed, which Parse fills and TearDown releases. The two class
// pointers are what type positions naming those classes must resolve to.
class PluginDeclarationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recordSet = ClassNamed("RecordSet");
    folderItem = ClassNamed("FolderItem");
  }
  // The parameter array and the names in it belong to the caller and are released with free. Loops
  // also call this by hand between declarations, since the next Parse puts new pointers over the
  // old ones. It leaves parsed itself unchanged, so after a manual call parsed must be filled or
  // reset before the fixture's own TearDown runs.
  void TearDown() override {
    for (int32_t i = 0; i < parsed.parameterCount; ++i) free(const_cast<char*>(parsed.parameters[i].name));
    free(parsed.parameters);
  }
  bool Parse(const char* declaration) { return ParsePluginDeclaration(declaration, parsed); }
  // Copies by length into a std::string, so that gtest can compare and print the runtime's own
  // string type.
  static std::string Text(const string& s) { return std::string(s.CString(), s.Length()); }

  ParsedPluginDeclaration parsed;
  ObjectDefinition* recordSet = nullptr;
  ObjectDefinition* folderItem = nullptr;
};

TEST_F(PluginDeclarationTest, ReadsAFunctionWithReferenceArrayAndDefault) {
  ASSERT_TRUE(Parse("Function Foo(ByRef x As Integer, y() As String = \"a\" ) As Double"));
  EXPECT_EQ(Text(parsed.name), "Foo");
  // Up to the default value: the blank and the closing parenthesis stay out.
  EXPECT_EQ(Text(parsed.parameterText), "ByRef x As Integer, y() As String = \"a\"");
  // Types are compared by address. BuiltinType gives the same object for the same code, so equal
  // pointers mean the same type.
  EXPECT_EQ(parsed.returnType, BuiltinType(kTypeDouble));
  EXPECT_EQ(Text(parsed.returnText), "Double");
  ASSERT_EQ(parsed.parameterCount, 2);
  EXPECT_STREQ(parsed.parameters[0].name, "x");
  EXPECT_EQ(parsed.parameters[0].parameterType, BuiltinType(kTypeInteger));
  EXPECT_EQ(parsed.parameters[0].byReference, 1);
  EXPECT_EQ(parsed.parameters[0].hasDefault, 0);
  EXPECT_STREQ(parsed.parameters[1].name, "y");
  EXPECT_EQ(parsed.parameters[1].byReference, 0);
  EXPECT_EQ(parsed.parameters[1].hasDefault, 1);
  // The literal "a" is not carried in defaultValue, which stays 0. hasDefault is what tells a
  // parameter with a default from one without.
  EXPECT_EQ(parsed.parameters[1].defaultValue, 0);
  const TypeReference* array = parsed.parameters[1].parameterType;
  // The kind must be checked with an ASSERT before the casts below, which are valid for an array
  // type alone. For y() As String the array has one dimension and String as its element type.
  ASSERT_EQ(array->kind, kArrayTypeKind);
  EXPECT_EQ(static_cast<const ArrayTypeReference*>(array)->elementType, BuiltinType(kTypeString));
  EXPECT_EQ(static_cast<const ArrayTypeReference*>(array)->dimensions, 1);
  EXPECT_FALSE(parsed.extends);
  EXPECT_FALSE(parsed.assigns);
  EXPECT_FALSE(parsed.super);
}

TEST_F(PluginDeclarationTest, MethodsWithoutParametersOrResult) {
  // The parentheses may be missing, blanks may surround the name, and a comment ends the
  // declaration. In the last text "As Integer" stands behind //, so the return type must stay
  // null.
  for (const char* declaration : {"Sub Clear()", "Clear", "  clear  ' a comment", "Clear() // As Integer"}) {
    ASSERT_TRUE(Parse(declaration)) << declaration;
    // Compare is used instead of Text because one of the texts spells the name "clear". The
    // comparison ignores letter case, while a std::string comparison would fail there.
    EXPECT_EQ(parsed.name.Compare(string("Clear")), 0) << declaration;
    EXPECT_EQ(parsed.parameterCount, 0) << declaration;
    // With no parameters no array is allocated, so this loop needs no TearDown between its rounds.
    EXPECT_EQ(parsed.parameters, nullptr);
    EXPECT_EQ(parsed.returnType, nullptr) << declaration;
    EXPECT_EQ(Text(parsed.parameterText), "");
    EXPECT_FALSE(parsed.extends || parsed.assigns || parsed.super) << declaration;
  }
}

TEST_F(PluginDeclarationTest, ReadsTypesByKeywordNameAndClass) {
  // Each row names one type for the parameter and one for the result, so both positions are
  // checked by the same look-up. Letter case is ignored (uint64, folderitem), and Int32 gives the
  // same type object as Integer. returnText keeps the spelling of the declaration, as "currency"
  // shows, except where a former class name is replaced.
  struct {
    const char* declaration;
    const TypeReference* parameterType;
    const char* returnText;
    const TypeReference* returnType;
  } cases[] = {
      {"F(a As Boolean) As Color", BuiltinType(kTypeBoolean), "Color", BuiltinType(kTypeColor)},
      {"F(a As Single) As Object", BuiltinType(kTypeSingle), "Object", GetObjectDefinition()},
      {"F(a As uint64) As Int32", BuiltinType(kTypeUInt64), "Int32", BuiltinType(kTypeInteger)},
      {"F(a As CString) As WindowPtr", BuiltinType(kTypeCString), "WindowPtr", BuiltinType(kTypeWindowPtr)},
      {"F(a As OSType) As currency", BuiltinType(kTypeOSType), "currency", BuiltinType(kTypeCurrency)},
      {"F(a As folderitem) As FolderItem", folderItem, "FolderItem", folderItem},
      // The former record-set name reads as the current one, in both places.
      {"F(c As DatabaseCursor) As DatabaseCursor", recordSet, "RecordSet", recordSet},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Parse(c.declaration)) << c.declaration;
    ASSERT_EQ(parsed.parameterCount, 1);
    EXPECT_EQ(parsed.parameters[0].parameterType, c.parameterType) << c.declaration;
    EXPECT_EQ(parsed.returnType, c.returnType) << c.declaration;
    EXPECT_EQ(Text(parsed.returnText), c.returnText);
    // Frees this row's names and array before the next Parse replaces the pointers to them.
    TearDown();
  }
  // An array result is marked by parentheses after the type, not after the method's name. The
  // first pair here is the empty parameter list, and returnText keeps the second pair.
  ASSERT_TRUE(Parse("Items() As String()"));
  ASSERT_EQ(parsed.returnType->kind, kArrayTypeKind);
  EXPECT_EQ(static_cast<const ArrayTypeReference*>(parsed.returnType)->elementType, BuiltinType(kTypeString));
  EXPECT_EQ(Text(parsed.returnText), "String()");
}

TEST_F(PluginDeclarationTest, ExtendsAssignsAndSuperMarkers) {
  // Position decides whether a marker counts: Extends on the first parameter, Assigns on the last.
  // In the second and third rows the marker stands elsewhere, so the declaration still parses but
  // the flag stays false. Const and ByVal are accepted and set none of the three flags.
  struct {
    const char* declaration;
    bool extends, assigns, super;
  } cases[] = {
      {"Sub Put(Extends f As FolderItem, n As Integer, Assigns v As String)", true, true, false},
      {"Sub Put(n As Integer, Extends f As FolderItem)", false, false, false},
      {"Sub Put(Assigns v As String, n As Integer)", false, false, false},
      {"Sub Put(Const n As Integer, ByVal m As Integer)", false, false, false},
      {"Super.Reset() As Boolean", false, false, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Parse(c.declaration)) << c.declaration;
    EXPECT_EQ(parsed.extends, c.extends) << c.declaration;
    EXPECT_EQ(parsed.assigns, c.assigns) << c.declaration;
    EXPECT_EQ(parsed.super, c.super) << c.declaration;
    TearDown();
  }
  // The last round has already released its result. A fresh value keeps the fixture's TearDown
  // from going over the same pointers again.
  parsed = ParsedPluginDeclaration();
}

TEST_F(PluginDeclarationTest, DefaultsMayBeNegativeOrAnyLiteral) {
  // The defaults are a signed number, a number one above the largest 32-bit signed value
  // (2147483647), a colour literal and a Boolean word. The minus sign before 1 must be taken
  // together with the number as one default.
  ASSERT_TRUE(Parse("F(a As Integer = -1, b As Double = 2147483648, c As Color = &cFF0000, d As Boolean = True)"));
  ASSERT_EQ(parsed.parameterCount, 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(parsed.parameters[i].hasDefault, 1) << i;
}

TEST_F(PluginDeclarationTest, RefusesMalformedDeclarations) {
  // These strings are named locals because the table below keeps bare pointers from c_str(), which
  // must stay valid through the loop. With 3000 characters each, they test the length limit on a
  // method name, a number and a parameter name.
  const std::string longName(3000, 'n');
  const std::string longDefault = "F(a As Integer = " + std::string(3000, '9') + ")";
  const std::string longParameter = "F(" + longName + " As Integer)";
  const char* refused[] = {
      "Next()",                          // a keyword as the name
      "Function Select() As Integer",    //
      "Super Reset()",                   // Super without the dot
      "(x As Integer)",                  // no name
      "",                                //
      "F(As Integer)",                   // a parameter without a name
      "F(ByRef ByVal x As Integer)",     // two modifiers
      "F(x( As Integer)",                // an unclosed array mark
      "F(x)",                            // no As
      "F(x As NoSuchClass)",             // an unknown parameter type
      "F() As NoSuchClass",              // an unknown return type
      "F() As 12",                       //
      "F(x As Integer; y As Integer)",   // a separator other than a comma
      "F(x As Integer",                  // no closing parenthesis
      "F(x As Integer =)",               // a default without its value
      longName.c_str(),                  // an identifier longer than the token text
      longParameter.c_str(),             //
      longDefault.c_str(),               // a number that long
  };
  for (const char* declaration : refused) {
    // The message is cut to 60 characters so that a failing 3000-character row does not flood the
    // output.
    EXPECT_FALSE(Parse(declaration)) << std::string(declaration).substr(0, 60);
    // A refusal must leave no parameters behind, even when some were read before the error, as in
    // "F(x As Integer; y As Integer)". Nothing is then left to free between rounds.
    EXPECT_EQ(parsed.parameterCount, 0);
    EXPECT_EQ(parsed.parameters, nullptr);
  }
  EXPECT_FALSE(ParsePluginDeclaration(nullptr, parsed));
}

// The head both the declarations and the prototypes of method look-ups begin
// with: the name and the Super mark, and the token that follows left unread.
TEST(DeclarationHead, KeywordSuperAndName) {
  // next is the token expected after the head: the character itself for punctuation such as '(',
  // or kTokenEnd when the text stops at the name. Rows that do not parse leave name and next
  // unused.
  const struct {
    const char* text;
    bool parses;
    const char* name;
    bool super;
    int32_t next;
  } cases[] = {
      {"Count() As Integer", true, "Count", false, '('},
      {"function Super.Count", true, "Count", true, kTokenEnd},
      {"Sub super . Reset(x As Integer)", true, "Reset", true, '('},
      {"Super.Sub", false, "", false, 0},    // a keyword after the dot
      {"Super Reset()", false, "", false, 0},
      {"Sub Function F()", false, "", false, 0},
      {"Function", false, "", false, 0},
  };
  // One tokenizer serves all rows, so ReadDeclarationHead has to start it afresh on each text,
  // also after a row that failed midway.
  DeclarationTokenizer tokenizer;
  for (const auto& c : cases) {
    bool super = false;
    ASSERT_EQ(ReadDeclarationHead(tokenizer, c.text, super), c.parses) << c.text;
    if (!c.parses) continue;
    EXPECT_EQ(super, c.super) << c.text;
    // After a successful head the current token is still the name. Its text must be read before
    // the call to Next below, which moves on to the following token.
    EXPECT_EQ(std::string(tokenizer.Text(), tokenizer.TextLength()), c.name) << c.text;
    EXPECT_EQ(tokenizer.Next(), c.next) << c.text;
  }
}

}  // namespace plugin_declaration_test
