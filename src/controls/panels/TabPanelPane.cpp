// The tab panel pane over a GtkNotebook: its tabs and captions, the page the
// user or the program selects, the controls of the current tab, and the
// notebook drawn into a Graphics.
#include "controls/panels/TabPanelPane.h"

#include <algorithm>

#include "controls/panels/PanelPages.h"
#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/text/Mnemonics.h"
#include "windows/LabelText.h"
#include "windows/panes/PaneHold.h"
#include "windows/window/WindowEvents.h"

namespace {

constexpr int32_t kTabPadding = 10;

}  // namespace

TabPanel::TabPanel(TabPanelDelegate* delegate, const TextStyle& style, SubPane* window, int32_t panelIndex,
                   VQ::Point topLeft, VQ::Point bottomRight, int32_t facing)
    : ContainerPane(window, panelIndex, topLeft, bottomRight), mDelegate(delegate) {
  GtkWidget* notebook = gtk_notebook_new();
  SetWidget(notebook);
  AttachWidgetToWindow(true);
  ConnectControlSignals(this, notebook);
  SetTextStyle(style);
  SetFacing(facing);
  mSwitchHandler = g_signal_connect(notebook, "switch-page", G_CALLBACK(Switched), this);
}

void TabPanel::SetFacing(int32_t facing) {
  static const GtkPositionType kSides[] = {GTK_POS_TOP, GTK_POS_BOTTOM, GTK_POS_RIGHT, GTK_POS_LEFT};
  if (facing >= 0 && facing < 4) gtk_notebook_set_tab_pos(Notebook(), kSides[facing]);
  mFacing = facing;
}

GtkLabel* TabPanel::TabLabel(int32_t index) {
  GtkWidget* page = gtk_notebook_get_nth_page(Notebook(), index);
  GtkWidget* label = page ? gtk_notebook_get_tab_label(Notebook(), page) : nullptr;
  return label && GTK_IS_LABEL(label) ? GTK_LABEL(label) : nullptr;
}

void TabPanel::SetTextStyle(const TextStyle& style) {
  mStyle.Assign(style);
  for (int32_t i = 0, n = TabCount(); i < n; ++i)
    if (GtkLabel* label = TabLabel(i)) SetWidgetFontFromStyle(GTK_WIDGET(label), mStyle);
}

void TabPanel::AppendTab(const string& caption) {
  GtkWidget* page = gtk_fixed_new();
  GtkWidget* label = gtk_label_new(nullptr);
  SetLabelTextWithMnemonic(GTK_LABEL(label), caption, nullptr);
  gtk_widget_show(page);
  gtk_widget_show(label);
  SetWidgetFontFromStyle(label, mStyle);
  g_signal_handler_block(GetWidget(), mSwitchHandler);
  gtk_notebook_append_page(Notebook(), page, label);
  g_signal_handler_unblock(GetWidget(), mSwitchHandler);
}

void TabPanel::InsertTab(int32_t index, const string& caption) {
  AppendTab(caption);
  const int32_t count = TabCount();
  if (index < 0 || index > count) return;
  // The notebook gained its page at the end; the captions move right instead.
  for (int32_t r = count - 1; r > index; --r) SetTabCaption(r, GetTabCaption(r - 1));
  SetTabCaption(index, caption);
  InvalidateAll();
  ShiftPanelIndexes(this, index, 1);
  if (GetCurrentPage() == index + 1) SetPanelShown(IsVisible() && IsPanelShown());
}

void TabPanel::RemoveTab(int32_t index) {
  // The Close handlers of the tab's controls may close the panel or its
  // window: the pane is held across them, and the removal stops once it closed.
  PaneHold hold(this);
  if (!hold.Open()) return;
  ClosePageChildren(this, index + 1);
  if (!hold.Open()) return;
  const int32_t current = GetCurrentPage();
  // The notebook's own choice of the next page is not reported: the page that
  // takes the removed one's place is selected below, once.
  g_signal_handler_block(GetWidget(), mSwitchHandler);
  gtk_notebook_remove_page(Notebook(), index);
  g_signal_handler_unblock(GetWidget(), mSwitchHandler);
  ShiftPanelIndexes(this, index, -1);
  const int32_t count = TabCount();
  if (count > 0 && current == index + 1) {
    SetPanelShown(IsVisible() && IsPanelShown());
    // The tab after the removed one, or before it when it was the last.
    SelectPage(std::min(index, count - 1) + 1);
  }
}

void TabPanel::SetTabCaption(int32_t index, const string& caption) {
  if (GtkLabel* label = TabLabel(index)) SetLabelTextWithMnemonic(label, caption, &mStyle);
}

string TabPanel::GetTabCaption(int32_t index) {
  GtkLabel* label = TabLabel(index);
  const char* text = label ? gtk_label_get_text(label) : nullptr;
  if (!text) return string();
  return string(text, uint32_t(strlen(text)), kEncodingUTF8);
}

int32_t TabPanel::TabCount() { return gtk_notebook_get_n_pages(Notebook()); }

int32_t TabPanel::GetCurrentPage() { return gtk_notebook_get_current_page(Notebook()) + 1; }

void TabPanel::SelectPage(int32_t page) {
  const bool outer = !mSwitching;
  mSwitching = true;
  gtk_notebook_set_current_page(Notebook(), page - 1);
  if (outer) mSwitching = false;
  if (mDelegate && !CountsAsClosed()) mDelegate->PageChanged(this);
}

// The user chose a tab. The page is set again from here, which makes it
// current at once (the notebook makes a page current only after this signal);
// the delegate hears of it once GTK is back in the main loop, since a Change
// handler that closes the window would destroy the notebook under GTK's own
// handling of the click or key. The pane, with its window, stays locked until then.
void TabPanel::Switched(GtkNotebook*, GtkNotebookPage*, guint number, gpointer data) {
  TabPanel* pane = static_cast<TabPanel*>(data);
  if (pane->mSwitching || !pane->LockForCallback()) return;
  pane->mSwitching = true;
  gtk_notebook_set_current_page(pane->Notebook(), int32_t(number));
  pane->mSwitching = false;
  g_idle_add(
      [](gpointer switched) -> gboolean {
        TabPanel* tabs = static_cast<TabPanel*>(switched);
        if (tabs->mDelegate && !tabs->CountsAsClosed()) tabs->mDelegate->PageChanged(tabs);
        tabs->UnlockAfterCallback();
        return FALSE;
      },
      pane);
}

std::vector<int32_t> TabPanel::CaptionWidths(Graphics* g) {
  std::vector<int32_t> widths;
  for (int32_t i = 0, n = TabCount(); i < n; ++i)
    widths.push_back(int32_t(g->StringWidth(StripAmpersands(GetTabCaption(i)), false)));
  return widths;
}

int32_t TabPanel::TabAtPoint(int32_t x, int32_t y) {
  Graphics* g = NewGraphics();
  if (!g) return -1;
  g->SetTextStyle(mStyle);
  const int32_t index = TabIndexAtPoint(x, y, mFacing, g->TextHeight() + kTabPadding, Height(), CaptionWidths(g));
  DeleteGraphics(g);
  return index;
}

bool TabPanel::Encloses(SubPane* other, bool, bool) { return PanelEncloses(this, other); }

void TabPanel::LostFocus() {
  if (mDelegate && !IsClosing()) mDelegate->LostFocus(this);
}

void TabPanel::GotFocus() {
  if (mDelegate && !IsClosing()) mDelegate->GotFocus(this);
}

bool TabPanel::AcceptsFocus() { return IsEnabled() && IsVisible() && IsPanelShown(); }

void TabPanel::SetPanelShown(bool shown) {
  ShowCurrentPage(this, GetCurrentPage(), shown);
  SetOwnPanelShown(shown);
}

void TabPanel::ShowWidget(bool shown) {
  if (shown) ShowCurrentPage(this, GetCurrentPage(), IsPanelShown());
  SubPane::ShowWidget(shown);
}

// Drawn with the theme's tab and box, the tabs along the side the panel faces:
// north and south in a row, east and west in a column of the same tabs.
void TabPanel::DrawAll(Graphics* g) {
  GtkWidget* widget = GetWidget();
  if (!widget->window) gtk_widget_realize(widget);
  GdkDrawable* drawable = GraphicsGdkDrawable(g);
  if (drawable) {
    const int x0 = Left() - g->OriginX(), y0 = Top() - g->OriginY(), w = Width(), h = Height();
    const RGBColor fore = g->ForeColor();
    g->SetForeColor(RGBColor{0, 0, 0});
    g->SetTextStyle(mStyle);
    const int th = g->TextHeight() + kTabPadding, ascent = g->TextAscent();
    const bool column = mFacing == 2 || mFacing == 3;
    GdkRectangle box = {x0, y0, w, h};
    GtkPositionType tabGap, boxGap;
    int rowX = x0, rowY = y0;
    switch (mFacing) {
      case 1: rowY = y0 + h - th, box.height -= th, tabGap = GTK_POS_TOP, boxGap = GTK_POS_BOTTOM; break;
      case 2: rowX = x0 + w - th, box.width -= th, tabGap = GTK_POS_LEFT, boxGap = GTK_POS_RIGHT; break;
      case 3: box.x += th, box.width -= th, tabGap = GTK_POS_RIGHT, boxGap = GTK_POS_LEFT; break;
      default: box.y += th, box.height -= th, tabGap = GTK_POS_BOTTOM, boxGap = GTK_POS_TOP; break;
    }
    GtkStyle* style = gtk_widget_get_style(widget);
    const int32_t selected = GetCurrentPage() - 1;
    int gapStart = 0, gapLength = 0, along = column ? y0 : x0;
    for (int32_t i = 0, n = TabCount(); i < n; ++i) {
      string caption = StripAmpersands(GetTabCaption(i));
      const int tw = int(g->StringWidth(caption, false)) + 11;
      // The unselected tabs sit 2 pixels further in (north, west) or out (south, east).
      int offset = 0;
      if (i == selected) {
        gapStart = along - (column ? y0 : x0);
        gapLength = tw;
      } else {
        offset = (mFacing == 0 || mFacing == 3) ? 2 : -2;
      }
      GdkRectangle tab = column ? GdkRectangle{rowX, along, th, tw} : GdkRectangle{along, rowY, tw, th};
      GdkRectangle drawn = tab;
      if (column) drawn.x += offset;
      else drawn.y += offset;
      gtk_paint_extension(style, drawable, i == selected ? GTK_STATE_NORMAL : GTK_STATE_ACTIVE, GTK_SHADOW_OUT, &tab,
                          widget, "tab", drawn.x, drawn.y, drawn.width, drawn.height, tabGap);
      g->DrawString(caption, drawn.x + 5 + g->OriginX(), drawn.y + ascent + 5 + g->OriginY(), 0);
      along += tw;
    }
    GdkRectangle area = {x0, y0, w, h};
    gtk_paint_box_gap(style, drawable, GTK_STATE_NORMAL, GTK_SHADOW_OUT, &area, widget, "notebook", box.x, box.y,
                      box.width, box.height, boxGap, gapStart, gapLength);
    g->SetForeColor(fore);
  }
  SubPane::DrawAll(g);
}
