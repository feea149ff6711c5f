// kqz-host's report of an info dictionary: rendering the dictionary into the
// tool's value and writing it as JSON and as aligned lines. The cost per key
// should not grow with the number of keys (compare items_per_second at 1k and
// 100k keys).
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>

#include <string>

#include "cf_render.h"
#include "inspect_command.h"
#include "json_writer.h"

namespace {

CFDictionaryRef MakeDictionary(int64_t keys) {
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (int64_t i = 0; i < keys; ++i) {
    const std::string key = "Key" + std::to_string(i);
    const std::string value = "value " + std::to_string(i);
    CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
    CFStringRef v = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
    CFDictionarySetValue(dictionary, k, v);
    CFRelease(k);
    CFRelease(v);
  }
  return dictionary;
}

void BM_ToolReport_InfoDictionary(benchmark::State &state) {
  const int64_t keys = state.range(0);
  CFDictionaryRef dictionary = MakeDictionary(keys);
  for (auto _ : state) {
    kqzhost::Value document = kqzhost::Value::Object();
    document.Set("hostVersion", kqzhost::Value::Real(2021.0));
    const kqzhost::Value &info = document.Set("infoDictionary", kqzhost::RenderCFValue(dictionary));
    if (static_cast<int64_t>(info.members.size()) != keys) {
      state.SkipWithError("keys lost in the rendering");
      break;
    }
    const std::string json = kqzhost::WriteJson(document);
    const std::string text = kqzhost::InspectText(document);
    benchmark::DoNotOptimize(json.data());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * keys);
  CFRelease(dictionary);
}
BENCHMARK(BM_ToolReport_InfoDictionary)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
