// Rows that several control classes' tables share, written once.
#pragma once

#include "runtime/objects/DefinitionDescriptors.h"

// The events of the buttons, in this order: Action, MouseDown and MouseUp
// (each returning Boolean), GotFocus, LostFocus.
#define VQ_BUTTON_EVENTS                                                   \
  {0, "Action", nullptr, nullptr, nullptr, 0},                             \
      {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0}, \
      {0, "MouseUp", "X As Integer, Y As Integer", "Boolean", nullptr, 0},   \
      {0, "GotFocus", nullptr, nullptr, nullptr, 0}, {0, "LostFocus", nullptr, nullptr, nullptr, 0}

// The five text-style properties of a class whose entry points are
// <prefix>TextFontGetter ... <prefix>UnderlineSetter.
#define VQ_TEXT_STYLE_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_TEXT_STYLE_PROPERTIES(prefix, text, integer, boolean)                                             \
  {0, "TextFont", text, VQ_TEXT_STYLE_ACCESSOR(prefix##TextFontGetter),                                     \
   VQ_TEXT_STYLE_ACCESSOR(prefix##TextFontSetter), 0, 0},                                                    \
      {0, "TextSize", integer, VQ_TEXT_STYLE_ACCESSOR(prefix##TextSizeGetter),                               \
       VQ_TEXT_STYLE_ACCESSOR(prefix##TextSizeSetter), 0, 0},                                                \
      {0, "Bold", boolean, VQ_TEXT_STYLE_ACCESSOR(prefix##BoldGetter), VQ_TEXT_STYLE_ACCESSOR(prefix##BoldSetter), 0, \
       0},                                                                                                   \
      {0, "Italic", boolean, VQ_TEXT_STYLE_ACCESSOR(prefix##ItalicGetter),                                   \
       VQ_TEXT_STYLE_ACCESSOR(prefix##ItalicSetter), 0, 0},                                                  \
      {0, "Underline", boolean, VQ_TEXT_STYLE_ACCESSOR(prefix##UnderlineGetter),                             \
       VQ_TEXT_STYLE_ACCESSOR(prefix##UnderlineSetter), 0, 0}
