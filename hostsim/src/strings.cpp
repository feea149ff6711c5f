// Host strings: bytes, an encoding value and lock counts; conversion between
// encodings and the host's own CFString conversion.
#include <CoreFoundation/CoreFoundation.h>

#include "core.h"

namespace hostsim::detail {

HostString *Core::StringOf(REALstring s) const {
  if (!s) return nullptr;
  std::lock_guard<std::mutex> lock(stringsMutex_);
  if (!liveStrings_.count(s)) return nullptr;
  return reinterpret_cast<HostString *>(s);
}

REALstring Core::NewString(const void *bytes, size_t length, uint32_t enc) {
  auto *hs = new HostString();
  hs->magic = kStringMagic;
  if (length) hs->data.assign(static_cast<const char *>(bytes), length);
  hs->data.append(4, '\0');  // terminates text of every unit width
  hs->length = length;
  hs->encoding.store(enc);
  hs->serial = nextSerial_++;
  hs->locks.AddPlugin();
  REALstring s = reinterpret_cast<REALstring>(hs);
  std::lock_guard<std::mutex> lock(stringsMutex_);
  liveStrings_.insert(s);
  return s;
}

void Core::LockString(REALstring s, bool byHostCode) {
  HostString *hs = StringOf(s);
  if (!hs) {
    Fault("REALLockString: not a live string " + HandleText(s));
    return;
  }
  if (byHostCode) {
    hs->locks.AddHostCode();
  } else {
    hs->locks.AddPlugin();
  }
}

void Core::UnlockString(REALstring s, bool byHostCode, const char *service) {
  HostString *hs = StringOf(s);
  if (!hs) {
    Fault(std::string(service) + ": not a live string " + HandleText(s));
    return;
  }
  LockCount::Drop drop = byHostCode ? hs->locks.DropHostCode() : hs->locks.DropPlugin();
  if (drop == LockCount::Drop::NotHeld) {
    Fault(std::string(service) + ": " + (byHostCode ? "host code" : "the plug-in") +
          " holds no lock on string \"" + hs->data.substr(0, hs->length) + "\"");
    return;
  }
  if (drop != LockCount::Drop::Last) return;
  {
    std::lock_guard<std::mutex> lock(stringsMutex_);
    liveStrings_.erase(s);
  }
  delete hs;
}

String Core::HandOverString(REALstring s, const char *what) {
  if (!s) return String();
  HostString *hs = StringOf(s);
  if (!hs) {
    Fault(std::string(what) + " returned a handle that is not a live string " + HandleText(s));
    return String();
  }
  if (!hs->locks.PluginToHostCode()) {
    Fault(std::string(what) + " returned a string without a lock for host code");
    hs->locks.AddHostCode();
  }
  return String(weak_from_this(), s);
}

String Core::HostStringRef(REALstring s) {
  HostString *hs = StringOf(s);
  if (!hs) return String();
  hs->locks.AddHostCode();
  return String(weak_from_this(), s);
}

REALstring Core::ConvertString(REALstring s, uint32_t enc) {
  if (!s) return nullptr;
  HostString *hs = StringOf(s);
  if (!hs) {
    Fault("REALConvertString: not a live string " + HandleText(s));
    return nullptr;
  }
  std::optional<std::string> converted =
      ConvertBytes(hs->data.substr(0, hs->length), hs->encoding.load(), enc);
  if (!converted) return nullptr;
  return NewString(converted->data(), converted->size(), enc);
}

const void *Core::CopyCFString(REALstring s) {
  HostString *hs = StringOf(s);
  if (!hs) {
    if (s) Fault("REALGetStringCFString: not a live string " + HandleText(s));
    return nullptr;
  }
  uint32_t enc = hs->encoding.load();
  const auto *bytes = reinterpret_cast<const UInt8 *>(hs->data.data());
  auto length = static_cast<CFIndex>(hs->length);
  if (enc == encoding::kUTF16) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(bytes), length / 2);
  }
  if (enc == encoding::kUnknown) enc = kCFStringEncodingMacRoman;
  // The host keeps UTF-32 in machine order; CoreFoundation reads it unmarked as big-endian.
  if (enc == encoding::kUTF32)
    enc = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? kCFStringEncodingUTF32LE : kCFStringEncodingUTF32BE;
  return CFStringCreateWithBytes(nullptr, bytes, length, enc, false);
}

size_t Core::LiveStringCount() const {
  std::lock_guard<std::mutex> lock(stringsMutex_);
  return liveStrings_.size();
}

}  // namespace hostsim::detail
