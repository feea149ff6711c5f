// The object runtime: the type registry, the live-object count and the
// functions every CoreFoundation object answers (retain, release, equality).
#include "runtime/runtime.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace cfstandin {
namespace {

struct TypeRegistry {
  std::mutex lock;
  // Index i holds the name of type identifier i + 1; the root type is 1.
  // A deque: names never move, so TypeName can hand out their pointers.
  std::deque<std::string> names{"CFType"};
};

TypeRegistry &Registry() {
  static TypeRegistry *registry = new TypeRegistry;  // never freed: types live for the process
  return *registry;
}

std::atomic<long> &LiveObjects() {
  static std::atomic<long> count{0};
  return count;
}

}  // namespace

CFTypeID RegisterType(const char *name) {
  TypeRegistry &registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.names.emplace_back(name != nullptr ? name : "");
  return registry.names.size();
}

const char *TypeName(CFTypeID typeID) {
  TypeRegistry &registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (typeID == 0 || typeID > registry.names.size()) return nullptr;
  return registry.names[typeID - 1].c_str();
}

long LiveObjectCount() { return LiveObjects().load(std::memory_order_relaxed); }

Object::Object(CFTypeID typeID) : typeID_(typeID) { LiveObjects().fetch_add(1, std::memory_order_relaxed); }

Object::~Object() {
  if (!constant_) LiveObjects().fetch_sub(1, std::memory_order_relaxed);
}

void Object::MakeConstant() {
  if (constant_) return;
  constant_ = true;
  LiveObjects().fetch_sub(1, std::memory_order_relaxed);
}

std::string Object::Describe() const {
  char text[96];
  const char *name = TypeName(typeID_);
  std::snprintf(text, sizeof text, "<%s %p>", name != nullptr ? name : "CFType",
                static_cast<const void *>(this));
  return text;
}

CFTypeRef RetainObject(CFTypeRef ref) {
  Object *object = FromRef(ref);
  if (object != nullptr && !object->IsConstant()) object->Retain();
  return ref;
}

bool EqualObjects(CFTypeRef a, CFTypeRef b) {
  const Object *first = FromRef(a);
  const Object *second = FromRef(b);
  if (first == nullptr || second == nullptr) return false;
  if (first == second) return true;
  return first->typeID() == second->typeID() && first->Equals(*second);
}

CFHashCode HashObject(CFTypeRef ref) {
  const Object *object = FromRef(ref);
  return object != nullptr ? object->Hash() : 0;
}

}  // namespace cfstandin

using cfstandin::FromRef;

extern "C" {

CFTypeRef CFRetain(CFTypeRef cf) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::RetainObject(cf);
}

void CFRelease(CFTypeRef cf) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::ReleaseObject(cf);
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Object *object = FromRef(cf);
  if (object == nullptr) return 0;
  // Constants never go away; report a large, fixed count as the real runtime does.
  return object->IsConstant() ? 0x7fffffffL : object->RetainCount();
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Object *object = FromRef(cf);
  return object != nullptr ? object->typeID() : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::EqualObjects(cf1, cf2);
}

CFHashCode CFHash(CFTypeRef cf) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::HashObject(cf);
}

}  // extern "C"
