// Fuzzes REALBuildUnicodeString: any bytes, byte count (never beyond the
// input), encoding, host version, debug switch, and build services that fail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bridge/build_string.h"
#include "frame/accessors.h"
#include "support/static_host.h"

namespace {

// Every encoding the function treats apart, and neighbours of them.
constexpr uint32_t kEncodings[] = {0,          0x0100,     0x0201, 0x0500,     0xFFFF,    0x0600,
                                   0x08000100, 0x0C000100, 0x0202, 0x10000100, 0x1C000100};

// The services the build paths call. A failing unlock service leaves locks by
// necessity; the fault-injection tests cover it, not this fuzzer.
const char *const kServices[] = {"REALBuildStringWithEncoding", "REALBuildString", "REALSetStringEncoding",
                                 "REALConvertString"};

uint32_t PickEncoding(FuzzedDataProvider &in) {
  if (in.ConsumeBool()) return in.ConsumeIntegral<uint32_t>();
  return in.PickValueInArray(kEncodings);
}

void MaybeFault(FuzzedDataProvider &in, fuzz::StaticHost &harness) {
  const uint8_t choice = in.ConsumeIntegral<uint8_t>();
  if (choice < 160) return;  // mostly a host that works
  hostsim::ServiceBehaviour behaviour;
  behaviour.workingCalls = in.ConsumeIntegralInRange<int64_t>(0, 2);
  if (choice < 208) {
    behaviour.mode = hostsim::ServiceMode::AnswersNull;
  } else {
    behaviour.mode = hostsim::ServiceMode::Throws;
    behaviour.exception = fuzz::ExceptionAt(in.ConsumeIntegral<uint8_t>());
  }
  harness.fault(in.PickValueInArray(kServices), std::move(behaviour));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::StaticHost &harness = fuzz::TheStaticHost();
  FuzzedDataProvider in(data, size);
  const double version = fuzz::HostVersionAt(in.ConsumeIntegral<uint8_t>());
  hostsim::Host &host = harness.begin(version, in.ConsumeBool());
  const uint32_t encoding = PickEncoding(in);
  MaybeFault(in, harness);
  const bool nullData = in.ConsumeIntegral<uint8_t>() == 0;
  // The rest is the text; the count may stop short of it, never go past it.
  std::vector<uint8_t> text = in.ConsumeRemainingBytes<uint8_t>();
  const int64_t count = text.empty() ? 0 : static_cast<int64_t>(text.size() - (text.back() % 4 == 0 ? 1 : 0));

  REALstring made = REALBuildUnicodeString(nullData ? nullptr : text.data(), count, encoding);
  if (made != nullptr) {
    if (host.stringLocks(made) != 1) {
      std::fprintf(stderr, "a built string carries %lld locks, not the caller's one\n",
                   static_cast<long long>(host.stringLocks(made)));
      std::abort();
    }
    REALUnlockString(made);
  }
  harness.end("REALBuildUnicodeString");
  return 0;
}
