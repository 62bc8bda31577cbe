/*
 * Parses the command line into exactly one subcommand and hands it to the matching Tool method,
 * returning that method's exit status. Positional values land in variables shared between
 * subcommands (root, item, folder). This works because only one subcommand is ever parsed, and
 * likewise every --json flag sets the same options.json. Parse errors and help or version requests
 * are printed by the parser and turned into an exit status before any Tool method runs.
 */
#include "cli/tool.h"
#include "support/text.h"

#include <CLI/CLI.hpp>

namespace sr::cli {

int RunCommandLine(int argc, char** argv, Tool& tool) {
    CLI::App app{"Strongroom hides the contents of a drive behind a password. Nothing is "
                 "enciphered: anyone with access to the raw drive can read the data.",
                 "strongroom-cli"};
    app.set_version_flag("--version", std::string("strongroom-cli ") + STRONGROOM_VERSION);
    // Exactly one subcommand: with none or two, parsing fails and the usage status is returned.
    // This also lets the dispatch at the end treat history as the only case left.
    app.require_subcommand(1);
    // The tool's own options (--password-stdin) are taken after the command too.
    app.fallthrough();
    // An empty path would mean the current folder, which nobody typed.
    const CLI::Validator kNamesSomething(
        [](const std::string& path) { return path.empty() ? "an empty path names nothing" : ""; },
        "PATH");

    // Filled by a flag on the app itself and by flags on several subcommands; the status, history
    // and drives flags all write the same json field.
    CommonOptions options;
    app.add_flag("--password-stdin", options.passwordFromStdin,
                 "Read the password as one line from standard input (passwd: the current "
                 "and the new password, one line each)");

    std::string root, item, folder, as;
    // Optional, so a status without ROOT stays empty and Status is given no root at all rather
    // than an empty path.
    std::optional<std::string> statusRoot;
    bool noMarker = false;
    bool disguiseHistory = false;
    bool allDrives = false;

    auto* protect = app.add_subcommand("protect", "Move a drive's top level into its vault");
    protect->add_option("ROOT", root, "Drive root or folder to protect")
        ->check(kNamesSomething)
        ->required();
    auto* unprotect = app.add_subcommand("unprotect", "Bring a protected drive's content back");
    unprotect->add_option("ROOT", root, "Protected drive root or folder")
        ->check(kNamesSomething)
        ->required();
    auto* lock = app.add_subcommand("lock", "Lock one file or folder into its drive's vault");
    lock->add_option("PATH", item, "File or folder to lock")->check(kNamesSomething)->required();
    lock->add_flag("--no-marker", noMarker, "Leave no marker file in the item's place");
    auto* unlock = app.add_subcommand("unlock", "Unlock a locked item or a protected drive");
    unlock->add_option("PATH", item, "Locked item or protected root")
        ->check(kNamesSomething)
        ->required();
    auto* disguise = app.add_subcommand("disguise", "Disguise a folder as a system object");
    disguise->add_option("FOLDER", folder, "Folder to disguise")
        ->check(kNamesSomething)
        ->required();
    // Only these four names pass the check, so Tool::Disguise can look each one up in its table
    // without a miss.
    disguise->add_option("--as", as, "System object to show")
        ->required()
        ->check(
            CLI::IsMember({"recycle-bin", "printers", "network-connections", "network-places"}));
    auto* restore = app.add_subcommand("restore", "Restore a disguised folder");
    restore->add_option("FOLDER", folder, "Folder as it was named before disguising")
        ->check(kNamesSomething)
        ->required();
    auto* passwd = app.add_subcommand(
        "passwd", "Change the password of a protected root, a locked item or a disguised folder");
    passwd
        ->add_option("PATH", item,
                     "Protected root, locked item (or its marker), or disguised folder")
        ->check(kNamesSomething)
        ->required();
    auto* status = app.add_subcommand("status", "Show locked and disguised items");
    status->add_option("ROOT", statusRoot, "Also tell whether this root is protected")
        ->check(kNamesSomething);
    status->add_flag("--json", options.json, "Machine-readable output");
    auto* history = app.add_subcommand("history", "Show the lock or disguise history");
    history->add_flag("--disguise", disguiseHistory, "The disguise history");
    history->add_flag("--json", options.json, "Machine-readable output");
    auto* drives = app.add_subcommand("drives", "List the disks with their partitions");
    drives->add_flag("--all", allDrives, "Include disks that are not removable");
    drives->add_flag("--json", options.json, "Machine-readable output");

    // Arguments are taken as UTF-8 text; each path is converted through the text support only
    // after parsing has succeeded.
    const auto P = [](const std::string& utf8) { return text::PathFromUtf8(utf8); };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser prints the help, the version or the error itself. It reports 0 for help and
        // version, which stay a success, and anything else becomes the usage status.
        const int status = app.exit(e, tool.Out(), tool.Err());
        return status == 0 ? kExitSuccess : kExitUsage;
    }

    // A parsed subcommand tests true; the first match runs and its status becomes the program's.
    if (*protect)
        return tool.Protect(P(root), options);
    if (*unprotect)
        return tool.Unprotect(P(root), options);
    if (*lock)
        return tool.Lock(P(item), !noMarker, options);
    if (*unlock)
        return tool.Unlock(P(item), options);
    if (*disguise)
        return tool.Disguise(P(folder), as, options);
    if (*restore)
        return tool.Restore(P(folder), options);
    if (*passwd)
        return tool.ChangePassword(P(item), options);
    if (*status)
        return tool.Status(statusRoot ? std::optional(P(*statusRoot)) : std::nullopt, options);
    if (*drives)
        return tool.Drives(allDrives, options);
    // Reached only for history, the one subcommand not tested above, since exactly one was
    // required.
    return tool.History(disguiseHistory, options);
}

} // namespace sr::cli
