// A Turkish character locale for the length of a scope: the C library keeps
// "I" and "i" apart there, so names and keywords compared with its
// case-blind functions stop matching. (The address-checked build's own
// strcasecmp folds ASCII whatever the locale: only the product's build sees it.)
// And any other installed character locale for a scope.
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

// LC_CTYPE set to a named locale for the length of a scope; scripts/setup.sh
// generates the locales the tests name, so an absent one is a fault of the machine.
class ScopedCharacterLocale {
 public:
  explicit ScopedCharacterLocale(const char* name) : m_previous(setlocale(LC_CTYPE, nullptr)) {
    EXPECT_NE(setlocale(LC_CTYPE, name), nullptr) << name << " is not installed";
  }
  ~ScopedCharacterLocale() { setlocale(LC_CTYPE, m_previous.c_str()); }
  ScopedCharacterLocale(const ScopedCharacterLocale&) = delete;
  ScopedCharacterLocale& operator=(const ScopedCharacterLocale&) = delete;

 private:
  std::string m_previous;
};

// The character locales that case-blind text is tested under: Turkish, C and German.
inline const char* const kCaseTestLocales[] = {"tr_TR.UTF-8", "C", "de_DE.UTF-8"};
