// Theme colours from a test gtkrc, and the theme name from GConf on a session
// bus of the test's own, from gconftool-2's output (a stand-in program on the
// path) and from the GTK setting; the frame borders without the theme library.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/XUser.h"
#include "windows/GtkDefaults.h"
#include "windows/screens/FrameTheme.h"
#include "windows/screens/ThemeColours.h"
#include "windows/screens/ThemeName.h"
#include "windows/UIColours.h"

namespace {

// A scratch folder with a gtkrc and, when asked, a gconftool-2 stand-in on the
// path; HOME points into it so GConf keeps its data there. The tests of the
// binary share one process: each test takes the colours afresh (an earlier
// test's window captured the UI colours once for the process), and what a test
// changes for the process (the environment, GTK's default files and the
// colours taken from them) is put back when it ends.
class ThemeFixture : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "DBUS_SESSION_BUS_ADDRESS", "PATH"}) {
      const char* value = getenv(name);
      mSavedEnvironment.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ForgetStyleColours();
    char pattern[] = "/tmp/vq-theme-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    setenv("HOME", mFolder.c_str(), 1);
    // No session bus unless a test starts one: GConf then finds nothing.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + mFolder + "/no-bus").c_str(), 1);
  }
  void TearDown() override {
    if (mBusPid > 0) xuser::Run("kill " + std::to_string(mBusPid));
    xuser::Run("rm -rf '" + mFolder + "'");
    if (!mSavedRcFiles.empty()) {
      std::vector<gchar*> files;
      for (std::string& f : mSavedRcFiles) files.push_back(const_cast<gchar*>(f.c_str()));
      files.push_back(nullptr);
      gtk_rc_set_default_files(files.data());
      gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
    }
    ForgetStyleColours();
    for (const auto& [name, value] : mSavedEnvironment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void Write(const std::string& name, const std::string& text) {
    FILE* f = fopen((mFolder + "/" + name).c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs(text.c_str(), f);
    fclose(f);
  }
  // GTK reads the gtkrc as its default file.
  void StartGtk(const std::string& rc) {
    Write("gtkrc", rc);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    if (mSavedRcFiles.empty())
      for (gchar** f = gtk_rc_get_default_files(); f && *f; ++f) mSavedRcFiles.push_back(*f);
    std::string path = mFolder + "/gtkrc";
    gchar* files[] = {const_cast<gchar*>(path.c_str()), nullptr};
    gtk_rc_set_default_files(files);
    gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
  }
  void InstallListingProgram(const std::string& listing) {
    Write("gconftool-2", "#!/bin/sh\ncat <<'END'\n" + listing + "END\n");
    xuser::Run("chmod +x '" + mFolder + "/gconftool-2'");
    setenv("PATH", (mFolder + ":" + getenv("PATH")).c_str(), 1);
  }
  // A session bus of the test's own, which starts the GConf service on demand.
  void StartSessionBus() {
    xuser::CommandResult r = xuser::Run("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    ASSERT_EQ(0, r.status);
    size_t newline = r.output.find('\n');
    ASSERT_NE(std::string::npos, newline);
    setenv("DBUS_SESSION_BUS_ADDRESS", r.output.substr(0, newline).c_str(), 1);
    mBusPid = atoi(r.output.c_str() + newline + 1);
  }
  std::string mFolder;
  int mBusPid = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnvironment;
  std::vector<std::string> mSavedRcFiles;
};

TEST_F(ThemeFixture, ColourKindsTakeTheInterfaceColoursOrTheTable) {
  StartGtk(
      "style \"known\" {\n"
      "  bg[SELECTED] = \"#102030\"\n  bg[NORMAL] = \"#405060\"\n  text[NORMAL] = \"#708090\"\n"
      "  base[NORMAL] = \"#A0B0C0\"\n  bg[ACTIVE] = \"#D0E0F0\"\n  fg[INSENSITIVE] = \"#010203\"\n"
      "}\nclass \"GtkWidget\" style \"known\"\n");
  InitGtkDefaults();
  // The style derives dark[NORMAL] from bg[NORMAL].
  GtkStyle* style = gtk_rc_get_style_by_paths(gtk_settings_get_default(), "GtkWidget", "GtkWidget", GTK_TYPE_WIDGET);
  ASSERT_NE(nullptr, style);
  const GdkColor dark = style->dark[GTK_STATE_NORMAL];
  const struct {
    int32_t kind;
    int32_t colour;
    uint16_t red;
  } cases[] = {
      {0, (dark.red / 257) << 16 | (dark.green / 257) << 8 | dark.blue / 257, dark.red}, {1, 0x405060, 0x4040}, {2, 0x708090, 0x7070}, {3, 0xFFFFFF, 0xFFFF},
      {4, 0xAAAAAA, 0xAAAA}, {5, 0xA0B0C0, 0xA0A0}, {6, 0xD0E0F0, 0xD0D0}, {7, 0x000000, 0},
      {8, 0x000000, 0},      {9, 0x000000, 0},      {-1, 0x000000, 0},
  };
  for (const auto& c : cases) {
    UIColour rgb = {1, 1, 1};
    int32_t colour = -1;
    GetThemeColor(c.kind, &rgb, &colour);
    EXPECT_EQ(c.colour, colour) << c.kind;
    EXPECT_EQ(c.red, rgb.red) << c.kind;
    GetThemeColor(c.kind, nullptr, &colour);
    EXPECT_EQ(c.colour, colour) << c.kind;
  }
}

TEST_F(ThemeFixture, GConfKeyComesFirst) {
  StartSessionBus();
  InstallListingProgram(" theme = FromListing\n");
  StartGtk("gtk-theme-name = \"FromSetting\"\n");
  xuser::CommandResult set =
      xuser::Run("/usr/bin/gconftool-2 --type string --set /apps/metacity/general/theme FromGConf 2>&1");
  ASSERT_EQ(0, set.status) << set.output;
  EXPECT_EQ("FromGConf", CurrentThemeName());
}

TEST_F(ThemeFixture, ListingComesBeforeTheGtkSetting) {
  InstallListingProgram(" button_layout = menu:close\n  theme   =   FromListing  \n");
  StartGtk("gtk-theme-name = \"FromSetting\"\n");
  EXPECT_EQ("FromListing", CurrentThemeName());
}

TEST_F(ThemeFixture, GtkSettingWhenNothingElseNamesATheme) {
  InstallListingProgram(" themes = NotThisOne\n");
  StartGtk("gtk-theme-name = \"FromSetting\"\n");
  EXPECT_EQ("FromSetting", CurrentThemeName());
}

TEST_F(ThemeFixture, WithoutTheFrameLibraryBordersAndMetricsStayZero) {
  StartGtk("");
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  EXPECT_FALSE(GetMetacityFrameBorders(0, &left, &right, &top, &bottom));
  EXPECT_EQ(0, left + right + top + bottom);
  EXPECT_FALSE(FrameThemeAvailable());
  for (int32_t frameType : {0, 3, 7}) {
    int32_t t = 0, l = 0, b = 0;
    SystemGetWindowMetrics(nullptr, frameType, &t, &l, &b);
    EXPECT_EQ(0, t + l + b) << frameType;
  }
  EXPECT_EQ(nullptr, DrawMetacityWindowFrame("Title", 100, 80, 0, true, true, true, true, nullptr, false));
  string title("Title");
  EXPECT_EQ(nullptr, SystemDrawWindow(nullptr, title.Storage(), 100, 80, 0, 1, 1, 1, 1, nullptr, 0, 0));
}

}  // namespace
