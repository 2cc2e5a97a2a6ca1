// The composer of dead-key and Compose-key sequences over the generated table.
#include "windows/keys/DeadKeys.h"

#include <algorithm>
#include <array>

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/keys/KeyCodes.h"

const ComposeRow kComposeTable[] = {
#include "ComposeTable.inc"
};
const size_t kComposeRowCount = sizeof kComposeTable / sizeof kComposeTable[0];

namespace {

constexpr uint32_t kComposeKey = 0xFF20;
constexpr uint32_t kFirstDeadKey = 0xFE50;
constexpr uint32_t kLastDeadKey = 0xFE60;
constexpr size_t kMaxKeys = 4;

struct ComposeState {
  std::array<uint16_t, kMaxKeys> keys{};
  size_t pending = 0;
};

ComposeState gCompose;

void Beep() { gdk_beep(); }
ComposeBell gBell = Beep;

bool StartsSequence(uint32_t keyval) {
  return keyval == kComposeKey || (keyval >= kFirstDeadKey && keyval <= kLastDeadKey);
}

bool RowBefore(const ComposeRow& row, const std::array<uint16_t, kMaxKeys>& keys) {
  return std::lexicographical_compare(row.keys, row.keys + kMaxKeys, keys.begin(), keys.end());
}

}  // namespace

bool DeadKeyCompose(const GdkEventKey* event, uint32_t* code) {
  if (!event || !code) return false;
  uint32_t keyval = event->keyval;
  size_t n = gCompose.pending;
  // A key held with Control, Alt or Meta is a shortcut, never part of a
  // sequence: it goes on as itself (a dead key gives nothing), and a pending
  // sequence waits for the next key.
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_META_MASK)) {
    if (StartsSequence(keyval)) return false;
    *code = KeysymToCharacter(keyval);
    return true;
  }
  if (n == 0 && !StartsSequence(keyval)) {
    *code = KeysymToCharacter(keyval);
    return true;
  }
  if (n >= kMaxKeys) {
    ReportFailedAssertion("../Common/Linux/GTKHelper", 1647, "mSequenceIter < 4");
    gCompose.pending = 0;
    return false;
  }
  // Keys beyond 16 bits start or continue no sequence of the table.
  gCompose.keys[n] = keyval <= 0xFFFF ? uint16_t(keyval) : 0;
  if (n == 0) {
    gCompose.pending = 1;
    return false;
  }
  // Rows sharing the n + 1 keys are adjacent, and one that ends there sorts first.
  std::array<uint16_t, kMaxKeys> prefix{};
  std::copy(gCompose.keys.begin(), gCompose.keys.begin() + n + 1, prefix.begin());
  const ComposeRow* end = kComposeTable + kComposeRowCount;
  const ComposeRow* row = std::lower_bound(kComposeTable, end, prefix, RowBefore);
  bool matches = keyval <= 0xFFFF && row != end && std::equal(prefix.begin(), prefix.begin() + n + 1, row->keys);
  if (!matches) {
    gBell();
    gCompose.pending = 0;
    return false;
  }
  if (n + 1 == kMaxKeys || row->keys[n + 1] == 0) {
    gCompose.pending = 0;
    *code = uint32_t(row->high) << 16 | row->low;
    return true;
  }
  gCompose.pending = n + 1;
  return false;
}

ComposeBell SetComposeBell(ComposeBell bell) {
  ComposeBell previous = gBell;
  gBell = bell ? bell : Beep;
  return previous;
}

bool DeadKeySequencePending() { return gCompose.pending > 0; }

void ResetDeadKeyCompose() { gCompose.pending = 0; }
