// URLs: file-system paths to escaped absolute file URLs and back, parsing
// and validation of URL strings, resolution against a base, path parts.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "cf_test_support.h"

using cftest::Held;
using cftest::NewString;
using cftest::Utf8;

namespace {

// Checks CoreFoundation's URL functions, mostly with tables of inputs and expected strings. The
// path cases make a round trip: a path becomes a URL, and the path read back and a URL parsed from
// its string must both agree with it. The other tests cover relative paths, byte buffers,
// validation, resolution against a base, path parts and equality. Objects that Create and Copy
// calls are expected to return go into Held, while what Get calls return is borrowed from its URL.
// The tests share no state but the process's working directory, which one of them changes and puts
// back.
struct PathCase {
  const char *name;
  const char *path;
  bool isDirectory;
  std::optional<std::string> url;  // nullopt: no URL
  std::string fileSystemPath;      // CFURLCopyFileSystemPath of the result
};

class FileSystemPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FileSystemPathTest, MakesEscapedAbsoluteFileUrl) {
  const PathCase &c = GetParam();
  Held<CFStringRef> path(NewString(c.path));
  Held<CFURLRef> url(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(), kCFURLPOSIXPathStyle, c.isDirectory));
  // Only the Empty case ends here; everything below needs a real URL.
  if (!c.url) {
    EXPECT_EQ(url.get(), nullptr);
    return;
  }
  ASSERT_NE(url.get(), nullptr);
  EXPECT_EQ(CFGetTypeID(url.get()), CFURLGetTypeID());
  // A percent sign in the path must itself be escaped, or reading the URL back would take it for
  // the start of an escape: /a%b#c?d gives %25, %23 and %3F, and the path read back must hold the
  // plain characters again.
  EXPECT_EQ(Utf8(CFURLGetString(url.get())), *c.url);
  Held<CFStringRef> back(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle));
  // Compared with its own field and not with the input path, because a closing slash is lost on
  // the way: /tmp/x/ comes back as /tmp/x.
  EXPECT_EQ(Utf8(back.get()), c.fileSystemPath);
  EXPECT_EQ(CFURLHasDirectoryPath(url.get()), c.url->back() == '/');
  // The URL string parses to an equal URL.
  Held<CFURLRef> parsed(CFURLCreateWithString(kCFAllocatorDefault, CFURLGetString(url.get()), nullptr));
  EXPECT_TRUE(CFEqual(parsed.get(), url.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileSystemPathTest,
    ::testing::Values(PathCase{"Plain", "/tmp/file.txt", false, "file:///tmp/file.txt", "/tmp/file.txt"},
                      PathCase{"Space", "/tmp/a b", false, "file:///tmp/a%20b", "/tmp/a b"},
                      PathCase{"Directory", "/Applications/X.app", true, "file:///Applications/X.app/",
                               "/Applications/X.app"},
                      PathCase{"TrailingSlashNotDirectory", "/tmp/x/", false, "file:///tmp/x", "/tmp/x"},
                      PathCase{"Root", "/", false, "file:///", "/"},
                      PathCase{"RootDirectory", "/", true, "file:///", "/"},
                      // The path is kept as given: nothing is resolved.
                      PathCase{"DotSegments", "/a/./b/../c", false, "file:///a/./b/../c", "/a/./b/../c"},
                      PathCase{"DoubleSlashes", "/a//b///c", true, "file:///a//b///c/", "/a//b///c"},
                      PathCase{"AboveRoot", "/../../x", false, "file:///../../x", "/../../x"},
                      PathCase{"TrailingSlashesNotDirectory", "/a//", false, "file:///a", "/a"},
                      PathCase{"NonAscii", "/K\xC3\xA4se", false, "file:///K%C3%A4se", "/K\xC3\xA4se"},
                      PathCase{"Delimiters", "/a%b#c?d", false, "file:///a%25b%23c%3Fd", "/a%b#c?d"},
                      PathCase{"KeptPathCharacters", "/a;b=c&d@e:f+g,h'(i)~j!k$", false,
                               "file:///a;b=c&d@e:f+g,h'(i)~j!k$", "/a;b=c&d@e:f+g,h'(i)~j!k$"},
                      PathCase{"Brackets", "/[x]", false, "file:///%5Bx%5D", "/[x]"},
                      PathCase{"Empty", "", false, std::nullopt, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A relative path gives a relative URL (kept as given) whose base is the
// working directory; its absolute form resolves the dots.
TEST(FileSystemPath, RelativePathResolvesAgainstWorkingDirectory) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir("/usr"), 0);
  Held<CFURLRef> url(
      CFURLCreateWithFileSystemPath(nullptr, CFSTR("lib/../share/x y"), kCFURLPOSIXPathStyle, true));
  Held<CFURLRef> dot(CFURLCreateWithFileSystemPath(nullptr, CFSTR("."), kCFURLPOSIXPathStyle, true));
  // Put back once both URLs exist and before the loop, whose ASSERT can leave the function;
  // otherwise a failed check there would leave later tests running in /usr. The base checked below
  // must still be /usr, so it has to be fixed when the URL is made.
  ASSERT_EQ(chdir(saved), 0);
  const struct {
    CFURLRef url;
    const char *text;
    const char *absolute;
  } cases[] = {{url.get(), "lib/../share/x%20y/", "file:///usr/share/x%20y/"},
               {dot.get(), "./", "file:///usr/"}};
  for (const auto &c : cases) {
    ASSERT_NE(c.url, nullptr);
    EXPECT_EQ(Utf8(CFURLGetString(c.url)), c.text);
    EXPECT_EQ(Utf8(CFURLGetString(CFURLGetBaseURL(c.url))), "file:///usr/");
    Held<CFURLRef> absolute(CFURLCopyAbsoluteURL(c.url));
    EXPECT_EQ(Utf8(CFURLGetString(absolute.get())), c.absolute);
  }
}

TEST(FileSystemPath, RefusesWhatIsNotAPosixPath) {
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, nullptr, kCFURLPOSIXPathStyle, false), nullptr);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLWindowsPathStyle, false), nullptr);
  // 0xD800 is the first half of a surrogate pair with no second half after it, so the string has
  // no valid UTF-8 form to serve as a path. It is built from UTF-16 units because ordinary UTF-8
  // text can't express it.
  const UniChar lone[] = {'/', 0xD800};
  Held<CFStringRef> broken(CFStringCreateWithCharacters(nullptr, lone, 2));
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, broken.get(), kCFURLPOSIXPathStyle, false), nullptr);
  // The length claims four bytes that aren't there, so the null pointer has to be noticed before
  // anything is read.
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, nullptr, 4, false), nullptr);
}

TEST(FileSystemPath, FromAndToFileSystemRepresentation) {
  const char path[] = "/tmp/b c";
  // sizeof counts the closing NUL, which is not part of the path, so 9 becomes 8.
  Held<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8 *>(path),
                                                             CFIndex(sizeof path - 1), true));
  EXPECT_EQ(Utf8(CFURLGetString(url.get())), "file:///tmp/b%20c/");
  // Exactly the 8 bytes of the path and its NUL. The slash that ends the URL is not written, or 9
  // would be too small. With one byte less the call must fail rather than cut the path short.
  UInt8 buffer[9];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof buffer));
  EXPECT_STREQ(reinterpret_cast<char *>(buffer), "/tmp/b c");
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof buffer - 1))
      << "no room for NUL";
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(nullptr, true, buffer, sizeof buffer));
}

TEST(FileSystemPath, RepresentationOnlyForLocalFiles) {
  // Scheme and host decide together. An empty host and localhost both count as local, and FILE is
  // accepted like file, while http or another host gives no path. The relative URL has neither
  // scheme nor base, so its path comes out as it stands, even with resolving asked for.
  const struct {
    const char *url;
    const char *path;  // null: no representation
  } cases[] = {{"file:///tmp/x", "/tmp/x"},
               {"FILE://localhost/tmp/y/", "/tmp/y"},
               {"relative/z", "relative/z"},
               {"http://example.com/tmp/x", nullptr},
               {"file://otherhost/tmp/x", nullptr}};
  for (const auto &c : cases) {
    Held<CFStringRef> text(NewString(c.url));
    Held<CFURLRef> url(CFURLCreateWithString(nullptr, text.get(), nullptr));
    ASSERT_NE(url.get(), nullptr) << c.url;
    UInt8 buffer[64] = {};
    const bool made = CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof buffer);
    EXPECT_EQ(made, c.path != nullptr) << c.url;
    if (made) {
      EXPECT_STREQ(reinterpret_cast<char *>(buffer), c.path) << c.url;
    }
  }
}

// A string is either accepted and kept unchanged or refused; nothing is escaped on the caller's
// behalf, unlike when a URL is made from a path.
struct ParseCase {
  const char *text;
  bool valid;
};

TEST(UrlWithString, ValidatesCharacters) {
  // An escape needs two hex digits, so %zz and %4 fail. A second # can't stand inside a fragment,
  // and brackets are accepted around the host in [::1] but not in a path.
  const ParseCase cases[] = {
      {"http://example.com/a", true},
      {"file:///tmp/x/", true},
      {"mailto:a@b.c", true},
      {"relative/path?q=1#f", true},
      {"http://[::1]:80/x", true},
      {"http://h/%20%C3%A4", true},
      {" ", false},
      {"", false},
      {"http://example.com/a b", false},
      {"file:///tmp/K\xC3\xA4se", false},
      {"%zz", false},
      {"%4", false},
      {"a#b#c", false},
      {"/p[1]", false},
      {"a\"b", false},
      {"a<b>", false},
      {"a\\b", false},
      {"a{b}", false},
  };
  for (const ParseCase &c : cases) {
    Held<CFStringRef> text(NewString(c.text));
    Held<CFURLRef> url(CFURLCreateWithString(kCFAllocatorDefault, text.get(), nullptr));
    EXPECT_EQ(url.get() != nullptr, c.valid) << '"' << c.text << '"';
    if (url) {
      EXPECT_TRUE(CFEqual(CFURLGetString(url.get()), text.get())) << c.text;
    }
  }
  EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
}

// RFC 3986, section 5.4.1.
TEST(UrlWithString, ResolvesAgainstBase) {
  const struct {
    const char *reference;
    const char *absolute;
  } cases[] = {
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../../g", "http://a/g"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"https://x/y", "https://x/y"},
  };
  // A relative path replaces the base's last segment, d;p: ../g becomes /b/c/../g and then /b/g.
  // With ?y the path stays and only the query changes, and with #s the query stays too. Steps
  // above the root are dropped, so ../../../g ends at /g.
  Held<CFURLRef> base(CFURLCreateWithString(nullptr, CFSTR("http://a/b/c/d;p?q"), nullptr));
  for (const auto &c : cases) {
    Held<CFStringRef> text(NewString(c.reference));
    Held<CFURLRef> relative(CFURLCreateWithString(nullptr, text.get(), base.get()));
    ASSERT_NE(relative.get(), nullptr) << c.reference;
    // Having a base doesn't alter the URL's own string; the two are joined only when the absolute
    // form is asked for below.
    EXPECT_TRUE(CFEqual(CFURLGetString(relative.get()), text.get()));
    Held<CFURLRef> absolute(CFURLCopyAbsoluteURL(relative.get()));
    EXPECT_EQ(Utf8(CFURLGetString(absolute.get())), c.absolute) << c.reference;
    EXPECT_EQ(CFURLGetBaseURL(absolute.get()), nullptr);
  }
  // An absolute URL is its own absolute URL.
  Held<CFURLRef> same(CFURLCopyAbsoluteURL(base.get()));
  // Pointers are compared, not contents: with no base to resolve, the Copy call returns the same
  // object, and its reference must still be released like that of a new one.
  EXPECT_EQ(same.get(), base.get());
}

TEST(UrlPathParts, LastComponentAndExtension) {
  // The last component is unescaped and ignores both a closing slash and the query. The extension
  // follows the last dot, so c.tar.gz gives gz, but a dot that starts the name begins no
  // extension.
  const struct {
    const char *url;
    const char *last;
    const char *extension;  // null: none
  } cases[] = {
      {"file:///a/b.txt", "b.txt", "txt"},       {"file:///a/X.app/", "X.app", "app"},
      {"file:///a/dir/", "dir", nullptr},        {"file:///", "/", nullptr},
      {"file:///a/.hidden", ".hidden", nullptr}, {"file:///a/b%20c.tar.gz", "b c.tar.gz", "gz"},
      {"http://h/x.y?q=1", "x.y", "y"},
  };
  for (const auto &c : cases) {
    Held<CFStringRef> text(NewString(c.url));
    Held<CFURLRef> url(CFURLCreateWithString(nullptr, text.get(), nullptr));
    ASSERT_NE(url.get(), nullptr) << c.url;
    Held<CFStringRef> last(CFURLCopyLastPathComponent(url.get()));
    EXPECT_EQ(Utf8(last.get()), c.last) << c.url;
    Held<CFStringRef> extension(CFURLCopyPathExtension(url.get()));
    // A missing extension is a null string, which is compared here through its text form, <null>.
    EXPECT_EQ(Utf8(extension.get()), c.extension != nullptr ? c.extension : "<null>") << c.url;
  }
}

TEST(UrlPathParts, AppendAndDeleteComponents) {
  Held<CFURLRef> directory(CFURLCreateWithString(nullptr, CFSTR("file:///tmp/X.app/"), nullptr));
  Held<CFURLRef> contents(
      CFURLCreateCopyAppendingPathComponent(nullptr, directory.get(), CFSTR("Con tents"), true));
  EXPECT_EQ(Utf8(CFURLGetString(contents.get())), "file:///tmp/X.app/Con%20tents/");
  Held<CFURLRef> parent(CFURLCreateCopyDeletingLastPathComponent(nullptr, contents.get()));
  // Deleting must leave the slash after X.app in place, since a URL without it would not be equal.
  EXPECT_TRUE(CFEqual(parent.get(), directory.get()));
  Held<CFStringRef> scheme(CFURLCopyScheme(directory.get()));
  EXPECT_EQ(Utf8(scheme.get()), "file");
}

TEST(UrlEquality, ComparesStrings) {
  Held<CFURLRef> a(CFURLCreateWithString(nullptr, CFSTR("file:///tmp/x"), nullptr));
  Held<CFURLRef> b(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp/x"), kCFURLPOSIXPathStyle, false));
  Held<CFURLRef> directory(
      CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp/x"), kCFURLPOSIXPathStyle, true));
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  EXPECT_FALSE(CFEqual(a.get(), directory.get()));
  EXPECT_FALSE(CFEqual(a.get(), CFURLGetString(a.get()))) << "a URL is not its string";
}

}  // namespace
