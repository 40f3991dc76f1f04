// ombrina: converting lens photographs into panoramas, and looking into panoramas, without a screen.
#include "commands.h"

#include "temporary_files.h"

#include <cstdio>
#include <cstring>

// Writes the help for convert to standard output. It only prints: the exit statuses and defaults
// it describes have to be kept true by the code that parses and runs convert.
void PrintConvertUsage() {
    std::printf(
        "usage: ombrina convert PHOTO... -o OUT [options]\n"
        "  One photograph: OUT is the panorama file (.jpg carries the panorama record; .bmp, .png).\n"
        "  Several: OUT is a folder; each PHOTO becomes NAME-panorama.jpg there, one per core;\n"
        "  photographs of the same name become NAME-2-panorama.jpg, NAME-3-… (the tool says which).\n"
        "  A photograph is never written over, and one that is a panorama already is refused.\n"
        "  --lens FILE.ivl|NAME   lens information file, or a shipped lens's short name (as 'ombrina\n"
        "                         lenses' prints it), its name, or a beginning that fits only one\n"
        "                         (default: the first of 'ombrina lenses')\n"
        "  --center X,Y           lens centre in pixels, origin top left, y down\n"
        "  --radius R             outer radius in pixels\n"
        "  --inner R              inner radius in pixels (round lenses)\n"
        "  --detect               find the lens circle on each photograph (its centre and radii);\n"
        "                         when it cannot be told, the lens's defaults are used and a warning\n"
        "                         says why; --center, --radius and --inner still win\n"
        "  --north DEG            photo angle that becomes north, counter-clockwise from the right\n"
        "                         (round lenses)\n"
        "  --max-size N           longest side of fisheye and unconverted panoramas\n"
        "  --max-width N          width of round-lens panoramas\n"
        "  --sample nearest|bilinear|vertical   sampling (default bilinear)\n"
        "  --quality Q            JPEG quality 0-100 (default 90)\n"
        "  --filter N|NAME        picture-quality profile (0 = none)\n"
        "  --rotate P             rotation slider position -100 … 100 (fisheye and ordinary lenses);\n"
        "                         a fisheye circle that runs off the photograph turns by quarters only\n"
        "  --format jpg|bmp|png   output type for several photographs (default jpg)\n"
        "  --from-list FILE       also convert the photographs listed in FILE, one path a line ('-':\n"
        "                         standard input); OUT is then always a folder\n"
        "  --threads N            cores to use (default: all)\n"
        "  --force                convert a picture that is a panorama already (it is warped again)\n"
        "  --memory MB            memory several photographs may take together (default: half of\n"
        "                         what is available); the others wait, one alone always runs.\n"
        "                         Photographs of one size and lens circle share one lens mapping\n"
        "                         (6 bytes a panorama pixel) when it fits in this memory\n"
        "  Defaults for the lens circle come from the lens's .ini file, as in the lens-file dialog.\n"
        "  Exit status: 0 when every photograph was converted, 1 when any could not be (the others\n"
        "  are converted all the same, and each failure is named), 2 for a mistake in the command.\n");
}

// The command list shown for --help and -h, for a missing command and for an unknown one. It
// always goes to standard output; the unknown-command message itself goes to standard error.
void PrintUsage() {
    std::printf(
        "usage: ombrina COMMAND ...\n"
        "  convert PHOTO... -o OUT [options]   lens photographs into panoramas (ombrina convert --help)\n"
        "  info FILE                           the panorama record of a panorama picture, or a lens file\n"
        "  lenses [--filters]                  the shipped lens information files (and filter profiles)\n"
        "  lens new -o FILE.ivl ...            a lens information file for your own lens (ombrina lens --help)\n"
        "  view PANORAMA -o OUT [options]      a perspective view or the wide strip (ombrina view --help)\n"
        "  --version                           the version of ombrina\n");
}

// Dispatches on the first word alone. Each command gets the whole argv and parses its own options
// from index 2, as RunView does. main's own exit statuses are 0 for help or version, 2 for no
// command or an unknown one, and otherwise whatever the command returns.
int main(int argc, char** argv) {
    // argc is tested first so that argv[1] is never read when no command was given. Help is tested
    // before any command, so "--help" can never be taken for a command's name.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage();
        // For example, "ombrina" alone prints the usage and exits with 2, as a mistake in the
        // command, while "ombrina -h" prints the same text and exits with 0.
        return argc < 2 ? 2 : 0;
    }
    // Handled before the signal handlers are installed, since printing the version writes no file
    // that would need removing.
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("ombrina %s\n", OMBRINA_VERSION);
        return 0;
    }
    // An interrupted conversion must not leave a half-written panorama of hundreds of megabytes
    // under a temporary name.
    RemoveTemporaryFilesOnSignals();
    // argv[1] is the command, so each Run* function skips it and the program name when reading its
    // own arguments.
    const char* command = argv[1];
    if (std::strcmp(command, "convert") == 0) return RunConvert(argc, argv);
    if (std::strcmp(command, "info") == 0) return RunInfo(argc, argv);
    if (std::strcmp(command, "lenses") == 0) return RunLenses(argc, argv);
    if (std::strcmp(command, "lens") == 0) return RunLens(argc, argv);
    if (std::strcmp(command, "view") == 0) return RunView(argc, argv);
    // An unknown command is treated as a mistake in the command: the message goes to standard
    // error, the usage follows, and the status is 2.
    std::fprintf(stderr, "ombrina: unknown command \"%s\"\n", command);
    PrintUsage();
    return 2;
}
