// Questions to the clipboard's owner, another program perhaps, that wait a
// bounded time: an owner that hangs must not hang the application with it
// (GTK's own waits give up only after half a minute).
#pragma once

#include <gtk/gtk.h>

#include <string>

// How long a question waits for the owner's answer.
constexpr guint kClipboardAnswerBoundMs = 1000;

// Whether the clipboard offers text; false when its owner does not answer in
// time. The loop's other events run while it waits, as in GTK's own waits.
bool ClipboardOffersText(GtkClipboard* clipboard, guint boundMs = kClipboardAnswerBoundMs);
// The owner's data under the target (a copy for the caller to free; nil when
// it gives none); false when the owner does not answer in time.
bool ClipboardContentsWithin(GtkClipboard* clipboard, GdkAtom target, GtkSelectionData** contents,
                             guint boundMs = kClipboardAnswerBoundMs);
// The clipboard's text in UTF-8; false when it offers none or its owner
// does not answer in time.
bool ClipboardTextWithin(GtkClipboard* clipboard, std::string* text, guint boundMs = kClipboardAnswerBoundMs);
