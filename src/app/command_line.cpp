/*
 * Sorts the raw arguments into an action, the share that the toolkit may see and the names kept
 * from it, then prints the answers to --help and --version. parse_command_line works on plain
 * strings, so it needs no application object. Once the toolkit has removed its own options,
 * file_names joins what is left with the names set aside here.
 */
#include "app/command_line.h"

#include <cstdio>

#include "app/version.h"
#include "tools/page_check_helper.h"

namespace kalvane {

// mid(1) drops the program's name. With {kalvane, a.html} left by the toolkit and {-b.html} after
// the separator, the result is {a.html, -b.html}.
QStringList CommandLine::file_names(const QStringList& toolkit_arguments) const {
    return toolkit_arguments.mid(1) + after_separator;
}

CommandLine parse_command_line(const QStringList& args) {
    CommandLine result;
    result.toolkit_argc = static_cast<int>(args.size());
    // Tested before the loop, so that what follows the helper option is never read as an option.
    // value(2) gives an empty string when the argument is missing.
    if (args.size() > 1 && args[1] == QLatin1String(kPageCheckHelperOption)) {
        result.action = CommandLine::Action::PageCheckHelper;
        result.helper_argument = args.value(2);
        return result;
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--")) {
            // For "kalvane a.html -- -h", i is 2: the toolkit sees two arguments and "-h" becomes
            // a file name.
            result.toolkit_argc = i;
            result.after_separator = args.mid(i + 1);
            break;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.action = CommandLine::Action::Help;
            break;
        }
        if (arg == QLatin1String("--version")) {
            result.action = CommandLine::Action::Version;
            break;
        }
    }
    return result;
}

CommandLine parse_command_line(int argc, char** argv) {
    QStringList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    return parse_command_line(args);
}

QString help_text() {
    return QStringLiteral(
        "Usage: kalvane [OPTION]... [--] [FILE]...\n"
        "Kalvane, an editor for hand-written HTML pages. Opens each FILE in a document\n"
        "window of its own; a name may hold the wildcards * and ?.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "      --         end of the options: every later argument is a file name\n"
        "\n"
        "Qt's own options, such as -style NAME, -platform NAME and -display DISPLAY, are\n"
        "taken by Qt when they come before \"--\". See kalvane(1).\n");
}

QString version_text() {
    return QStringLiteral("Kalvane %1\n").arg(QLatin1String(kVersion));
}

int print_command_line_answer(const CommandLine& command_line) {
    const QString text =
        command_line.action == CommandLine::Action::Help ? help_text() : version_text();
    const QByteArray bytes = text.toLocal8Bit();
    // fwrite may only fill the buffer, so a write error can first show at the flush below; both
    // results count.
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stdout) ==
                         static_cast<size_t>(bytes.size());
    // A full disk or a closed pipe is a failure, not a silent success.
    if (std::fflush(stdout) != 0 || !written) {
        std::fputs("kalvane: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace kalvane
