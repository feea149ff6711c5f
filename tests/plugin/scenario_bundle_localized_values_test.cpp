// LocalizedString on table entries that are not strings: the framework hands
// them back as stored (arrays, dictionaries, data, numbers, the plural rules
// of a .stringsdict); host code still gets a CFStringKQZ holding a string,
// the fall-back of a missing key, and nothing is leaked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"

namespace {

using hostsim::Arg;
using hostsim::Object;

const char kPairs[] = "\"Arr\" = (\"a\", \"b\"); \"Dict\" = { k = v; }; \"Data\" = <0102>;\n";
const char kPlurals[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Plural</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@n@</string></dict>
<key>Num</key><integer>7</integer>
</dict></plist>)";

// The bundle's own en.lproj table, with the entries above beside its "Hello".
void AddEntries(const BundleTree &tree) {
  const auto folder = tree.path() / "Contents" / "Resources" / "en.lproj";
  std::ofstream(folder / "Localizable.strings", std::ios::app) << kPairs;
  std::ofstream(folder / "Localizable.stringsdict") << kPlurals;
}

// A form of LocalizedString: its arguments after the key (null: nil).
struct Form {
  const char *name;
  std::vector<const char *> after;  // value, table name
  bool answersValue;                // else the key
};

const Form kForms[] = {
    {"KeyAlone", {}, false},
    {"WithValue", {"FB"}, true},
    {"WithEmptyValue", {""}, false},
    {"WithNilValue", {nullptr}, false},
    {"WithValueAndTable", {"FB", "Localizable"}, true},
    {"WithNilValueAndTable", {nullptr, "Localizable"}, false},
};

const char *const kKeys[] = {"Arr", "Dict", "Data", "Num", "Plural"};

TEST(LocalizedNonStringValues, AnswerAsAMissingKeyDoes) {
  BundleTree tree;
  AddEntries(tree);
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  CFBundleRef ref = host.refOf<CFBundleRef>(bundle);
  for (const char *key : kKeys) {
    Object keyObject = host.wrapString(key);
    // The stored entry, as the framework returns it: watched, so a +1 the
    // method failed to give back shows in the audit.
    CFTypeRef stored = CFBundleCopyLocalizedString(ref, host.refOf<CFStringRef>(keyObject), nullptr, nullptr);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(CFGetTypeID(stored), CFStringGetTypeID()) << key << ": the fixture must hold a non-string";
    host->watch(stored, key);
    for (const Form &form : kForms) {
      std::vector<Object> held;
      std::vector<Arg> args{keyObject};
      for (const char *text : form.after) {
        if (text == nullptr) {
          args.push_back(Arg::nil("CFStringKQZ"));
        } else {
          held.push_back(host.wrapString(text));
          args.push_back(held.back());
        }
      }
      hostsim::CallResult result = host->callMethod(bundle, "LocalizedString", args);
      ASSERT_TRUE(result.ok()) << key << "/" << form.name << ": " << result.error;
      ASSERT_TRUE(result.object) << key << "/" << form.name;
      EXPECT_EQ(host->className(result.object.get()), "CFStringKQZ") << key << "/" << form.name;
      auto got = static_cast<CFStringRef>(host->cfRef(result.object.get()));
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(CFGetTypeID(got), CFStringGetTypeID()) << key << "/" << form.name;
      EXPECT_EQ(TextOf(got), form.answersValue ? "FB" : key) << key << "/" << form.name;
    }
    hostsim::Audit audit = host->audit();
    EXPECT_TRUE(audit.clean()) << key << ": " << audit.text();
    host->unwatch(stored);
    CFRelease(stored);
  }
  // A string entry still comes back as itself.
  hostsim::CallResult hello = host->callMethod(bundle, "LocalizedString", {host.wrapString("Hello")});
  ASSERT_TRUE(hello.object);
  EXPECT_EQ(TextOf(static_cast<CFStringRef>(host->cfRef(hello.object.get()))), "Hello, world");
}

}  // namespace
