// Sound files the sound tests write themselves: RIFF WAVE with 16-bit integer
// or 32-bit float samples, and the recording OSS device that stands in for
// /dev/dsp and /dev/mixer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wave {

inline void Put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(char(v >> (8 * i)));
}
inline void Put16(std::string* out, uint16_t v) {
  out->push_back(char(v));
  out->push_back(char(v >> 8));
}

// A whole WAVE file: format 1 (16-bit integers) or 3 (32-bit floats).
inline std::string File(int format, int channels, int rate, const void* samples, size_t sampleCount) {
  int bytesPerSample = format == 3 ? 4 : 2;
  uint32_t dataBytes = uint32_t(sampleCount * size_t(bytesPerSample));
  std::string out = "RIFF";
  Put32(&out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(&out, 16);
  Put16(&out, uint16_t(format));
  Put16(&out, uint16_t(channels));
  Put32(&out, uint32_t(rate));
  Put32(&out, uint32_t(rate * channels * bytesPerSample));
  Put16(&out, uint16_t(channels * bytesPerSample));
  Put16(&out, uint16_t(bytesPerSample * 8));
  out += "data";
  Put32(&out, dataBytes);
  out.append(static_cast<const char*>(samples), dataBytes);
  return out;
}

inline std::string Pcm16(int channels, int rate, const std::vector<int16_t>& samples) {
  return File(1, channels, rate, samples.data(), samples.size());
}
inline std::string Float32(int channels, int rate, const std::vector<float>& samples) {
  return File(3, channels, rate, samples.data(), samples.size());
}

// A ramp that never repeats within 30000 samples, so that misplaced samples show.
inline std::vector<int16_t> Ramp(size_t count, int start = 1) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = int16_t((start + int(i)) % 30000);
  return out;
}

}  // namespace wave
