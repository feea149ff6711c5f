// The reference's tables of what host code sees: every row's call is made in
// its situation through the loaded plug-in, and the answer, written in the
// table's own words, must be the row's. A row whose situation or call this
// test cannot make fails, so no claim goes unchecked.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cf_render.h"
#include "framework_rules.h"
#include "hostsim/host.h"
#include "reference_notes.h"
#include "string_argument.h"

namespace kqzhost {
namespace {

namespace fs = std::filesystem;

// Each row of the built-in notes' answers table becomes one parameterized test. Make finds the
// row's situation by its exact text, parses the call cell, lets the situation's builder lay out
// files in a Scratch, and loads the plug-in into a simulated host configured by the resulting
// Scene. It then creates the bundle, sends the call to the bundle, the class or the global
// functions, and has Seen word the result. The test compares that text with the row's last cell,
// so the wording in Situations and Seen must match the notes exactly.
const std::string kSampleApp = std::string(KQZ_EXAMPLES_DIR) + "/Sample.app";

constexpr char kPlist[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";

// A folder of files for one situation, removed afterwards.
class Scratch {
 public:
  // The process id keeps test processes running side by side apart, and the counter does the same
  // for Scratches within one process, as in kqz-answers-4711-3 for the third.
  Scratch() : root_(fs::temp_directory_path() / ("kqz-answers-" + std::to_string(getpid()) + "-" + Next())) {
    fs::create_directories(root_);
  }
  ~Scratch() {
    // The overload taking an error code does not throw on a file-system error, which in a
    // destructor would end the program. A folder that cannot be removed stays behind.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Folder(const std::string &relative) {
    fs::create_directories(root_ / relative);
    return (root_ / relative).string();
  }
  void File(const std::string &relative, const std::string &text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  // Creates nothing, which is what lets a situation name a folder that does not exist.
  std::string Path(const std::string &relative) const { return (root_ / relative).string(); }

 private:
  static std::string Next() {
    static int count = 0;
    return std::to_string(++count);
  }
  fs::path root_;
};

// Where a call is made: the bundle's folder (empty for an object that holds
// no bundle) and how the host behaves.
struct Scene {
  std::string folder;
  bool emptyObject = false;
  // Read when the host is constructed, so a builder must set its faults before it returns the
  // Scene.
  hostsim::HostConfig config;
};

Scene At(std::string folder) {
  Scene scene;
  scene.folder = std::move(folder);
  return scene;
}

Scene EmptyObject() {
  Scene scene;
  scene.emptyObject = true;
  return scene;
}

using Build = std::function<Scene(Scratch &)>;

// The keys are the situation cells of the table, after PlainCell. A builder runs anew for each row
// with that row's own Scratch, so rows sharing a situation do not share files. Rewording a
// situation in the notes needs the same change here, or its rows fail.
const std::map<std::string, Build> &Situations() {
  static const std::map<std::string, Build> situations = {
      {"the sample application", [](Scratch &) { return At(kSampleApp); }},
      {"an empty folder X.bundle", [](Scratch &s) { return At(s.Folder("X.bundle")); }},
      {"a folder that does not exist", [](Scratch &s) { return At(s.Path("Gone.app")); }},
      {"New CFBundleKQZ, which holds no bundle", [](Scratch &) { return EmptyObject(); }},
      {"an application whose CFBundleVersion is \"1.10\"",
       [](Scratch &s) {
         s.File("X.app/Contents/Info.plist",
                std::string(kPlist) + "<key>CFBundleVersion</key><string>1.10</string></dict></plist>\n");
         return At(s.Path("X.app"));
       }},
      {"an application whose CFBundleVersion is \"99.9.9\"",
       [](Scratch &s) {
         s.File("X.app/Contents/Info.plist",
                std::string(kPlist) + "<key>CFBundleVersion</key><string>99.9.9</string></dict></plist>\n");
         return At(s.Path("X.app"));
       }},
      {"an application X.app/Contents/Info.plist without PkgInfo",
       [](Scratch &s) {
         s.File("X.app/Contents/Info.plist",
                std::string(kPlist) + "<key>CFBundleName</key><string>X</string></dict></plist>\n");
         return At(s.Path("X.app"));
       }},
      {"a framework X.framework/Resources/Info.plist without PkgInfo",
       [](Scratch &s) {
         s.File("X.framework/Resources/Info.plist",
                std::string(kPlist) + "<key>CFBundleName</key><string>X</string></dict></plist>\n");
         return At(s.Path("X.framework"));
       }},
      {"an application X.app/Contents/ without Info.plist",
       [](Scratch &s) { return At(s.Folder("X.app/Contents")); }},
      {"an application whose Info.plist is not a property list",
       [](Scratch &s) {
         s.File("X.app/Contents/Info.plist", "<plist><dict><key>broken\n");
         return At(s.Path("X.app"));
       }},
      {"an application whose Localizable.strings holds an array under Tags",
       [](Scratch &s) {
         s.File("X.app/Contents/Info.plist",
                std::string(kPlist) +
                    "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>\n");
         // The strings file uses the old property-list syntax, where parentheses hold an array,
         // and pairs the array with one ordinary string.
         s.File("X.app/Contents/Resources/Localizable.strings",
                "\"Tags\" = (\"a\", \"b\");\n\"Name\" = \"X\";\n");
         return At(s.Path("X.app"));
       }},
      // The host's string service throws into the plug-in, as a failing
      // allocation or index inside the build does.
      {"the sample application, when memory runs out while the String is built",
       [](Scratch &) {
         // The fault goes into the configuration because Make creates the host only after this
         // builder returns.
         Scene scene = At(kSampleApp);
         scene.config.throwsValue("REALBuildStringWithEncoding", std::bad_alloc());
         return scene;
       }},
      {"the sample application, when an index is out of range while the String is built",
       [](Scratch &) {
         Scene scene = At(kSampleApp);
         scene.config.throwsValue("REALBuildStringWithEncoding", std::out_of_range("index"));
         return scene;
       }},
  };
  return situations;
}

// "an application X.app/Contents/ ..." names the bundle folder X.app itself.
std::string BundleFolder(const Scene &scene) {
  const std::string marker = "/Contents";
  const auto at = scene.folder.rfind(marker);
  // Only a trailing marker is cut: /tmp/s/X.app/Contents becomes /tmp/s/X.app, while a path with
  // Contents in the middle stays whole. An empty folder has no match and stays empty.
  if (at != std::string::npos && at + marker.size() == scene.folder.size()) return scene.folder.substr(0, at);
  return scene.folder;
}

// An argument as a row writes it: Nil, a quoted text (a CFStringKQZ holding
// it), `folder` (a FolderItem of the situation's folder) or `url` (a CFURLKQZ
// of it).
struct CallArg {
  enum class Kind { kNil, kText, kFolder, kURL } kind = Kind::kNil;
  std::string text;
};

struct Call {
  std::string member;
  std::vector<CallArg> args;
};

// Where a member is called: a global function, a shared method of the class,
// or (every other) an instance method of the situation's bundle.
const std::set<std::string> kGlobals = {"CreateBundleKQZ", "GetBundleWithIdentifierKQZ", "GetAllBundlesKQZ",
                                        "CreateBundlesFromDirectoryKQZ", "kCFBundleKQZTypeID"};

bool IsShared(const std::string &member) {
  // The prefix at position 0 and Key at the end mark a constant such as kCFBundleVersionKey as
  // shared. kCFBundleKQZTypeID has the same prefix but another ending, so it is found in kGlobals
  // instead.
  const bool key = member.rfind("kCFBundle", 0) == 0 && member.size() > 3 &&
                   member.compare(member.size() - 3, 3, "Key") == 0;
  return key || member == "MainBundle";
}

// `Name`, `Name(Nil, "text", folder)`; the error goes to `error`.
Call ParseCall(const std::string &text, std::string &error) {
  Call call;
  const auto open = text.find('(');
  call.member = text.substr(0, open);
  if (open == std::string::npos) return call;
  size_t i = open + 1;
  while (i < text.size() && text[i] != ')') {
    while (text[i] == ' ' || text[i] == ',') ++i;
    if (text.compare(i, 3, "Nil") == 0) {
      call.args.push_back({CallArg::Kind::kNil, {}});
      i += 3;
    } else if (text.compare(i, 6, "folder") == 0) {
      call.args.push_back({CallArg::Kind::kFolder, {}});
      i += 6;
    } else if (text.compare(i, 3, "url") == 0) {
      call.args.push_back({CallArg::Kind::kURL, {}});
      i += 3;
    } else if (text[i] == '"') {
      // Text runs to the next quote, with no escapes. For Label("k") the opening quote is at 6 and
      // close is 8, so one character from 7 is taken and i moves to 9, the closing parenthesis.
      const auto close = text.find('"', i + 1);
      if (close == std::string::npos) break;
      call.args.push_back({CallArg::Kind::kText, text.substr(i + 1, close - i - 1)});
      i = close + 1;
    } else {
      // Make turns this into a row that cannot be made, so an unknown argument word fails the test
      // instead of being dropped.
      error = "cannot read the arguments of " + text;
      return call;
    }
  }
  return call;
}

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// The answer in the table's words.
std::string Seen(hostsim::Host &host, const hostsim::CallResult &result, const std::string &bundleParent) {
  // A raised exception is an answer a row can state, so it is tested before ok() can report a
  // failed call.
  if (result.exception) return "raises " + result.exception->className;
  if (!result.ok()) return "call failed: " + result.error;
  const std::string &declaration = result.declaration;
  auto endsWith = [&](const char *tail) {
    const std::string t = tail;
    // The size test comes first because the subtraction is unsigned and would wrap for a
    // declaration shorter than the tail.
    return declaration.size() >= t.size() &&
           declaration.compare(declaration.size() - t.size(), t.size(), t) == 0;
  };
  // The declared return type picks the result field to read. The comparison is case-sensitive,
  // hence both spellings.
  if (endsWith(" as Integer") || endsWith(" as integer")) return std::to_string(result.integer);
  if (endsWith(" as string") || endsWith(" as String"))
    return Quoted(result.string ? result.string.utf8() : "");
  // Past the integer and string returns, the result is taken as an object, so a null one reads as
  // Nil whatever its declared class.
  if (!result.object) return "Nil";
  const std::string cls = host.className(result.object.get());
  const Value value = RenderCFValue(host.cfRef(result.object.get()));
  if (cls == "CFStringKQZ") return cls + " " + Quoted(value.text);
  if (cls == "CFDictionaryKQZ") return cls + (value.members.empty() ? ", empty" : ", not empty");
  if (cls == "CFArrayKQZ") return cls + (value.items.empty() ? ", empty" : ", not empty");
  if (cls == "CFURLKQZ") {
    const std::string prefix = "file://" + bundleParent + "/";
    std::string url = value.text;
    if (url.rfind(prefix, 0) == 0) url = url.substr(prefix.size());
    return cls + " of " + url;
  }
  return cls;
}

struct Outcome {
  std::string seen;
  std::string error;  // the row cannot be made
};

Outcome Make(const AnswerRow &row) {
  const auto situation = Situations().find(PlainCell(row.situation));
  if (situation == Situations().end()) return {{}, "no such situation in this test: " + row.situation};
  std::string error;
  const Call call = ParseCall(PlainCell(row.call), error);
  if (!error.empty()) return {{}, error};
  // Declared before the host and the bundle, so it is destroyed after them and the files outlive
  // both.
  Scratch scratch;
  const Scene scene = situation->second(scratch);
  hostsim::Host host(scene.config);
  const hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);
  if (!loaded.ok) return {{}, "load failed: " + loaded.error};
  const std::string folder = BundleFolder(scene);
  const std::string parent = fs::path(folder).parent_path().string();
  const bool instance = kGlobals.count(call.member) == 0 && !IsShared(call.member);
  // The situation's bundle, held for the whole call (so the framework knows it).
  hostsim::Object bundle;
  if (scene.emptyObject) {
    bundle = host.newObject("CFBundleKQZ");
  } else if (!scene.folder.empty()) {
    hostsim::CallResult made = host.callGlobal("CreateBundleKQZ", {host.newFolderItem(folder)});
    bundle = std::move(made.object);
  }
  // A missing bundle is an obstacle only for an instance method, which has nothing to be called
  // on. Global and shared calls go ahead without one.
  if (instance && !bundle) return {{}, "no bundle for the situation: " + row.situation};
  // Holds the argument objects until Make returns, past the call that uses them.
  std::vector<hostsim::Object> keep;
  std::vector<hostsim::Arg> args;
  for (const auto &arg : call.args) {
    switch (arg.kind) {
      case CallArg::Kind::kNil:
        // A nil argument carries a class name. args is still empty for the first argument, so
        // CreateBundlesFromDirectoryKQZ(Nil, Nil) would pass a CFURLKQZ and then a CFStringKQZ.
        args.push_back(hostsim::Arg::nil(
            call.member == "CreateBundlesFromDirectoryKQZ" && args.empty() ? "CFURLKQZ" : "CFStringKQZ"));
        // Skips the push after the switch, which adds keep.back(). Nil puts nothing into keep, so
        // that would repeat an earlier argument or read from an empty vector.
        continue;
      case CallArg::Kind::kText:
        keep.push_back(MakeStringArgument(host, arg.text));
        break;
      case CallArg::Kind::kFolder:
        keep.push_back(host.newFolderItem(folder));
        break;
      case CallArg::Kind::kURL: {
        // Create functions hand over ownership, so both references are released here, once
        // newWrapper has been given the URL. The final true marks the path as a directory.
        CFStringRef path = CFStringCreateWithCString(nullptr, folder.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        keep.push_back(host.newWrapper("CFURLKQZ", url));
        CFRelease(url);
        CFRelease(path);
        break;
      }
    }
    args.push_back(hostsim::Arg(keep.back()));
  }
  hostsim::CallResult result = instance ? host.callMethod(bundle, call.member, std::move(args))
                               : IsShared(call.member)
                                   ? host.callShared("CFBundleKQZ", call.member, std::move(args))
                                   : host.callGlobal(call.member, std::move(args));
  return {Seen(host, result, parent), {}};
}

std::vector<AnswerRow> Rows() {
  const NotesOutcome notes = ParseReferenceNotes(BuiltInReferenceNotes());
  // Throwing stops the run while the tests are being registered; returning no rows would just
  // leave the suite without cases.
  if (!notes.error.empty()) throw std::runtime_error(notes.error);
  return notes.notes.answers;
}

class ReferenceAnswerTest : public testing::TestWithParam<AnswerRow> {};

// The reference speaks of macOS. An installed framework looks for the
// executable in Contents/ under its platform's name, and the sample has
// MacOS/ only: there the answer is Nil.
std::string SeenOnThisFramework(const std::string &sees) {
  if (std::string(framework_rules::kExecutablesFolder) != "MacOS" &&
      sees.find("/Contents/MacOS/") != std::string::npos)
    return "Nil";
  return sees;
}

TEST_P(ReferenceAnswerTest, HostCodeSeesWhatTheReferenceSays) {
  const AnswerRow &row = GetParam();
  const Outcome outcome = Make(row);
  ASSERT_EQ(outcome.error, "") << row.call << " | " << row.situation;
  EXPECT_EQ(outcome.seen, SeenOnThisFramework(PlainCell(row.sees))) << row.call << " | " << row.situation;
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceAnswerTest, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<AnswerRow> &info) {
                           // The index comes first because several rows can share a member and
                           // gtest needs unique names. The loop keeps only letters and digits,
                           // which gtest accepts in a test name.
                           std::string name = std::to_string(info.index) + "_";
                           for (const char c : info.param.member) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// The table is not empty, and it speaks of the claims it exists for.
TEST(ReferenceAnswers, CoverTheMembersWhoseAnswersWereMisstated) {
  std::set<std::string> members;
  for (const auto &row : Rows()) members.insert(row.member);
  for (const char *member : {"GetInfoDictionary", "PackageMacType", "PackageMacCreator", "LocalizedString"}) {
    EXPECT_EQ(members.count(member), 1u) << member;
  }
}

}  // namespace
}  // namespace kqzhost
