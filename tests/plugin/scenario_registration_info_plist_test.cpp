// The bundle information property list embedded in the shipped library, read
// from its own ELF section the way a binary tool reads it.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads the whole file into memory, then walks the section header table until a section's name
// matches. Gives nullopt for a file shorter than an ELF header, for one that is not 64-bit ELF,
// and when no section bears the name.
std::optional<std::string> SectionOf(const std::string &path, const std::string &name) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < sizeof(Elf64_Ehdr)) return std::nullopt;
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return std::nullopt;
  // Entries are e_shentsize bytes apart. Copying each one out avoids reading a struct through a
  // pointer that may be misaligned.
  auto sectionAt = [&](size_t i) {
    Elf64_Shdr s;
    std::memcpy(&s, file.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
    return s;
  };
  Elf64_Shdr names = sectionAt(header.e_shstrndx);
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr s = sectionAt(i);
    // sh_name is an offset into the section name table, whose entries end in a null byte.
    if (name == file.data() + names.sh_offset + s.sh_name)
      return std::string(file.data() + s.sh_offset, s.sh_size);
  }
  return std::nullopt;
}

TEST(InfoPlist, SitsInItsOwnSectionWithTheRequiredKeys) {
  std::optional<std::string> plist = SectionOf(KQZ_PLUGIN_PATH, ".kqz_info_plist");
  ASSERT_TRUE(plist) << "no .kqz_info_plist section in " << KQZ_PLUGIN_PATH;
  // With position 0, rfind can match only at the very start.
  EXPECT_EQ(plist->rfind("<?xml", 0), 0u);
  EXPECT_NE(plist->find("<plist version=\"1.0\">"), std::string::npos);
  struct Entry {
    const char *key;
    const char *value;  // null: any value
  };
  const Entry entries[] = {
      {"CFBundleDevelopmentRegion", "English"},
      {"CFBundleInfoDictionaryVersion", "6.0"},
      {"CFBundleSignature", "????"},
      {"CFBundleName", nullptr},
      {"CFBundleIdentifier", nullptr},
      {"CFBundleVersion", nullptr},
      {"CFBundleShortVersionString", nullptr},
      {"CFBundleGetInfoString", nullptr},
      {"NSHumanReadableCopyright", nullptr},
  };
  for (const Entry &e : entries) {
    std::string key = std::string("<key>") + e.key + "</key>";
    size_t at = plist->find(key);
    ASSERT_NE(at, std::string::npos) << e.key;
    size_t open = plist->find("<string>", at);
    // If the opening tag is missing, open is npos and this search fails too, so the one check on
    // close covers both.
    size_t close = plist->find("</string>", open);
    ASSERT_NE(close, std::string::npos) << e.key;
    // 8 is the length of the opening tag: with open at 100 and close at 111, the value is the 3
    // characters from 108.
    std::string value = plist->substr(open + 8, close - open - 8);
    if (e.value != nullptr) {
      EXPECT_EQ(value, e.value) << e.key;
    } else {
      EXPECT_FALSE(value.empty()) << e.key;
    }
  }
}

}  // namespace
