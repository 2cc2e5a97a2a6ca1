// The text-style accessors that every text-bearing control shares: the five
// stored fields (font name, size, bold, italic, underline) are read from the
// object, and a change of any of them stores it, then sends the whole stored
// style to the pane when the pane exists. Nothing compares or redraws here.
//
// A control class gives a traits type with
//   static ControlTextStyleBlock* Block(RuntimeObject* object);
//   static void ApplyToPane(RuntimeObject* object, const TextStyle& style);  // only called with a pane
//   static bool HasPane(RuntimeObject* object);
// and defines its ten entry points with VQ_TEXT_STYLE_ENTRY_POINTS(prefix, Traits)
// (or only the five setters with VQ_TEXT_STYLE_SETTERS, where the class reads
// the fields with the generic getters).
#pragma once

#include <cstdint>

#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/ControlObject.h"

class SubPane;

// A pane class's operation that takes a whole text style. The class whose pane
// lives in another library (or is not built yet) installs it there; while it is
// nil a pane of that class is given no style.
using PaneTextStyleOperation = void (*)(SubPane* pane, const TextStyle& style);

// Traits of a class whose style block is a member of its object record and whose
// pane takes the style through an installed operation.
template <class Object, ControlTextStyleBlock Object::*kBlock, PaneTextStyleOperation* kOperation>
struct InstalledPaneTextStyle {
  static ControlTextStyleBlock* Block(RuntimeObject* o) { return &(reinterpret_cast<Object*>(o)->*kBlock); }
  static bool HasPane(RuntimeObject* o) { return AsControl(o)->pane != nullptr; }
  static void ApplyToPane(RuntimeObject* o, const TextStyle& style) {
    if (*kOperation) (*kOperation)(AsControl(o)->pane, style);
  }
};

template <class Traits>
struct TextStyleFamily {
  __attribute__((noinline)) static stringStorage* FontGetter(RuntimeObject* o) {
    if (!o) return nullptr;
    stringStorage* font = Traits::Block(o)->fontName;
    stringStorage::AddReference(font);
    return font;
  }
  __attribute__((noinline)) static int32_t SizeGetter(RuntimeObject* o) { return o ? Traits::Block(o)->size : 0; }
  __attribute__((noinline)) static int32_t FlagGetter(RuntimeObject* o, uint8_t ControlTextStyleBlock::*flag) {
    return o ? Traits::Block(o)->*flag : 0;
  }

  __attribute__((noinline)) static void FontSetter(RuntimeObject* o, stringStorage* font) {
    if (!o) return;
    ControlTextStyleBlock* block = Traits::Block(o);
    stringStorage::AddReference(font);
    stringStorage::RemoveReference(block->fontName);
    block->fontName = font;
    Send(o);
  }
  // The low 16 bits; read back sign-extended.
  __attribute__((noinline)) static void SizeSetter(RuntimeObject* o, int32_t size) {
    if (!o) return;
    Traits::Block(o)->size = int16_t(uint16_t(uint32_t(size) & 0xFFFF));
    Send(o);
  }
  // A Boolean: 1 for any non-zero value.
  __attribute__((noinline)) static void FlagSetter(RuntimeObject* o, uint8_t ControlTextStyleBlock::*flag, int32_t on) {
    if (!o) return;
    Traits::Block(o)->*flag = on ? 1 : 0;
    Send(o);
  }

 private:
  static void Send(RuntimeObject* o) {
    if (Traits::HasPane(o)) Traits::ApplyToPane(o, GetControlTextStyle(Traits::Block(o)));
  }
};

// The five extern "C" setters <prefix>TextFontSetter ... <prefix>UnderlineSetter.
#define VQ_TEXT_STYLE_SETTERS(prefix, Traits)                                                                          \
  void prefix##TextFontSetter(RuntimeObject* o, int32_t, stringStorage* v) { TextStyleFamily<Traits>::FontSetter(o, v); } \
  void prefix##TextSizeSetter(RuntimeObject* o, int32_t, int32_t v) { TextStyleFamily<Traits>::SizeSetter(o, v); }     \
  void prefix##BoldSetter(RuntimeObject* o, int32_t, int32_t v) {                                                      \
    TextStyleFamily<Traits>::FlagSetter(o, &ControlTextStyleBlock::bold, v);                                          \
  }                                                                                                                    \
  void prefix##ItalicSetter(RuntimeObject* o, int32_t, int32_t v) {                                                    \
    TextStyleFamily<Traits>::FlagSetter(o, &ControlTextStyleBlock::italic, v);                                        \
  }                                                                                                                    \
  void prefix##UnderlineSetter(RuntimeObject* o, int32_t, int32_t v) {                                                 \
    TextStyleFamily<Traits>::FlagSetter(o, &ControlTextStyleBlock::underline, v);                                     \
  }

// The five extern "C" getters <prefix>TextFontGetter ... <prefix>UnderlineGetter.
#define VQ_TEXT_STYLE_GETTERS(prefix, Traits)                                                                          \
  stringStorage* prefix##TextFontGetter(RuntimeObject* o, int32_t) { return TextStyleFamily<Traits>::FontGetter(o); } \
  int32_t prefix##TextSizeGetter(RuntimeObject* o, int32_t) { return TextStyleFamily<Traits>::SizeGetter(o); }        \
  int32_t prefix##BoldGetter(RuntimeObject* o, int32_t) {                                                              \
    return TextStyleFamily<Traits>::FlagGetter(o, &ControlTextStyleBlock::bold);                                      \
  }                                                                                                                    \
  int32_t prefix##ItalicGetter(RuntimeObject* o, int32_t) {                                                            \
    return TextStyleFamily<Traits>::FlagGetter(o, &ControlTextStyleBlock::italic);                                    \
  }                                                                                                                    \
  int32_t prefix##UnderlineGetter(RuntimeObject* o, int32_t) {                                                         \
    return TextStyleFamily<Traits>::FlagGetter(o, &ControlTextStyleBlock::underline);                                 \
  }

// All ten entry points of the family.
#define VQ_TEXT_STYLE_ENTRY_POINTS(prefix, Traits) \
  VQ_TEXT_STYLE_GETTERS(prefix, Traits)            \
  VQ_TEXT_STYLE_SETTERS(prefix, Traits)

// The extern "C" declarations of the family, for a class's header.
#define VQ_DECLARE_TEXT_STYLE_SETTERS(prefix)                                \
  void prefix##TextFontSetter(RuntimeObject* o, int32_t, stringStorage* v); \
  void prefix##TextSizeSetter(RuntimeObject* o, int32_t, int32_t v);         \
  void prefix##BoldSetter(RuntimeObject* o, int32_t, int32_t v);             \
  void prefix##ItalicSetter(RuntimeObject* o, int32_t, int32_t v);           \
  void prefix##UnderlineSetter(RuntimeObject* o, int32_t, int32_t v);
#define VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(prefix)                \
  stringStorage* prefix##TextFontGetter(RuntimeObject* o, int32_t); \
  int32_t prefix##TextSizeGetter(RuntimeObject* o, int32_t);        \
  int32_t prefix##BoldGetter(RuntimeObject* o, int32_t);            \
  int32_t prefix##ItalicGetter(RuntimeObject* o, int32_t);          \
  int32_t prefix##UnderlineGetter(RuntimeObject* o, int32_t);       \
  VQ_DECLARE_TEXT_STYLE_SETTERS(prefix)
