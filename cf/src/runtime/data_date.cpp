// CFData (immutable bytes) and CFDate (seconds since 2001-01-01 UTC).
#include <CoreFoundation/CFData.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "runtime/runtime.h"

namespace cfstandin {
namespace {

// Implements the CFData and CFDate calls over two small classes whose single field is const, so an
// object does not change once made. The create calls build a Data or Date and return it as a
// reference; the getters turn the reference back with AsKind and the matching type id, and answer
// zero or null when that fails. Equals and Hash in each class go together: equal objects must hash
// alike.
CFTypeID DataTypeID() {
  static const CFTypeID id = RegisterType("CFData");
  return id;
}

CFTypeID DateTypeID() {
  static const CFTypeID id = RegisterType("CFDate");
  return id;
}

class Data final : public Object {
 public:
  explicit Data(std::vector<UInt8> bytes) : Object(DataTypeID()), bytes_(std::move(bytes)) {}
  const std::vector<UInt8> &bytes() const { return bytes_; }
  bool Equals(const Object &other) const override {
    return bytes_ == static_cast<const Data &>(other).bytes_;
  }
  // Each byte is mixed in before the multiplication, so order matters as well as content. The
  // arithmetic is unsigned and wraps, and empty data hashes to the starting constant.
  CFHashCode Hash() const override {
    CFHashCode hash = 14695981039346656037ull;
    for (UInt8 byte : bytes_) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
  }
  std::string Describe() const override { return "<CFData " + std::to_string(bytes_.size()) + " bytes>"; }

 private:
  const std::vector<UInt8> bytes_;
};

class Date final : public Object {
 public:
  explicit Date(CFAbsoluteTime at) : Object(DateTypeID()), at_(at) {}
  CFAbsoluteTime at() const { return at_; }
  bool Equals(const Object &other) const override { return at_ == static_cast<const Date &>(other).at_; }
  // From the bits: any double is a date (a binary list may hold one far past
  // the 64-bit integer range). Both zeros are equal, so they hash alike.
  CFHashCode Hash() const override {
    if (at_ == 0) return 0;
    uint64_t bits = 0;
    std::memcpy(&bits, &at_, sizeof bits);
    return CFHashCode(bits);
  }
  std::string Describe() const override { return "<CFDate " + std::to_string(at_) + ">"; }

 private:
  const CFAbsoluteTime at_;
};

}  // namespace
}  // namespace cfstandin

extern "C" {

// From 1970 to 2001 there are 31 years with 8 leap days, 11323 days of 86400 seconds.
const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFTypeID CFDataGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::DataTypeID();
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8 *bytes, CFIndex length) {
  CFSTANDIN_COUNT_CALL();
  // Null bytes are accepted with length 0 and give empty data. Otherwise the bytes are copied, so
  // the caller may reuse its buffer.
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  std::vector<UInt8> copy(bytes, bytes + length);
  return static_cast<CFDataRef>(cfstandin::ToRef(new cfstandin::Data(std::move(copy))));
}

CFIndex CFDataGetLength(CFDataRef theData) {
  CFSTANDIN_COUNT_CALL();
  const auto *data = cfstandin::AsKind<const cfstandin::Data>(theData, cfstandin::DataTypeID());
  return data != nullptr ? CFIndex(data->bytes().size()) : 0;
}

const UInt8 *CFDataGetBytePtr(CFDataRef theData) {
  CFSTANDIN_COUNT_CALL();
  const auto *data = cfstandin::AsKind<const cfstandin::Data>(theData, cfstandin::DataTypeID());
  // The pointer is into the object's own storage and lasts as long as the object. For empty data
  // it may be null too, so the length is the better test.
  return data != nullptr ? data->bytes().data() : nullptr;
}

CFTypeID CFDateGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::DateTypeID();
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
  CFSTANDIN_COUNT_CALL();
  return static_cast<CFDateRef>(cfstandin::ToRef(new cfstandin::Date(at)));
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
  CFSTANDIN_COUNT_CALL();
  const auto *date = cfstandin::AsKind<const cfstandin::Date>(theDate, cfstandin::DateTypeID());
  // 0.0 is also a real date, the start of 2001, so the result alone does not tell a failed lookup
  // from that date.
  return date != nullptr ? date->at() : 0.0;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  CFSTANDIN_COUNT_CALL();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Moves the system clock from the 1970 epoch to the 2001 one: 978307260 seconds and 500000000
  // nanoseconds give 60.5. The clock can be set, so later calls may return smaller values.
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - kCFAbsoluteTimeIntervalSince1970;
}

}  // extern "C"
