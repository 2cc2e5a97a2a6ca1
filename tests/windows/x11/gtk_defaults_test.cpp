// The start-up defaults taken from GTK: the interface font from "gtk-font-name"
// and the interface colours, both read from a test gtkrc; labels and clipboards.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/UIFont.h"
#include "windows/Clipboards.h"
#include "windows/GtkDefaults.h"
#include "windows/LabelText.h"
#include "windows/UIColours.h"

namespace {

// The tests of the binary share one process: what a test here changes for it
// (GTK's default files, the interface font and the colours taken from the
// style) is put back when it ends, so that the buttons and labels of later
// tests see the font GTK gives them.
class GtkRcTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    for (gchar** f = gtk_rc_get_default_files(); f && *f; ++f) mSavedFiles.push_back(*f);
    mSavedFamily = gDefaultUIFontFamily;
    mSavedSize = gDefaultUIFontSize;
    char pattern[] = "/tmp/vq-gtkrc-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    mPath = pattern;
    // The same list GTK2_RC_FILES names at start-up.
    gchar* files[] = {const_cast<gchar*>(mPath.c_str()), nullptr};
    gtk_rc_set_default_files(files);
  }
  void TearDown() override {
    WriteRc("");
    std::vector<gchar*> files;
    for (std::string& f : mSavedFiles) files.push_back(const_cast<gchar*>(f.c_str()));
    files.push_back(nullptr);
    gtk_rc_set_default_files(files.data());
    gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
    remove(mPath.c_str());
    ForgetStyleColours();
    gDefaultUIFontFamily = mSavedFamily;
    gDefaultUIFontSize = mSavedSize;
  }
  // Replaces the gtkrc and has GTK read it again.
  void WriteRc(const std::string& text) {
    FILE* f = fopen(mPath.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs(text.c_str(), f);
    fclose(f);
    gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
  }
  std::string mPath;
  std::vector<std::string> mSavedFiles;
  string mSavedFamily;
  int32_t mSavedSize = 0;
};

TEST_F(GtkRcTest, FontSettingGivesTheInterfaceFamilyAndSize) {
  const struct {
    const char* setting;
    const char* family;
    int32_t size;
  } cases[] = {
      {"Sans 12", "Sans", 12},
      {"DejaVu Sans 10", "DejaVu Sans", 10},  // a family of two words stays whole
      {"DejaVu Serif Bold Italic 9", "DejaVu Serif", 9},
      {"Serif 0", "Serif", 10},
      {"14", "Sans", 14},
  };
  for (const auto& c : cases) {
    WriteRc(std::string("gtk-font-name = \"") + c.setting + "\"\n");
    InitGtkDefaults();
    EXPECT_STREQ(c.family, gDefaultUIFontFamily.CString()) << c.setting;
    EXPECT_EQ(c.size, gDefaultUIFontSize) << c.setting;
  }
}

TEST_F(GtkRcTest, InterfaceColoursComeFromTheWidgetStyleOnce) {
  EXPECT_EQ(0, GetSystemColor(7).red + GetSystemColor(7).green + GetSystemColor(7).blue);
  WriteRc(
      "style \"known\" {\n"
      "  bg[SELECTED] = \"#102030\"\n  bg[NORMAL] = \"#405060\"\n  text[NORMAL] = \"#708090\"\n"
      "  base[NORMAL] = \"#A0B0C0\"\n  bg[ACTIVE] = \"#D0E0F0\"\n  fg[INSENSITIVE] = \"#010203\"\n"
      "}\nclass \"GtkWidget\" style \"known\"\n");
  ForgetStyleColours();
  InitGtkDefaults();
  GtkStyle* style = gtk_rc_get_style_by_paths(gtk_settings_get_default(), "GtkWidget", "GtkWidget", GTK_TYPE_WIDGET);
  ASSERT_NE(nullptr, style);
  const struct {
    int32_t index;
    uint16_t red, green, blue;
  } cases[] = {
      {0, 0x1010, 0x2020, 0x3030},
      {1, style->dark[GTK_STATE_NORMAL].red, style->dark[GTK_STATE_NORMAL].green, style->dark[GTK_STATE_NORMAL].blue},
      {2, 0x4040, 0x5050, 0x6060},
      {3, 0x7070, 0x8080, 0x9090},
      {4, 0xA0A0, 0xB0B0, 0xC0C0},
      {5, 0xD0D0, 0xE0E0, 0xF0F0},
      {6, 0x0101, 0x0202, 0x0303},
      {7, 0, 0, 0},
      {-1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    UIColour colour = GetSystemColor(c.index);
    EXPECT_EQ(c.red, colour.red) << c.index;
    EXPECT_EQ(c.green, colour.green) << c.index;
    EXPECT_EQ(c.blue, colour.blue) << c.index;
  }
  // Taken once: a later style changes nothing.
  GtkStyle* other = gtk_style_new();
  other->bg[GTK_STATE_SELECTED].red = 0x1234;
  CaptureStyleColours(other);
  g_object_unref(other);
  EXPECT_EQ(0x1010, GetSystemColor(0).red);
}

// The underline over a label's text, from the attributes of its layout: the
// byte range it covers, or false without one.
bool UnderlineRange(GtkWidget* label, guint* start, guint* end) {
  PangoAttrList* attrs = pango_layout_get_attributes(gtk_label_get_layout(GTK_LABEL(label)));
  if (!attrs) return false;
  PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
  PangoAttribute* underline = pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE);
  if (underline) *start = underline->start_index, *end = underline->end_index;
  pango_attr_iterator_destroy(it);
  return underline != nullptr;
}

TEST(LabelText, UnderlinesAndMnemonicsReachTheLabel) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* label = gtk_label_new("caf\xC3\xA9");
  g_object_ref_sink(label);
  guint start = 99, end = 0;
  UnderlineLabel(label);
  ASSERT_TRUE(UnderlineRange(label, &start, &end));
  EXPECT_EQ(0u, start);
  EXPECT_GE(end, 5u);  // every byte of the text
  GtkWidget* button = gtk_button_new();
  g_object_ref_sink(button);
  UnderlineLabel(button);  // not a label: left alone
  UnderlineLabel(nullptr);

  TextStyle plain;
  plain.fontName = string("System");
  GtkWidget* second = gtk_label_new("");
  g_object_ref_sink(second);
  SetLabelTextWithMnemonic(GTK_LABEL(second), string("&Save && Quit"), &plain);
  EXPECT_STREQ("Save & Quit", gtk_label_get_text(GTK_LABEL(second)));
  EXPECT_EQ(guint('s'), gtk_label_get_mnemonic_keyval(GTK_LABEL(second)));
  // Only the mnemonic is underlined.
  EXPECT_TRUE(!UnderlineRange(second, &start, &end) || end <= 1);
  TextStyle underlined = plain;
  underlined.underline = 1;
  underlined.size = 16;
  SetWidgetFontFromStyle(second, underlined);
  ASSERT_TRUE(UnderlineRange(second, &start, &end));
  EXPECT_GE(end, 11u);
  PangoFontDescription* font = gtk_widget_get_modifier_style(second)->font_desc;
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(14 * PANGO_SCALE, pango_font_description_get_size(font));
  g_object_unref(second);
  g_object_unref(label);
  g_object_unref(button);
}

TEST(Clipboards, NamedClipboardsExistOnceCreated) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  EXPECT_EQ(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), GetClipboard());
  EXPECT_EQ(nullptr, GetNamedClipboard("vq-test-never-made", false));
  GtkClipboard* made = GetNamedClipboard("vq-test-made", true);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(made, GetNamedClipboard("vq-test-made", false));
  EXPECT_EQ(made, gtk_clipboard_get(gdk_atom_intern("_vq-test-made", TRUE)));
}

}  // namespace
