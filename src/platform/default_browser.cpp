/*
 * Finds the program behind the desktop's default browser by following a chain of names. A
 * command-line query gives a desktop file id, the id is looked up in the applications folders, the
 * file's Exec value is split into words, and the program word is resolved to a full path. Each
 * step hands an empty string on when it fails, and the next step turns that into an empty result.
 * The parsing functions work on plain strings, and the path lookup is passed in as a function, so
 * they run without a desktop.
 */
#include "platform/default_browser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kalvane {

namespace {

// First of two unescaping passes; split_exec_line does the second. Four backslashes in the file
// become two here, and inside double quotes those two become one. A lone backslash at the end is
// kept.
QString unescape_value(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
            case 's':
                out.append(QLatin1Char(' '));
                break;
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case '\\':
                out.append(QLatin1Char('\\'));
                break;
            default:
                // Not a value escape: left for the quoting rules.
                out.append(QLatin1Char('\\'));
                out.append(next);
                break;
        }
    }
    return out;
}

bool is_blank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Runs program with arguments and returns its first output line, "" on any failure.
QString first_line_of(const QString& program, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(2000))
        return {};
    // A helper that hangs is killed after two seconds, then given half a second to be reaped
    // before process is destroyed.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return out.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// A desktop file id may stand for a file in a subfolder: "kde-app.desktop" can be
// "kde/app.desktop".
QString locate_in(const QString& folder, const QString& id) {
    const QString direct = folder + QLatin1Char('/') + id;
    if (QFileInfo(direct).isFile())
        return direct;
    // For "a-b-c.desktop" this tries "b-c.desktop" in folder "a", then "c.desktop" in folder
    // "a-b". The recursion handles further dashes as deeper folders, and an id starting with a
    // dash gets the direct lookup alone.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = folder + QLatin1Char('/') + id.left(dash);
        if (QFileInfo(sub).isDir()) {
            const QString found = locate_in(sub, id.mid(dash + 1));
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// An empty id, as left by a failed query, fails the suffix test. Ids with a slash are refused
// because the id is joined to a folder path. The first folder holding the file wins.
QString locate_desktop_file(const QString& id) {
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/')))
        return {};
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        const QString found = locate_in(folder, id);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

}  // namespace

QStringList split_exec_line(const QString& exec) {
    const QString value = unescape_value(exec);
    QStringList words;
    QString word;
    // Kept apart from word being empty, so that a quoted empty string still counts as a word.
    bool in_word = false;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < value.size() &&
                       QStringLiteral("\"`$\\").contains(value[i + 1])) {
                word.append(value[++i]);
            } else {
                word.append(c);
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            in_word = true;
        } else if (is_blank(c)) {
            if (in_word)
                words << word;
            word.clear();
            in_word = false;
        } else {
            word.append(c);
            in_word = true;
        }
    }
    if (in_word)
        words << word;
    return words;
}

// For "env LANG=C firefox %u" the words "env" and "LANG=C" are skipped and which receives
// "firefox". A word starting with "%" is a field code for the launcher to fill in, not a program.
QString browser_from_exec_line(const QString& exec, std::function<QString(QString)> which) {
    const QStringList words = split_exec_line(exec);
    qsizetype i = 0;
    if (i < words.size() && QFileInfo(words[i]).fileName() == QLatin1String("env")) {
        ++i;
        while (i < words.size() &&
               (words[i].contains(QLatin1Char('=')) || words[i].startsWith(QLatin1Char('-'))))
            ++i;
    }
    if (i >= words.size() || words[i].isEmpty() || words[i].startsWith(QLatin1Char('%')))
        return {};
    return which ? which(words[i]) : QString();
}

// Returns the first Exec line of the main group. Groups for extra actions can carry an Exec of
// their own, which is why in_entry is tracked, and comparing the whole key keeps "TryExec" from
// matching.
QString desktop_entry_exec(const QString& contents) {
    bool in_entry = false;
    const QStringList lines = contents.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            in_entry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!in_entry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed() == QLatin1String("Exec"))
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString find_default_html_viewer() {
    QString id = first_line_of(QStringLiteral("xdg-settings"),
                               {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    QString file = locate_desktop_file(id);
    // The second query also runs when the first one named a desktop file that cannot be found, not
    // just when it gave no answer.
    if (file.isEmpty()) {
        id = first_line_of(
            QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
        file = locate_desktop_file(id);
    }
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString exec = desktop_entry_exec(QString::fromUtf8(f.readAll()));
    return browser_from_exec_line(
        exec, [](const QString& program) { return QStandardPaths::findExecutable(program); });
}

}  // namespace kalvane
