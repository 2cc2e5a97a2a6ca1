// The theme name read from gconftool-2's listing of the window manager's keys.
#include <gtest/gtest.h>

#include "windows/screens/ThemeName.h"

namespace {

TEST(ThemeNameListing, FirstThemeLineGivesTheTrimmedName) {
  const struct {
    const char* listing;
    const char* name;
  } cases[] = {
      {" theme = Clearwater \n", "Clearwater"},
      {" button_layout = menu:minimize,close\n theme = Atlanta\n", "Atlanta"},
      {" themes = Wrong\n theme = Right\n", "Right"},  // "themes" is another key
      {" themes = Wrong\n", ""},
      {"theme=Plain", "Plain"},
      {" theme = Two = Parts\n", "Two"},  // up to the next "="
      {" theme = First\n theme = Second\n", "First"},
      {" theme\n", ""},  // no "="
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, ThemeNameFromListing(c.listing)) << c.listing;
}

}  // namespace
