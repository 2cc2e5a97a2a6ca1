// Shared pieces of the database tests: a fresh folder per test, whole-file reads,
// and the independent checker run over the files a test wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VQ_DB_CHECKER
#error "VQ_DB_CHECKER names the checker script"
#endif

namespace database_test_support {

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Runs the checker over the files; empty when they pass, else its report.
// Options: " --open-transaction", " --lone-long-values" (see the checker).
inline std::string CheckFilesWith(const std::string& options, const std::vector<std::string>& paths) {
  std::string command = std::string("python3 ") + VQ_DB_CHECKER + options;
  for (const std::string& p : paths) command += " '" + p + "'";
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run the checker";
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = pclose(pipe);
  if (status != 0 && out.empty()) out = "the checker failed with status " + std::to_string(status);
  return status == 0 ? std::string() : out;
}

inline std::string CheckFiles(const std::vector<std::string>& paths, bool openTransaction = false) {
  return CheckFilesWith(openTransaction ? " --open-transaction" : "", paths);
}

// For files whose long values were written alone, not named by any row.
inline std::string CheckFilesOfLoneLongValues(const std::vector<std::string>& paths) {
  return CheckFilesWith(" --lone-long-values", paths);
}

class DatabaseFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vq-database-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  // VQ_DB_TEST_KEEP=1 keeps the files (the fuzzer's seeds come from them).
  void TearDown() override {
    if (getenv("VQ_DB_TEST_KEEP")) return;
    ASSERT_EQ(system(("rm -rf " + m_folder).c_str()), 0);
  }
  std::string Path(const std::string& name) const { return m_folder + "/" + name; }

  std::string m_folder;
};

}  // namespace database_test_support
