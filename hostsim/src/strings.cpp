// Host strings as the services and host code use them: locks taken and
// dropped, hand-overs, conversion between encodings and the host's own CFString
// conversion. The string table keeps them.
#include <CoreFoundation/CoreFoundation.h>

#include "core.h"

namespace hostsim::detail {

REALstring Core::NewString(const void *bytes, size_t length, uint32_t enc) {
  return strings.Make(bytes, length, enc, nextSerial_++);
}

void Core::LockString(REALstring s, bool byHostCode) {
  HostString *hs = strings.Find(s);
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
  HostString *hs = strings.Find(s);
  if (!hs) {
    Fault(std::string(service) + ": not a live string " + HandleText(s));
    return;
  }
  // Each side can drop only locks of its own, so a plug-in cannot use up one that host code holds.
  LockCount::Drop drop = byHostCode ? hs->locks.DropHostCode() : hs->locks.DropPlugin();
  if (drop == LockCount::Drop::NotHeld) {
    Fault(std::string(service) + ": " + (byHostCode ? "host code" : "the plug-in") +
          " holds no lock on string \"" + hs->data.substr(0, hs->length) + "\"");
    return;
  }
  // Frees the string once the last lock is gone; hs and s are dead after this.
  if (drop == LockCount::Drop::Last) strings.Free(s);
}

String Core::HandOverString(REALstring s, const char *what) {
  if (!s) return String();
  HostString *hs = strings.Find(s);
  if (!hs) {
    Fault(std::string(what) + " returned a handle that is not a live string " + HandleText(s));
    return String();
  }
  // Moves one plug-in lock to host code. If there is none to move, the fault is reported and a
  // lock added anyway, so the returned String still has one of its own.
  if (!hs->locks.PluginToHostCode()) {
    Fault(std::string(what) + " returned a string without a lock for host code");
    hs->locks.AddHostCode();
  }
  return String(weak_from_this(), s);
}

String Core::HostStringRef(REALstring s) {
  HostString *hs = strings.Find(s);
  if (!hs) return String();
  // Adds a lock instead of moving one, so the plug-in's count stays as it was.
  hs->locks.AddHostCode();
  return String(weak_from_this(), s);
}

REALstring Core::ConvertString(REALstring s, uint32_t enc) {
  if (!s) return nullptr;
  HostString *hs = strings.Find(s);
  if (!hs) {
    Fault("REALConvertString: not a live string " + HandleText(s));
    return nullptr;
  }
  std::optional<std::string> converted =
      ConvertBytes(hs->data.substr(0, hs->length), hs->encoding.load(), enc);
  // A failed conversion answers null without a fault.
  if (!converted) return nullptr;
  // The result is a separate string with its own plug-in lock; the source keeps its locks and
  // bytes.
  return NewString(converted->data(), converted->size(), enc);
}

const void *Core::CopyCFString(REALstring s) {
  HostString *hs = strings.Find(s);
  if (!hs) {
    if (s) Fault("REALGetStringCFString: not a live string " + HandleText(s));
    return nullptr;
  }
  uint32_t enc = hs->encoding.load();
  const auto *bytes = reinterpret_cast<const UInt8 *>(hs->data.data());
  auto length = static_cast<CFIndex>(hs->length);
  if (enc == encoding::kUTF16) {
    // The count is in 16-bit units: 10 bytes make 5. The units are taken in machine order.
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(bytes), length / 2);
  }
  // CoreFoundation needs a real encoding, so bytes of unknown encoding are read as Mac Roman.
  if (enc == encoding::kUnknown) enc = kCFStringEncodingMacRoman;
  // The host keeps UTF-32 in machine order; CoreFoundation reads it unmarked as big-endian.
  if (enc == encoding::kUTF32)
    enc = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? kCFStringEncodingUTF32LE : kCFStringEncodingUTF32BE;
  // The false says that no byte-order mark is expected. CoreFoundation answers null when the bytes
  // do not fit the encoding.
  return CFStringCreateWithBytes(nullptr, bytes, length, enc, false);
}

}  // namespace hostsim::detail
