// The bounded clipboard questions: the request's answer and the bound race;
// whichever comes first ends the wait, and an answer that comes later finds
// the question given up.
#include "windows/clipboard/BoundedWait.h"

#include "runtime/loop/WaitUntil.h"

namespace {

// Shared by the waiting caller and the request's callback; the last of the
// two to let go frees it.
struct Question {
  int holders = 2;
  bool answered = false;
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
  }
  LetGo(question);
}

gboolean OnBound(gpointer data) {
  static_cast<Question*>(data)->bound = 0;
  return FALSE;
}

// Sends the request and waits for its answer or the bound; the question is
// the caller's to read, then to let go.
template <typename Request>
Question* Ask(Request request, guint boundMs) {
  Question* question = new Question();
  request(question);
  // This process's own clipboard answers within the request.
  // It waits through WaitUntil, which on a language thread lets the main
  // thread's loop take the answer (a loop of its own would never get GTK's
  // context there), and which a kill or a quit ends as an unanswered question.
  if (!question->answered) {
    question->bound = g_timeout_add(boundMs, OnBound, question);
    WaitUntil([question] { return question->answered || question->bound == 0; }, MainThreadTurn::kGtkIteration);
    if (question->bound) g_source_remove(question->bound);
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
