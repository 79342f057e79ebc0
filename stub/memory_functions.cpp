// The C runtime's four memory functions, the programs' own: the compiler
// calls them for its copies and fills too, and their four imports from the C
// runtime DLL took more room than these. Built without link-time
// optimisation and without the compiler's idea of what they do, so that it
// can't turn a loop below back into a call of the function itself.
#include <cstddef>

extern "C" {

void* memcpy(void* dst, const void* src, std::size_t n) {
  void* const result = dst;
  asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
  return result;
}

void* memmove(void* dst, const void* src, std::size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  if (d <= s || d >= s + n) return memcpy(dst, src, n);  // a copy up the bytes never overwrites one it still reads
  while (n != 0) {  // the destination overlaps the source's end: from the last byte down
    --n;
    d[n] = s[n];
  }
  return dst;
}

void* memset(void* dst, int value, std::size_t n) {
  void* const result = dst;
  asm volatile("rep stosb" : "+D"(dst), "+c"(n) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
