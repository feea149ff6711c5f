// Fuzzes RBString2CFString: host strings of any encoding value and bytes, on
// hosts that convert themselves or leave the bytes to the plug-in.
#include <CoreFoundation/CoreFoundation.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/string_to_cf.h"
#include "support/static_host.h"

namespace {

constexpr uint32_t kEncodings[] = {0,          0x0100,     0x0201,     0x0500,     0xFFFF,     0x0600,
                                   0x08000100, 0x0C000100, 0x10000100, 0x14000100, 0x18000100, 0x1C000100};

// The services of the byte path, and the host's own conversion. (A lock or
// unlock service that fails unbalances the string's locks by necessity; the
// fault-injection tests cover those.)
const char *const kServices[] = {"REALGetStringCFString", "REALGetStringEncoding", "StringGetCString",
                                 "REALLoadGlobalMethod"};

// Reads every unit, so a string with a broken length or buffer shows.
void Touch(CFStringRef s) {
  const CFIndex length = CFStringGetLength(s);
  std::vector<UniChar> units(static_cast<size_t>(length));
  if (length > 0) CFStringGetCharacters(s, CFRangeMake(0, length), units.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::StaticHost &harness = fuzz::TheStaticHost();
  FuzzedDataProvider in(data, size);
  hostsim::Host &host = harness.begin(fuzz::HostVersionAt(in.ConsumeIntegral<uint8_t>()), false);
  const uint32_t encoding =
      in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : in.PickValueInArray(kEncodings);
  // Most runs leave the conversion to the plug-in's byte path.
  if (in.ConsumeIntegral<uint8_t>() < 192)
    harness.fault("REALGetStringCFString", {hostsim::ServiceMode::AnswersNull, nullptr, 0});
  if (in.ConsumeIntegral<uint8_t>() >= 224) {
    hostsim::ServiceBehaviour behaviour{hostsim::ServiceMode::AnswersNull, nullptr, 0};
    harness.fault(in.PickValueInArray(kServices), behaviour);
  }
  const bool nil = in.ConsumeIntegral<uint8_t>() == 0;
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  hostsim::String s = nil ? hostsim::String() : host.newString(bytes, encoding);
  const int64_t locksBefore = nil ? 0 : host.stringLocks(s.get());
  CFStringRef made = RBString2CFString(s.get());
  if (!nil && host.stringLocks(s.get()) != locksBefore) {
    std::fprintf(stderr, "the host string's locks went from %lld to %lld\n",
                 static_cast<long long>(locksBefore), static_cast<long long>(host.stringLocks(s.get())));
    std::abort();
  }
  if (nil && made != nullptr) {
    std::fprintf(stderr, "a nil host string gave a CFString\n");
    std::abort();
  }
  if (made != nullptr) {
    Touch(made);
    CFRelease(made);
  }
  s.reset();
  harness.end("RBString2CFString");
  return 0;
}
