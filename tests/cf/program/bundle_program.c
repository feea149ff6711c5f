/* Reads a bundle the way an application written for the framework would:
 * identifier, version number, package codes, a localized string and a
 * resource URL. Exits non-zero when an answer differs from the expected one.
 * Usage: cf_bundle_program <bundle path> <expected greeting>
 *        cf_bundle_program --main <expected main bundle path> <expected identifier> */
#include <CoreFoundation/CoreFoundation.h>
#include <stdio.h>
#include <string.h>

/* Total of failed checks. check() only adds to it, so one run reports several mismatches, and the
   exit status is worked out from it at the end. */
static int failures = 0;

/* Reports and counts but does not stop the program, so a caller that goes on to use a checked
   pointer has to test it again itself. */
static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

/* True when the string's text equals `expected`. */
static int string_is(CFStringRef string, const char *expected) {
  /* The 256 bytes include the terminator. Longer text makes the conversion fail, which counts as a
     mismatch. */
  char buffer[256];
  if (string == NULL || !CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)) return 0;
  return strcmp(buffer, expected) == 0;
}

static int ends_with(const char *text, const char *suffix) {
  /* The length comparison must come first: with a suffix longer than the text, the pointer passed
     to strcmp would lie before the start of the text. */
  size_t length = strlen(text), suffixLength = strlen(suffix);
  return length >= suffixLength && strcmp(text + length - suffixLength, suffix) == 0;
}

/* The main bundle of a program that sits in X/Contents/MacOS/ is X. */
static int check_main_bundle(const char *expectedPath, const char *expectedIdentifier) {
  CFBundleRef main = CFBundleGetMainBundle();
  check(main != NULL, "main bundle");
  if (main == NULL) return 1;
  CFURLRef url = CFBundleCopyBundleURL(main);
  /* Starts as an empty string so that the strcmp below has terminated text to read even if no path
     was written. */
  char path[1024] = "";
  check(url != NULL && CFURLGetFileSystemRepresentation(url, true, (UInt8 *)path, sizeof path),
        "main bundle URL");
  check(strcmp(path, expectedPath) == 0, "main bundle path");
  check(string_is(CFBundleGetIdentifier(main), expectedIdentifier), "main bundle identifier");
  /* Compares pointers: the lookup must hand back the same bundle object, not an equal one. */
  check(CFBundleGetBundleWithIdentifier(CFBundleGetIdentifier(main)) == main, "main bundle by identifier");
  if (url != NULL) CFRelease(url);
  return failures == 0 ? 0 : 1;
}

int main(int argc, char **argv) {
  /* Four arguments are accepted only with --main. Status 2 keeps wrong usage apart from status 1,
     a failed check. */
  if (argc != 3 && !(argc == 4 && strcmp(argv[1], "--main") == 0)) {
    fprintf(stderr, "usage: %s <bundle path> <expected greeting>\n", argv[0]);
    return 2;
  }
  if (argc == 4) return check_main_bundle(argv[2], argv[3]);
  CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, argv[1], kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  check(bundle != NULL, "CFBundleCreate");
  if (bundle == NULL) return 1;

  check(string_is(CFBundleGetIdentifier(bundle), "org.kqz.sample"), "identifier");
  check(CFBundleGetVersionNumber(bundle) == 0x01238000u, "version number");

  UInt32 type = 0, creator = 0;
  CFBundleGetPackageInfo(bundle, &type, &creator);
  check(type == 0x4150504Cu /* APPL */, "package type");
  /* The four characters are packed with the first in the highest byte: 4B 51 5A 73 reads K, Q, Z,
     s. */
  check(creator == 0x4B515A73u /* KQZs */, "package creator");

  CFStringRef greeting = CFBundleCopyLocalizedString(bundle, CFSTR("greeting"), NULL, NULL);
  check(string_is(greeting, argv[2]), "localized string");
  /* No default was passed for the greeting. Here the key is meant to be absent, so the default
     given as third argument must come back. */
  CFStringRef missing = CFBundleCopyLocalizedString(bundle, CFSTR("missing"), CFSTR("fallback"), NULL);
  check(string_is(missing, "fallback"), "localized string fallback");

  CFURLRef resource = CFBundleCopyResourceURL(bundle, CFSTR("Sample"), CFSTR("txt"), NULL);
  char resourcePath[1024] = "";
  check(resource != NULL &&
            CFURLGetFileSystemRepresentation(resource, true, (UInt8 *)resourcePath, sizeof resourcePath),
        "resource URL");
  /* Only the end is compared because the directory holding the bundle comes from the command line.
     The bundle itself must be named Sample.app. */
  check(ends_with(resourcePath, "/Sample.app/Contents/Resources/Sample.txt"), "resource path");

  CFURLRef executable = CFBundleCopyExecutableURL(bundle);
  check(executable != NULL, "executable URL");

  /* Results of Copy calls are owned here and may be NULL after a failed check, hence the tests.
     The identifier came from a Get call and is not released. */
  if (executable != NULL) CFRelease(executable);
  if (resource != NULL) CFRelease(resource);
  if (missing != NULL) CFRelease(missing);
  if (greeting != NULL) CFRelease(greeting);
  CFRelease(bundle);
  CFRelease(url);
  CFRelease(path);
  if (failures == 0) printf("all answers as documented\n");
  return failures == 0 ? 0 : 1;
}
