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
// path. The tests of the binary share one process: each test takes the
// colours afresh (an earlier test's window captured the UI colours once for
// the process), and what a test changes for the process (the environment,
// GTK's default files and the colours taken from them) is put back when it
// ends. The D-Bus library takes the session bus's address once for the
// process, so the tests share one session bus of their own, started before
// the first of them, whose GConf service keeps its data in a folder of the
// suite's; each test starts with the theme's key unset.
class ThemeFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vq-theme-bus-XXXXXX";
    if (!mkdtemp(pattern)) return;
    sBusFolder = pattern;
    xuser::CommandResult r =
        xuser::Run("HOME='" + sBusFolder + "' dbus-daemon --session --fork --print-address=1 --print-pid=1");
    size_t newline = r.output.find('\n');
    if (r.status != 0 || newline == std::string::npos) return;
    sBusAddress = r.output.substr(0, newline);
    sBusPid = atoi(r.output.c_str() + newline + 1);
  }
  static void TearDownTestSuite() {
    if (sBusPid > 0) xuser::Run("kill " + std::to_string(sBusPid));
    if (!sBusFolder.empty()) xuser::Run("rm -rf '" + sBusFolder + "'");
    sBusPid = 0;
    sBusAddress.clear();
    sBusFolder.clear();
  }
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
    ASSERT_FALSE(sBusAddress.empty()) << "no session bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", sBusAddress.c_str(), 1);
    SetThemeKey("");
  }
  void TearDown() override {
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
  // The theme's key in GConf, through the session bus; empty unsets it.
  void SetThemeKey(const std::string& theme) {
    xuser::CommandResult r = xuser::Run(
        theme.empty() ? "/usr/bin/gconftool-2 --unset /apps/metacity/general/theme 2>&1"
                      : "/usr/bin/gconftool-2 --type string --set /apps/metacity/general/theme '" + theme + "' 2>&1");
    ASSERT_EQ(0, r.status) << r.output;
  }
  static inline std::string sBusFolder, sBusAddress;
  static inline int sBusPid = 0;
  std::string mFolder;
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
  InstallListingProgram(" theme = FromListing\n");
  StartGtk("gtk-theme-name = \"FromSetting\"\n");
  ASSERT_NO_FATAL_FAILURE(SetThemeKey("FromGConf"));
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
