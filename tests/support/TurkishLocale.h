// A Turkish character locale for the length of a scope: the C library keeps
// "I" and "i" apart there, so names and keywords compared with its
// case-blind functions stop matching. (The address-checked build's own
// strcasecmp folds ASCII whatever the locale: only the product's build sees it.)
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

class ScopedTurkishLocale {
 public:
  ScopedTurkishLocale() : m_previous(setlocale(LC_CTYPE, nullptr)) {
    // scripts/setup.sh generates the locale: its absence is a fault of the machine.
    m_active = setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr;
    EXPECT_TRUE(m_active) << "tr_TR.UTF-8 is not installed";
    EXPECT_NE(tolower('I'), 'i') << "the locale folds I as ASCII does";
  }
  ~ScopedTurkishLocale() { setlocale(LC_CTYPE, m_previous.c_str()); }
  ScopedTurkishLocale(const ScopedTurkishLocale&) = delete;
  ScopedTurkishLocale& operator=(const ScopedTurkishLocale&) = delete;
  bool Active() const { return m_active; }

 private:
  std::string m_previous;
  bool m_active = false;
};
