// Configuration of one simulated host: its version, how each service behaves,
// which sibling wrapper classes exist and how their base constructor stamps the tag.
#ifndef HOSTSIM_CONFIG_H
#define HOSTSIM_CONFIG_H

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>

namespace hostsim {

inline constexpr uint64_t kCFObjectTag = 0x52424346;  // "RBCF"
inline constexpr double kCurrentHostVersion = 2021.0;

// The name under which the byte-count method is loaded through "REALLoadGlobalMethod";
// configurable like a service.
inline constexpr const char kLenBDeclaration[] = "LenB( s as string ) as integer";

enum class ServiceMode {
  Present,      // looked up and working
  Absent,       // the resolver answers null for it
  AnswersNull,  // found, but every call fails quietly: null, 0, false, or no effect
  Throws,       // found, but every call throws `exception` into the caller
};

struct ServiceBehaviour {
  ServiceMode mode = ServiceMode::Present;
  std::exception_ptr exception;  // for Throws
  // For AnswersNull and Throws: this many calls still work before the fault
  // starts (0: from the first call). Counted from when the behaviour is set.
  int64_t workingCalls = 0;
};

// Per sibling wrapper class (by the name of the instance's own class, so a
// plug-in's subclass of CFObjectKQZ such as "CFBundleKQZ" can be set too).
struct TagStamp {
  bool stamps = true;
  uint64_t value = kCFObjectTag;
};

struct HostConfig {
  // The host version; nullopt: the host lacks "REALGetRBVersion". NaN is allowed.
  std::optional<double> version = kCurrentHostVersion;
  std::map<std::string, ServiceBehaviour> services;  // by service name; missing: Present
  std::map<std::string, bool> siblingPresent;        // missing: present
  std::map<std::string, TagStamp> tagStamps;         // missing: stamps kCFObjectTag
  // False: service calls are counted but not kept one by one (long benchmark
  // and fuzz runs); look-ups are always kept.
  bool keepCallLog = true;

  HostConfig &withVersion(double v) {
    version = v;
    return *this;
  }
  HostConfig &withoutVersion() {
    version.reset();
    return *this;
  }
  HostConfig &lacks(const std::string &service) {
    services[service] = {ServiceMode::Absent, nullptr, 0};
    return *this;
  }
  HostConfig &answersNull(const std::string &service, int64_t workingCalls = 0) {
    services[service] = {ServiceMode::AnswersNull, nullptr, workingCalls};
    return *this;
  }
  HostConfig &throws(const std::string &service, std::exception_ptr e, int64_t workingCalls = 0) {
    services[service] = {ServiceMode::Throws, std::move(e), workingCalls};
    return *this;
  }
  // throwsValue("REALBuildString", std::out_of_range("index")), or an int.
  template <class E>
  HostConfig &throwsValue(const std::string &service, E e, int64_t workingCalls = 0) {
    return throws(service, std::make_exception_ptr(std::move(e)), workingCalls);
  }
  HostConfig &withoutCallLog() {
    keepCallLog = false;
    return *this;
  }
  HostConfig &withoutSibling(const std::string &className) {
    siblingPresent[className] = false;
    return *this;
  }
  HostConfig &stampTag(const std::string &className, bool stamps, uint64_t value = kCFObjectTag) {
    tagStamps[className] = {stamps, value};
    return *this;
  }
};

}  // namespace hostsim

#endif
