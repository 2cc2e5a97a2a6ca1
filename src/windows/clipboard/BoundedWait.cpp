// The bounded clipboard questions: the request's answer and the bound race;
// whichever comes first ends the wait, and an answer that comes later finds
// the question given up.
#include "windows/clipboard/BoundedWait.h"

namespace {

// Shared by the waiting caller and the request's callback; the last of the
// two to let go frees it.
struct Question {
  int holders = 2;
  bool answered = false;
  GMainLoop* loop = nullptr;
  guint bound = 0;  // the bound's timeout until it fires
  bool hasText = false;
  std::string text;
  GtkSelectionData* contents = nullptr;  // the caller's once read
};

void LetGo(Question* question) {
  if (--question->holders == 0) delete question;
}

// Takes the answer unless the question was given up, and lets go.
template <typename Take>
void Answer(gpointer data, Take take) {
  Question* question = static_cast<Question*>(data);
  if (!question->answered) {
    question->answered = true;
    take(question);
    if (question->loop) g_main_loop_quit(question->loop);
  }
  LetGo(question);
}

gboolean OnBound(gpointer data) {
  Question* question = static_cast<Question*>(data);
  question->bound = 0;
  if (question->loop) g_main_loop_quit(question->loop);
  return FALSE;
}

// Sends the request and waits for its answer or the bound; the question is
// the caller's to read, then to let go.
template <typename Request>
Question* Ask(Request request, guint boundMs) {
  Question* question = new Question();
  request(question);
  // This process's own clipboard answers within the request.
  if (!question->answered) {
    question->loop = g_main_loop_new(nullptr, TRUE);
    question->bound = g_timeout_add(boundMs, OnBound, question);
    // Released around the nested loop as GTK's own waits do.
    GDK_THREADS_LEAVE();
    g_main_loop_run(question->loop);
    GDK_THREADS_ENTER();
    if (question->bound) g_source_remove(question->bound);
    g_main_loop_unref(question->loop);
    question->loop = nullptr;
  }
  return question;
}

// Reads the question's answer, then gives it up: a later answer only lets go.
template <typename Read>
auto Close(Question* question, Read read) {
  auto answer = read(question);
  question->answered = true;
  LetGo(question);
  return answer;
}

}  // namespace

bool ClipboardOffersText(GtkClipboard* clipboard, guint boundMs) {
  if (!clipboard) return false;
  Question* question = Ask(
      [&](Question* q) {
        gtk_clipboard_request_targets(
            clipboard,
            [](GtkClipboard*, GdkAtom* targets, gint count, gpointer data) {
              Answer(data, [&](Question* q) { q->hasText = targets && count > 0 && gtk_targets_include_text(targets, count); });
            },
            q);
      },
      boundMs);
  return Close(question, [](Question* q) { return q->answered && q->hasText; });
}

bool ClipboardContentsWithin(GtkClipboard* clipboard, GdkAtom target, GtkSelectionData** contents, guint boundMs) {
  *contents = nullptr;
  if (!clipboard) return true;
  Question* question = Ask(
      [&](Question* q) {
        gtk_clipboard_request_contents(
            clipboard, target,
            [](GtkClipboard*, GtkSelectionData* data, gpointer answer) {
              Answer(answer, [&](Question* q) { q->contents = data ? gtk_selection_data_copy(data) : nullptr; });
            },
            q);
      },
      boundMs);
  return Close(question, [&](Question* q) {
    *contents = q->contents;
    return q->answered;
  });
}

bool ClipboardTextWithin(GtkClipboard* clipboard, std::string* text, guint boundMs) {
  if (!clipboard) return false;
  Question* question = Ask(
      [&](Question* q) {
        gtk_clipboard_request_text(
            clipboard,
            [](GtkClipboard*, const gchar* utf8, gpointer data) {
              Answer(data, [&](Question* q) {
                q->hasText = utf8 != nullptr;
                if (utf8) q->text = utf8;
              });
            },
            q);
      },
      boundMs);
  return Close(question, [&](Question* q) {
    if (q->answered && q->hasText) *text = std::move(q->text);
    return q->answered && q->hasText;
  });
}
