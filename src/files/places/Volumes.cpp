// Mounted volumes: the mount points of the device lines of the mount table.
#include <memory>
#include <string>
#include <vector>

#include "files/items/FolderItem.h"
#include "files/places/SpecialFolders.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

// Lists volumes by reading the mount table anew on each call, with nothing cached between calls.
// DeviceLines keeps the lines that start with "/dev/", and a volume index counts those lines
// alone, so it can shift when something is mounted or unmounted between getVolumeCount and
// getVolume.
constexpr char kSource[] = "../Common/Linux/FolderItemUnix";
constexpr char kDevicePrefix[] = "/dev/";
constexpr size_t kDevicePrefixLength = sizeof kDevicePrefix - 1;

std::string gMountTablePath = "/etc/mtab";

// The lines of the mount table that name a device, in order; false when there is no table.
bool DeviceLines(int line, std::vector<std::string>* lines) {
  std::unique_ptr<FolderItemImp> table(NewItemForExactPath(gMountTablePath));
  // A missing table fails quietly, while one that exists but cannot be opened is reported under
  // the caller's line number.
  if (!table->Exists()) return false;
  std::unique_ptr<RandomAccessMechanism> file(table->OpenDataFile(kDataFork, false));
  if (!file) {
    ReportFailedAssertion(kSource, line, "f");
    return false;
  }
  std::string text;
  char chunk[4096];
  int32_t got = 0;
  while (file->Read(chunk, int32_t(sizeof chunk), &got) && got > 0) text.append(chunk, size_t(got));
  file->Close();
  size_t start = 0;
  // At start == text.size() the compare sees an empty line and fails harmlessly; a last line
  // without a line feed is still taken.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, kDevicePrefixLength, kDevicePrefix) == 0) lines->push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

// The second field of the line split at single spaces.
std::string SecondField(const std::string& line) {
  size_t first = line.find(' ');
  // "/dev/sda1 /home ext4" gives "/home"; a line without a space gives an empty field, which
  // getVolume answers with nil.
  if (first == std::string::npos) return std::string();
  size_t second = line.find(' ', first + 1);
  return line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string DecodeMountPoint(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // "my\040disk" becomes "my disk", as 0*64 + 4*8 + 0 is 32. A backslash without three octal
    // digits after it is kept as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

void SetMountTablePath(const char* path) { gMountTablePath = path ? path : "/etc/mtab"; }

extern "C" {

RuntimeObject* getVolume(int32_t index) {
  std::vector<std::string> lines;
  if (!DeviceLines(__LINE__, &lines) || index < 0 || size_t(index) >= lines.size()) return nullptr;
  std::string mountPoint = DecodeMountPoint(SecondField(lines[size_t(index)]));
  // Checked after decoding, since "\000" turns into a zero byte only then.
  if (mountPoint.empty() || mountPoint.find('\0') != std::string::npos) return nullptr;
  return NewFolderItem(string(mountPoint.data(), uint32_t(mountPoint.size()), kEncodingUTF8));
}

int32_t getVolumeCount() {
  std::vector<std::string> lines;
  // The count is at least 1, even with no table or no device line.
  if (!DeviceLines(__LINE__, &lines) || lines.empty()) return 1;
  return int32_t(lines.size());
}

}  // extern "C"
