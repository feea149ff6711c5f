// Memory driver: the heap a strings table takes once read, against its file
// size, for tables of 10,000 and 1,000,000 entries. Run without valgrind
// (its heap is not glibc's) by scripts/bench-instructions.sh, which hands it
// the results folder; it writes "<case> bytes=<n> units=<file bytes>" lines
// to memory.txt there for the report. Without an argument it only checks.
#include <malloc.h>

#include <cstdio>
#include <string>

#include "bench/bundle_tree.h"
#include "bench/instructions/driver_support.h"

namespace {

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// "N=vN;" lines, tokens unquoted: about 15 bytes an entry.
std::string CompactTable(int entries) {
  std::string table;
  for (int i = 0; i < entries; ++i) table += std::to_string(i) + "=v" + std::to_string(i) + ";\n";
  return table;
}

}  // namespace

int main(int argc, char **argv) {
  FILE *out = argc > 1 ? std::fopen((std::string(argv[1]) + "/memory.txt").c_str(), "w") : nullptr;
  if (argc > 1 && out == nullptr) return 1;
  int failures = 0;
  for (int entries : {10000, 1000000}) {
    const std::string bundlePath = benchtree::RootPath() + "/Memory" + std::to_string(entries) + ".bundle";
    instr::WriteInfoPlist(bundlePath, "com.kqz.bench.memory" + std::to_string(entries), "en");
    // The table of a million is written in the shortest form (unquoted
    // tokens) so it stays below the largest table a bundle reads.
    const std::string table = entries <= 10000 ? instr::StringsTable(entries) : CompactTable(entries);
    benchtree::WriteFile(bundlePath + "/Contents/Resources/en.lproj/T.strings", table);
    CFURLRef url = benchtree::CopyDirectoryURL(bundlePath);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFStringRef key = instr::Text((entries <= 10000 ? "key." : "") + std::to_string(entries / 2));
    CFStringRef name = instr::Text("T");
    CFStringRef expected =
        instr::Text((entries <= 10000 ? "Value of entry " : "v") + std::to_string(entries / 2));
    // The table is read by the first lookup and kept while the bundle lives.
    const size_t before = HeapInUse();
    CFStringRef found = CFBundleCopyLocalizedString(bundle, key, nullptr, name);
    const size_t after = HeapInUse();
    if (found == nullptr || !CFEqual(found, expected)) {
      std::fprintf(stderr, "strings_memory/%d: wrong result\n", entries);
      ++failures;
    } else if (out != nullptr) {
      std::fprintf(out, "strings_memory/%d bytes=%zu units=%zu\n", entries, after - before, table.size());
    }
    if (found != nullptr) CFRelease(found);
    for (CFStringRef s : {key, name, expected}) CFRelease(s);
    CFRelease(bundle);
    CFRelease(url);
  }
  if (out != nullptr) std::fclose(out);
  return failures == 0 ? 0 : 1;
}
