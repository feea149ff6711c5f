// Where each layout keeps what: one table, one row per place.
#include "bundle/bundle_layout.h"

#include <iterator>
#include <string_view>

#include "bundle/bundle_files.h"

namespace cfstandin::bundle {
namespace {

struct PlaceRow {
  Place place;
  // Indexed by Layout; "" is the bundle folder itself, null: none.
  const char *path[4];
};

constexpr PlaceRow kPlaces[] = {
    {Place::kInfoFolder, {"Resources", "Support Files", "Contents", ""}},
    {Place::kResources, {"Resources", "Support Files/Resources", "Contents/Resources", ""}},
    {Place::kSupportFiles, {"", "Support Files", "Contents", ""}},
    {Place::kPrivateFrameworks,
     {"Frameworks", "Support Files/Frameworks", "Contents/Frameworks", "Frameworks"}},
    {Place::kSharedFrameworks,
     {"SharedFrameworks", "Support Files/SharedFrameworks", "Contents/SharedFrameworks", "SharedFrameworks"}},
    {Place::kPlugIns, {"PlugIns", "Support Files/PlugIns", "Contents/PlugIns", "PlugIns"}},
    {Place::kSharedSupport,
     {"SharedSupport", "Support Files/SharedSupport", "Contents/SharedSupport", "SharedSupport"}},
};

struct ExecutableRow {
  Layout layout;
  const char *folders[3];  // null-terminated when shorter
};

constexpr ExecutableRow kExecutableFolders[] = {
    {Layout::kResources, {"", nullptr, nullptr}},
    {Layout::kSupportFiles, {"Support Files/Executables/MacOS", "Support Files/Executables", ""}},
    {Layout::kContents, {"Contents/MacOS", "Contents", ""}},
    {Layout::kFlat, {"MacOS", "", nullptr}},
};

struct LayoutChild {
  std::string_view name;
  Layout layout;
};

constexpr LayoutChild kFrameworkOrder[] = {{"Resources", Layout::kResources},
                                           {"Contents", Layout::kContents},
                                           {"Support Files", Layout::kSupportFiles}};
constexpr LayoutChild kUsualOrder[] = {{"Contents", Layout::kContents},
                                       {"Resources", Layout::kResources},
                                       {"Support Files", Layout::kSupportFiles}};

bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::optional<Layout> DetectLayout(const std::string &root) {
  const bool framework = EndsWith(root, ".framework");
  const auto &order = framework ? kFrameworkOrder : kUsualOrder;
  // The first choice in its usual spelling is the answer whatever else the
  // folder holds: one lstat, no listing (a listing costs about five times
  // as much). The framework lists even then, which differs only for a folder
  // that can be entered but not listed, or a file system whose listings name
  // no kinds: macOS's file systems name them.
  if (IsDirectoryOrLink(JoinPath(root, std::string(order[0].name)))) return order[0].layout;
  // Else every child is looked at, as the framework does, and the first
  // choice found wins wherever it comes in the listing ("contents" beside
  // "Resources" is still Contents). Only what the listing itself calls a
  // directory or a link counts: the framework asks nothing of an entry of
  // unknown kind.
  DirectoryReader reader(root);
  if (!reader.readable() && !IsDirectory(root)) return std::nullopt;
  constexpr size_t kChoices = std::size(kFrameworkOrder);
  bool found[kChoices] = {};
  std::string_view name;
  EntryKind kind;
  while (!found[0] && reader.Next(&name, &kind)) {
    if (kind != EntryKind::kDirectory && kind != EntryKind::kLink) continue;
    for (size_t i = 0; i < kChoices; ++i) found[i] = found[i] || SameNameIgnoringCase(name, order[i].name);
  }
  for (size_t i = 0; i < kChoices; ++i) {
    if (found[i]) return order[i].layout;
  }
  return Layout::kFlat;
}

const char *RelativePathOf(Layout layout, Place place) {
  for (const PlaceRow &row : kPlaces) {
    if (row.place == place) return row.path[static_cast<int>(layout)];
  }
  return nullptr;
}

std::vector<std::string> ExecutableFolders(Layout layout) {
  std::vector<std::string> folders;
  for (const ExecutableRow &row : kExecutableFolders) {
    if (row.layout != layout) continue;
    for (const char *folder : row.folders) {
      if (folder != nullptr) folders.push_back(folder);
    }
  }
  return folders;
}

}  // namespace cfstandin::bundle
