// Pictures of POSIX items: OpenAsPicture chooses a reader by the file's name or
// first bytes, SaveAsPicture writes a 24-bit BMP file. The pixels are decoded and
// encoded by the graphics layer through its hooks (PictureFiles.h).
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/posix/FolderItemImpUnix.h"
#include "files/items/PictureFiles.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/support/ChildProcess.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

enum SaveFormat : int32_t { kSaveMostCompatible = 0, kSaveDefaultRaster = 4, kSaveWindowsBMP = 350 };
constexpr int32_t kWriteChunk = 1 << 20;

void RaiseUnsupportedFormat(const char* what, int32_t format, const char* tail) {
  std::string message = std::string(what) + " doesn't support format " + std::to_string(format) + tail;
  RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(), string(message.c_str()), 0);
}

// The whole stream through the BMP decoder; nil for an empty file or one larger
// than the decoder can take (refused before anything is read). Takes the stream.
RuntimeObject* DecodeBMPStream(RandomAccessMechanism* stream) {
  std::unique_ptr<RandomAccessMechanism> owned(stream);
  const PictureFileHooks& hooks = GetPictureFileHooks();
  if (!stream || !hooks.decodeBMP) return nullptr;
  int64_t length = stream->Length();
  if (length < 1 || length > hooks.maxBMPFileSize) return nullptr;
  std::vector<uint8_t> bytes(size_t(length), 0);
  size_t done = 0;
  while (done < bytes.size()) {
    int32_t got = 0;
    int32_t want = int32_t(std::min<size_t>(bytes.size() - done, size_t(kWriteChunk)));
    if (!stream->Read(bytes.data() + done, want, &got) || got <= 0) break;
    done += size_t(got);
  }
  stream->Close();
  if (done != bytes.size()) return nullptr;
  return hooks.decodeBMP(bytes.data(), bytes.size());
}

// A folder of this call's own (mode 0700) in the temporary folder, removed with
// everything in it when the object goes.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vqpicture-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) mPath = name.data();
  }
  ~PrivateFolder() {
    if (mPath.empty()) return;
    if (DIR* dir = opendir(mPath.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string entry = e->d_name;
        if (entry != "." && entry != "..") unlink((mPath + "/" + entry).c_str());
      }
      closedir(dir);
    }
    rmdir(mPath.c_str());
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

// A PICT file through the external `convert`, run without a shell: the input
// is read only as PICT whatever its content, the output is an uncompressed
// 24-bit BMP file in a private folder that nobody else can plant or link.
RuntimeObject* ConvertPICT(const std::string& path) {
  PrivateFolder folder;
  if (folder.Path().empty()) return nullptr;
  const std::string converted = folder.Path() + "/ConvertedImage.bmp";
  int status = 0, error = 0;
  if (!ChildProcess::Run({"convert", "pict:" + path, "BMP3:" + converted}, &status, &error)) return nullptr;
  std::unique_ptr<FolderItemImp> item(NewItemForExactPath(converted));
  if (!item->Exists()) return nullptr;
  return DecodeBMPStream(item->OpenDataFile(0, false));
}

}  // namespace

RuntimeObject* FolderItemImpUnix::OpenAsPicture(int32_t format) {
  if (format != 0) {
    RaiseUnsupportedFormat("OpenAsPicture", format, " in Linux");
    return nullptr;
  }
  const PictureFileHooks& hooks = GetPictureFileHooks();
  switch (PictureKindForFile(mPath.String())) {
    case kPictureKindPNG:
    case kPictureKindJPEG:
    case kPictureKindXBM:
    case kPictureKindGIF:
    case kPictureKindTIFF: return hooks.loadWithPixbuf ? hooks.loadWithPixbuf(mPath.c_str()) : nullptr;
    case kPictureKindXPM: return hooks.loadXPM ? hooks.loadXPM(mPath.c_str()) : nullptr;
    case kPictureKindBMP: return DecodeBMPStream(OpenDataFile(0, false));
    case kPictureKindPICT: return ConvertPICT(mPath.String());
    default: return nullptr;
  }
}

bool FolderItemImpUnix::SaveAsPicture(RuntimeObject* picture, int32_t format) {
  if (format != kSaveMostCompatible && format != kSaveDefaultRaster && format != kSaveWindowsBMP) {
    RaiseUnsupportedFormat("SaveAsPicture", format, " in Linux.");
    return false;
  }
  if (!picture) {
    RaiseNilObjectException();
    return false;
  }
  const PictureFileHooks& hooks = GetPictureFileHooks();
  std::vector<uint8_t> file;
  if (!hooks.encodeBMP || !hooks.encodeBMP(picture, &file)) return false;
  std::unique_ptr<RandomAccessMechanism> stream(CreateDataFile(string("image/bitmap")));
  if (!stream) return false;
  bool written = true;
  for (size_t at = 0; written && at < file.size(); at += size_t(kWriteChunk)) {
    int32_t count = int32_t(std::min<size_t>(file.size() - at, size_t(kWriteChunk)));
    written = stream->Write(file.data() + at, count);
  }
  // The close flushes the last bytes: a full disk shows there at the latest.
  bool closed = stream->Close();
  if (written && closed) return true;
  mLastError = stream->mLastError ? stream->mLastError : EIO;
  return false;
}
