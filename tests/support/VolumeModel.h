// A random model of one file inside a virtual volume against a disk file's
// rules: writes, positions past the end, reads, lengths set above and below the
// position, streams closed and opened again, and other files written and deleted
// meanwhile so that the file reuses blocks holding their bytes. Every step's
// result and the bytes read are compared with a byte vector kept by a disk
// file's rules; the answer names the first step that differs ("" when none).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "support/MemoryDisk.h"

namespace volume_model {

inline std::string RunFile(uint32_t seed, int steps) {
  std::mt19937 random(seed);
  auto pick = [&](uint32_t n) { return n ? uint32_t(random() % n) : 0u; };
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
  if (!catalog) return "no volume";
  // Small blocks, so that the file spans many and reuses freed ones.
  catalog->Volume()->SetBlockSizes(64, 96 + 32 * pick(8), 4096);
  CatalogEntry root = catalog->Root();
  CatalogEntry item = catalog->CreateItem(root, "model", kAnyType);
  std::unique_ptr<VFile> file(catalog->OpenFile(item));
  if (!file) return "no file";
  std::vector<uint8_t> model;
  size_t position = 0;
  int others = 0;
  auto fail = [&](int step, const std::string& what) {
    return "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
  };
  for (int step = 0; step < steps; step++) {
    switch (pick(7)) {
      case 0:
      case 1: {  // a write at the position
        std::vector<uint8_t> data(1 + pick(pick(2) ? 40 : 1500));
        for (uint8_t& b : data) b = uint8_t(random());
        if (!file->Write(data.data(), int32_t(data.size()))) return fail(step, "write failed");
        if (model.size() < position) model.resize(position, 0);
        if (model.size() < position + data.size()) model.resize(position + data.size());
        std::copy(data.begin(), data.end(), model.begin() + long(position));
        position += data.size();
        break;
      }
      case 2: {  // a position anywhere up to well past the end
        size_t to = pick(uint32_t(model.size() + 2000));
        if (!file->SetPosition(to)) return fail(step, "position " + std::to_string(to) + " refused");
        position = to;
        break;
      }
      case 3: {  // a read at the position
        int32_t wanted = int32_t(1 + pick(2000));
        std::vector<uint8_t> got(static_cast<size_t>(wanted), 0);
        int32_t count = 0;
        file->Read(got.data(), wanted, &count);
        size_t expected = position < model.size() ? std::min(model.size() - position, size_t(wanted)) : 0;
        if (size_t(count) != expected) {
          return fail(step, "read " + std::to_string(count) + " bytes, not " + std::to_string(expected));
        }
        if (count > 0 && !std::equal(got.begin(), got.begin() + count, model.begin() + long(position))) {
          return fail(step, "read other bytes");
        }
        position += size_t(count);
        break;
      }
      case 4: {  // a length above or below the position
        size_t length = pick(uint32_t(model.size() + 1500));
        if (!file->SetLength(length)) return fail(step, "length refused");
        model.resize(length, 0);
        break;
      }
      case 5: {  // closed and opened again
        if (!file->Close()) return fail(step, "close failed");
        file.reset(catalog->OpenFile(item));
        if (!file) return fail(step, "reopen failed");
        position = 0;
        break;
      }
      case 6: {  // another file written and deleted: its blocks are free again
        CatalogEntry other = catalog->CreateItem(root, ("other" + std::to_string(others++)).c_str(), kAnyType);
        std::unique_ptr<VFile> stream(catalog->OpenFile(other));
        if (!stream) return fail(step, "other file failed");
        std::vector<uint8_t> junk(1 + pick(3000), uint8_t(0xEE));
        stream->Write(junk.data(), int32_t(junk.size()));
        stream->Close();
        stream.reset();
        if (!catalog->DeleteItem(other)) return fail(step, "delete failed");
        break;
      }
    }
    if (file->Length() != int64_t(model.size())) {
      return fail(step, "length " + std::to_string(file->Length()) + ", not " + std::to_string(model.size()));
    }
    if (file->Position() != int64_t(position)) return fail(step, "position differs");
  }
  // The whole file, after the volume is closed and opened again.
  file->Close();
  file.reset();
  catalog.reset();
  VHFSVolume reopened(new MemoryDisk(bytes), true);
  std::unique_ptr<VFile> again(reopened.OpenFile(item));
  if (!again || again->Length() != int64_t(model.size())) return fail(steps, "reopened length differs");
  std::vector<uint8_t> all(model.size());
  int32_t count = 0;
  again->Read(all.data(), int32_t(all.size()), &count);
  if (size_t(count) != model.size() || all != model) return fail(steps, "reopened bytes differ");
  return "";
}

}  // namespace volume_model
