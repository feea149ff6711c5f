// Fuzzes AddClassParameter and the setter splice on declarations and class
// names of any length, against a model of the splice rules: the result is the
// full splice cut to the buffer's limit, and never longer than 999 characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/class_extension.h"
#include "support/static_host.h"

namespace {

constexpr size_t kMaxResult = kDeclarationBufferSize - 1;  // appended at the end
constexpr size_t kMaxSplice = kDeclarationBufferSize - 2;  // spliced inside the text

struct Splice {
  size_t point;      // where the text was cut; npos: appended at the end
  std::string full;  // the result before any cut
};

// The untruncated results the rules allow (an empty parameter list may get
// either the literal ", " or a well-formed list).
std::vector<Splice> ClassParameterModel(const std::string &d, const std::string &c) {
  const size_t p = d.find_first_of(" (");
  if (p == std::string::npos) return {{std::string::npos, d + "(extends ref as " + c + ")"}};
  const std::string head = d.substr(0, p);
  if (d[p] == ' ') return {{p, head + "(extends ref as " + c + ")" + d.substr(p)}};
  const std::string rest = d.substr(p + 1);
  std::vector<Splice> allowed{{p, head + "(extends ref as " + c + ", " + rest}};
  if (!rest.empty() && rest[0] == ')') allowed.push_back({p, head + "(extends ref as " + c + rest});
  return allowed;
}

std::vector<Splice> SetterModel(const std::string &t) {
  const size_t q = t.find(')');
  if (q != std::string::npos) {
    std::vector<Splice> allowed{{q, t.substr(0, q) + ", assigns value" + t.substr(q + 1) + ")"}};
    if (q >= 2 && t.compare(q - 2, 2, ", ") == 0) {
      allowed.push_back({q - 2, t.substr(0, q - 2) + ", assigns value" + t.substr(q + 1) + ")"});
    }
    if (q >= 1 && t[q - 1] == '(')
      allowed.push_back({q, t.substr(0, q) + "assigns value" + t.substr(q + 1) + ")"});
    return allowed;
  }
  const size_t b = t.find(' ');
  if (b == std::string::npos) return {};
  return {{b, t.substr(0, b) + "(assigns value" + t.substr(b) + ")"}};
}

// The cut the buffer makes: a splice point up to 998 gives exactly the first
// 998 characters of a longer result; past it only a prefix is promised.
bool Fits(const Splice &model, const std::string &got) {
  if (got.size() > kMaxResult || model.full.compare(0, got.size(), got) != 0) return false;
  if (model.point == std::string::npos) return got.size() == std::min(model.full.size(), kMaxResult);
  if (model.point <= kMaxSplice) return got.size() == std::min(model.full.size(), kMaxSplice);
  return true;
}

[[noreturn]] void Finding(const char *what, const std::string &input, const char *got) {
  std::fprintf(stderr, "%s\n  input (%zu): %.200s\n  got (%zu): %.200s\n", what, input.size(), input.c_str(),
               got ? std::strlen(got) : 0, got ? got : "(null)");
  std::abort();
}

void Check(const char *what, const std::vector<Splice> &allowed, const std::string &input, const char *got) {
  if (got == nullptr) Finding(what, input, got);
  for (const Splice &model : allowed) {
    if (Fits(model, got)) return;
  }
  Finding(what, input, got);
}

// Stretches a text to a length around the buffer limit, where the cut rules bite.
std::string Stretch(std::string text, uint8_t how) {
  if (how < 128 || text.empty()) return text;
  const size_t target = 960 + (how & 0x3F);  // 960 ... 1023
  std::string out;
  while (out.size() < target) out += text;
  out.resize(target);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::StaticHost &harness =
      fuzz::TheStaticHost();  // the "no parenthesis" message goes to the log writer
  harness.begin(2015.0, false);
  FuzzedDataProvider in(data, size);
  const uint8_t stretchName = in.ConsumeIntegral<uint8_t>();
  const uint8_t stretchDeclaration = in.ConsumeIntegral<uint8_t>();
  std::string className = Stretch(in.ConsumeRandomLengthString(1200), stretchName);
  std::string declaration = Stretch(in.ConsumeRemainingBytesAsString(), stretchDeclaration);
  // The host's texts end at their first NUL.
  className.resize(std::strlen(className.c_str()));
  declaration.resize(std::strlen(declaration.c_str()));

  ZeroedPtr<char> spliced = AddClassParameter(declaration.c_str(), className.c_str());
  Check("AddClassParameter broke its rules", ClassParameterModel(declaration, className), declaration,
        spliced.get());

  // The setter splice of what AddClassParameter made, as a setter gets it, and
  // of the raw text, as any text may reach it.
  for (const std::string &text : {std::string(spliced.get()), declaration}) {
    const std::vector<Splice> allowed = SetterModel(text);
    ZeroedPtr<char> setter = MakeSetterDeclaration(text.c_str());
    if (allowed.empty()) {
      if (setter) Finding("the setter splice accepted a text without ')' or ' '", text, setter.get());
      continue;
    }
    Check("the setter splice broke its rules", allowed, text, setter.get());
  }
  harness.end("class parameter");
  return 0;
}
