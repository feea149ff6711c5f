// Conversion of host string bytes between host encodings, through ICU. An
// unknown encoding (0xFFFF, or a value without a converter) keeps the bytes.
#include <unicode/ucnv.h>

#include <memory>
#include <vector>

#include "core.h"

namespace hostsim::detail {
namespace {

// Converts bytes in two steps, from the source encoding to UTF-16 units and from those to the
// target encoding, each through its own ICU converter. kEncodings ties the host's encoding numbers
// to ICU names, and IcuName is the one way into it. Converters sit in a unique_ptr, so they are
// closed on each return path.
struct EncodingRow {
  uint32_t value;
  const char *icuName;
};

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Naming the byte order keeps ICU from writing a byte order mark, which plain "UTF-16" would add.
const EncodingRow kEncodings[] = {
    {encoding::kMacRoman, "macintosh"},
    {encoding::kISOLatin1, "ISO-8859-1"},
    {encoding::kWindowsLatin1, "windows-1252"},
    {encoding::kASCII, "US-ASCII"},
    {encoding::kUTF8, "UTF-8"},
    {encoding::kUTF16, kLittleEndian ? "UTF-16LE" : "UTF-16BE"},
    {encoding::kUTF32, kLittleEndian ? "UTF-32LE" : "UTF-32BE"},
};

const char *IcuName(uint32_t value) {
  for (const EncodingRow &row : kEncodings) {
    if (row.value == value) return row.icuName;
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char *name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return c;
}

}  // namespace

bool IsKnownEncoding(uint32_t value) { return IcuName(value) != nullptr; }

std::optional<std::string> ConvertBytes(const std::string &bytes, uint32_t from, uint32_t to) {
  const char *fromName = IcuName(from);
  const char *toName = IcuName(to);
  // Unchanged bytes count as success; nullopt is kept for a conversion that was tried and failed.
  if (from == to || !fromName || !toName || bytes.empty()) return bytes;
  Converter source = Open(fromName);
  Converter target = Open(toName);
  if (!source || !target) return std::nullopt;
  // Unmappable characters become '?', as the host's conversion does.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(target.get(), "?", 1, &status);
  status = U_ZERO_ERROR;
  // Room for two units per byte and a terminator: 3 bytes get 8 units.
  std::vector<UChar> units(bytes.size() * 2 + 2);
  int32_t unitCount = ucnv_toUChars(source.get(), units.data(), static_cast<int32_t>(units.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Four bytes per unit covers UTF-32, the widest target; the slack is cut off once the real
  // length is known.
  std::string out(static_cast<size_t>(unitCount) * 4 + 8, '\0');
  status = U_ZERO_ERROR;
  int32_t length = ucnv_fromUChars(target.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                                   unitCount, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace hostsim::detail
