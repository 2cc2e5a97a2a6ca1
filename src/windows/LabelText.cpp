// Mnemonic captions and underlined labels.
#include "windows/LabelText.h"

#include <cstring>
#include <string>

string ToMnemonicText(const string& text) {
  string utf8 = text.GetUTF8String();
  const char* s = utf8.CString();
  int32_t n = utf8.Length();
  std::string out;
  out.reserve(size_t(n) + 4);
  for (int32_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '&') {
      bool doubled = i + 1 < n && s[i + 1] == '&';
      out.push_back(doubled ? '&' : '_');
      i += doubled;
    } else if (c == '_') {
      out.append("__");
    } else {
      out.push_back(c);
    }
  }
  return string(out.data(), uint32_t(out.size()), kEncodingUTF8);
}

void UnderlineLabel(GtkWidget* widget) {
  if (!widget || !GTK_IS_LABEL(widget)) return;
  const gchar* text = gtk_label_get_text(GTK_LABEL(widget));
  std::string pattern(text ? strlen(text) : 0, '_');
  gtk_label_set_pattern(GTK_LABEL(widget), pattern.c_str());
}

void SetLabelTextWithMnemonic(GtkLabel* label, const string& text, const TextStyle* style) {
  if (!label) return;
  gtk_label_set_text_with_mnemonic(label, ToMnemonicText(text).CString());
  if (style && style->underline) UnderlineLabel(GTK_WIDGET(label));
}

void SetWidgetFontFromStyle(GtkWidget* widget, const TextStyle& style) {
  if (!widget) return;
  PangoFontDescription* desc = style.MakePangoFontDescription();
  // A widget styled from its window that already shows the font keeps its
  // style, which it shares with its like; a font set on it would give it a
  // style of its own, made and attached for it alone. A widget in a window
  // takes its style now rather than when it is first sized: once either way.
  if (gtk_widget_has_screen(widget)) gtk_widget_ensure_style(widget);
  bool shown = GTK_WIDGET_RC_STYLE(widget) && widget->style && widget->style->font_desc &&
               pango_font_description_equal(widget->style->font_desc, desc);
  if (!shown) gtk_widget_modify_font(widget, desc);
  pango_font_description_free(desc);
  if (style.underline) UnderlineLabel(widget);
}
