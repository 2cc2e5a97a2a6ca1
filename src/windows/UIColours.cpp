// The interface colours of the GTK style.
#include "windows/UIColours.h"

namespace {

// Keeps colours copied from a GTK style and hands them out by index; gCaptured guards the table,
// so the first style wins until ForgetStyleColours resets both.
UIColour gColours[kUIColourCount] = {};
bool gCaptured = false;

UIColour FromGdk(const GdkColor& c) { return UIColour{c.red, c.green, c.blue}; }

}  // namespace

void CaptureStyleColours(GtkStyle* style) {
  if (!style || gCaptured) return;
  // The order of these entries is the index order of GetSystemColor.
  const GdkColor* picks[kUIColourCount] = {
      &style->bg[GTK_STATE_SELECTED], &style->dark[GTK_STATE_NORMAL], &style->bg[GTK_STATE_NORMAL],
      &style->text[GTK_STATE_NORMAL], &style->base[GTK_STATE_NORMAL], &style->bg[GTK_STATE_ACTIVE],
      &style->fg[GTK_STATE_INSENSITIVE],
  };
  // Values are copied, so the style need not outlive the call.
  for (int32_t i = 0; i < kUIColourCount; ++i) gColours[i] = FromGdk(*picks[i]);
  gCaptured = true;
}

UIColour GetSystemColor(int32_t index) {
  if (index < 0 || index >= kUIColourCount) return UIColour{0, 0, 0};
  return gColours[index];
}

void ForgetStyleColours() {
  for (UIColour& c : gColours) c = UIColour{0, 0, 0};
  gCaptured = false;
}
