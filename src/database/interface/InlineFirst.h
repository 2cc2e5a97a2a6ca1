// A sequence whose first entries lie in the object itself and the rest in a
// vector: the walks over a condition and the result columns of a cursor mostly
// need a few, and are made once per lookup, so most of them allocate nothing.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename T, size_t kInline>
class InlineFirst {
 public:
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  T& operator[](size_t i) { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
  const T& operator[](size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
  T& back() { return (*this)[m_size - 1]; }
  void reserve(size_t n) {
    if (n > kInline) m_more.reserve(n - kInline);
  }
  void push_back(T value) {
    if (m_size < kInline)
      m_inline[m_size] = std::move(value);
    else
      m_more.push_back(std::move(value));
    ++m_size;
  }
  void pop_back() {
    if (m_size > kInline) m_more.pop_back();
    --m_size;
  }

 private:
  T m_inline[kInline] = {};
  std::vector<T> m_more;
  size_t m_size = 0;
};
