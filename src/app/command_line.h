#pragma once
// The options read before the application object is built, so that --help and --version
// work without a display and never touch the running copy's lock. Every other argument is
// a file name; "--" ends the options, both ours and the toolkit's (-style, -platform, ...).

#include <QString>
#include <QStringList>

namespace kalvane {

struct CommandLine {
    // PageCheckHelper: the program serves as the page check's helper process (a hidden option,
    // only ever the first argument).
    enum class Action { Run, Help, Version, PageCheckHelper };
    Action action = Action::Run;
    QString helper_argument;
    // How many leading arguments, the program's name included, the toolkit may see.
    int toolkit_argc = 0;
    // The arguments after "--", kept from the toolkit.
    QStringList after_separator;

    // The names to open: what the toolkit left of the arguments it saw (program name first),
    // then those after "--".
    QStringList file_names(const QStringList& toolkit_arguments) const;
};

// args[0] is the program's name.
CommandLine parse_command_line(const QStringList& args);
CommandLine parse_command_line(int argc, char** argv);

QString help_text();
QString version_text();

// Writes the help or the version to standard output; returns the process's exit code.
int print_command_line_answer(const CommandLine& command_line);

}  // namespace kalvane
