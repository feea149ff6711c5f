// File-system helpers of the bundle code (POSIX): path joining, file
// identity, existence tests, bounded file reads, directory listings and name
// checks.
#ifndef CFSTANDIN_BUNDLE_FILES_H
#define CFSTANDIN_BUNDLE_FILES_H

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfstandin::bundle {

// `base` + "/" + `name`, with no doubled separator.
std::string JoinPath(const std::string &base, const std::string &name);
// Whether two paths lead to the same directory or file (device and inode,
// links followed).
bool SameFile(const std::string &a, const std::string &b);

bool IsDirectory(const std::string &path);
bool IsRegularFile(const std::string &path);

// The most an info file or a strings table may hold: anything that fits in
// memory is read, since the readers' depth and expansion bounds stop the
// hostile forms.
constexpr size_t kMaxListFileBytes = size_t(PTRDIFF_MAX) / 2;

// The whole content of a regular file of at most `maxBytes`; nothing otherwise.
std::optional<std::string> ReadSmallFile(const std::string &path, size_t maxBytes);

// A directory, or a symbolic link whatever it points to.
bool IsDirectoryOrLink(const std::string &path);
// Whether anything is at `path` (a file, a directory, ...).
bool Exists(const std::string &path);

// The first `count` bytes of a regular file (fewer when it is shorter);
// nothing when it cannot be read.
std::optional<std::string> ReadFilePrefix(const std::string &path, size_t count);

// What a directory's listing says an entry is (links not followed); some
// file systems say nothing.
enum class EntryKind : uint8_t { kOther, kDirectory, kLink, kUnknown };

// A directory's entries one at a time, in the order the directory gives them
// ("." and ".." left out), their names not copied.
class DirectoryReader {
 public:
  explicit DirectoryReader(const std::string &path);
  DirectoryReader(const DirectoryReader &) = delete;
  DirectoryReader &operator=(const DirectoryReader &) = delete;

  bool readable() const { return static_cast<bool>(dir_); }
  // The next entry; false at the end. `name` holds until the next call.
  bool Next(std::string_view *name, EntryKind *kind);
  // What an entry the listing left kUnknown is, asked of the file as the
  // framework asks it, links followed: kDirectory, else kOther (also when it
  // cannot be asked).
  EntryKind KindOf(std::string_view name) const;

 private:
  const std::string path_;
  std::unique_ptr<DIR, int (*)(DIR *)> dir_;
};

// The names of a directory's entries ("." and ".." left out), sorted; empty
// when unreadable. With `readable` given, it says whether it could be read.
std::vector<std::string> ListNames(const std::string &path, bool *readable = nullptr);

// ASCII letters compared without case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A single path component that stays where it is put: not empty, no "/", not
// "." or "..", no NUL.
bool IsPlainName(const std::string &name);

}  // namespace cfstandin::bundle

#endif
