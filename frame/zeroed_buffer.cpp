// Heap copies of texts handed to the host.
#include "frame/zeroed_buffer.h"

#include <cstring>

ZeroedPtr<char> CopyText(const char *text) {
  size_t length = std::strlen(text);
  ZeroedPtr<char> copy = AllocateZeroedArray<char>(length + 1);
  if (copy) std::memcpy(copy.get(), text, length);
  return copy;
}
