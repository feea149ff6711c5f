// What a newcomer reads first: the commands, the query forms, an example each.
#include "help_text.h"

namespace kqzhost {

// Holds the two texts the tool prints about itself, the help and the version line, each built as a
// new string on every call. The help is plain text that nothing here ties to the code it
// describes, so a new option, a changed default or another exit code has to be entered in it by
// hand. Its codes 0, 1 and 2, for example, repeat the constants of exit_codes.h.
std::string HelpText() {
  // A raw literal prints just as it is laid out: line breaks and the spaces that align the columns
  // are part of the output, and quotes need no escape. It ends at the first closing parenthesis
  // that is directly followed by a quote, so that pair must not occur in the text unless the
  // literal is given a delimiter. The text starts right after the opening parenthesis, which
  // avoids an empty first line, and the closing one stands on a line of its own, so the output
  // ends with a line end.
  return R"(kqz-host: runs the CFBundleKQZ plug-in in a simulated host, without the IDE.

Usage:
  kqz-host interface [--host-version V] [--json | --markdown]
  kqz-host inspect [BUNDLE] [--host-version V] [--json]
                   [--key KEY]... [--localized KEY[=VALUE][@TABLE]]...
                   [--resource NAME[.TYPE][@SUBDIR]]... [--resources-of-type TYPE[@SUBDIR]]...
                   [--localization LANG]
  kqz-host get BUNDLE KEY
  kqz-host localized BUNDLE KEY [--table TABLE] [--localization LANG]
  kqz-host resource BUNDLE NAME [--type TYPE] [--subdir SUBDIR] [--localization LANG]

Commands:
  interface   Loads the plug-in and lists what reached the host, in order: the plugin
              version, each class, class extension, module and global method, with
              declarations and flags words as received. With --markdown: the
              reference for host programmers (docs/reference.md), written from
              what was registered and the notes built into the tool.
  inspect     Makes a bundle from BUNDLE with CreateBundleKQZ(file as folderitem) and
              asks it every query. Without BUNDLE: the sample application shipped
              with the tool.
  get         For scripts: prints only the value of KEY in the bundle's
              information dictionary (GetValueForInfoDictionaryKey): a string as
              its text, anything else as one-line JSON. Exit 1 when there is none.
  localized   Prints only LocalizedString(KEY, value, TABLE); exit 1 when the
              table lacks KEY.
  resource    Prints only the URL of ResourceURL(NAME, TYPE, SUBDIR), or of
              ResourceURLForLocalization with --localization; exit 1 when none.
              These three take KEY and NAME whole, so they may hold '@', '=', '.'.

Queries of inspect (each may be repeated):
  --key KEY                     GetValueForInfoDictionaryKey; shows the class returned.
                                Without any query the seven standard keys are read.
  --localized KEY[=VALUE][@TABLE]
                                LocalizedString; the form written picks the overload.
  --resource NAME[.TYPE][@SUBDIR]
                                ResourceURL.
  --resources-of-type TYPE[@SUBDIR]
                                ResourceURLsOfType; an empty TYPE means every type.
  --localization LANG           The two resource queries use their ...ForLocalization
                                form with LANG; LocalizedString answers as for a user
                                whose language is LANG.

Common options:
  --host-version V   The version the host reports (default 2021.0); any number, "nan",
                     "inf", or "none" for a host that cannot tell its version.
  --json             JSON instead of aligned lines.
  --plugin PATH      The plug-in file (default: the one installed or built beside the tool).
  --debug            Sets KQZDEBUG=1 before the load: the plug-in's debug messages.
  --help, --version

Messages the plug-in writes to the system log are shown on standard error.
Exit codes: 0 done, 1 failed (not a bundle, plug-in not loadable, a call failed,
no such value, the output could not be written), 2 usage error.

Examples:
  kqz-host interface --host-version 2015.0 --json
  kqz-host inspect --key CFBundleName --localized Greeting --resource Greeting.txt
  kqz-host inspect path/to/Some.app --resources-of-type txt --localization de
  kqz-host get path/to/Some.app CFBundleShortVersionString
)";
}

// KQZ_HOST_VERSION has to be defined by the build as something a std::string can append, such as a
// string literal. The first piece is wrapped in std::string because + does not join two plain
// literals.
std::string VersionText() { return std::string("kqz-host ") + KQZ_HOST_VERSION + "\n"; }

}  // namespace kqzhost
