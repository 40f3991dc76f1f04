/*
 * Reads the arguments once, treating them as switches until "--" and as plain arguments after it.
 * Registration wins over everything else. After --thumbnail, every later plain argument goes to
 * the thumbnail list. Otherwise the first plain argument becomes the file. The action is settled
 * at the end, in the order register, thumbnail, unregister, run.
 */
#include "command_line.h"

namespace oskerra {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool switchesEnded = false;
    bool unregister = false;
    bool thumbnail = false;
    for (const QString& argument : arguments) {
        if (!switchesEnded) {
            if (argument == "--") {
                switchesEnded = true;
                continue;
            }
            // The registration switch counts anywhere on the line, even inside another argument.
            if (argument.contains("--regserver") || argument.contains("/regserver")) {
                line.action = CommandLine::Action::kRegister;
                continue;
            }
            if (argument == "--unregserver" || argument == "/unregserver") {
                unregister = true;
                continue;
            }
            if (argument == "--thumbnail") {
                thumbnail = true;
                continue;
            }
            // Any other argument starting with a dash is dropped and never taken as the file.
            if (argument.startsWith('-')) continue;  // a toolkit or unknown switch
        }
        // Once --thumbnail has been seen, the file is no longer filled; one given before the
        // switch is kept.
        if (thumbnail)
            line.thumbnail.append(argument);
        else if (line.file.isEmpty())
            line.file = argument;
    }
    // Registration returns at once, keeping any file that was parsed.
    if (line.action == CommandLine::Action::kRegister) return line;
    // Thumbnail wins over unregister: "--unregserver --thumbnail a b" yields kThumbnail.
    if (thumbnail) line.action = CommandLine::Action::kThumbnail;
    else if (unregister) line.action = CommandLine::Action::kUnregister;
    return line;
}

}  // namespace oskerra
