/*
 * Lets a page be checked in a helper process that talks through standard input and output. The
 * asking side builds the arguments and the request and parses the answer; run_page_check_helper
 * reads the request, runs the check and writes the answer. The check gets a thread with a stack of
 * chosen size, and does not run when the page's nesting would not fit. page_check_answer_bytes and
 * parse_page_check_answer share one line format and must change together.
 */
#include "tools/page_check_helper.h"

#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "tools/page_nesting.h"

namespace kalvane {

namespace {

// The smallest stack worth trying when the system refuses a larger one.
constexpr qsizetype kSmallestStack = qsizetype(16) << 20;

struct CheckRun {
    const QString* text = nullptr;
    Encoding encoding = Encoding::Utf8;
    std::vector<PageFinding> findings;
};

void* run_check(void* arg) {
    auto* run = static_cast<CheckRun*>(arg);
    run->findings = check_page(*run->text, run->encoding);
    return nullptr;
}

// Runs the check on a thread of its own stack; the size it got, 0 when no thread could be made.
qsizetype check_on_stack(CheckRun& run, qsizetype stack_bytes, qsizetype levels) {
    // Halves the size while the system refuses it: from 64 MiB it would try 64, 32 and 16, then
    // give up. It also stops once the levels no longer fit, so a smaller stack is not used for a
    // page too deep for it.
    for (qsizetype size = stack_bytes; size >= kSmallestStack && levels <= levels_within(size);
         size /= 2) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_t thread;
        const bool made = pthread_attr_setstacksize(&attr, size_t(size)) == 0 &&
                          pthread_create(&thread, &attr, run_check, &run) == 0;
        pthread_attr_destroy(&attr);
        if (made) {
            // The thread writes into run, which belongs to the caller, so it must have ended
            // before this returns.
            pthread_join(thread, nullptr);
            return size;
        }
    }
    return 0;
}

QByteArray read_all(int fd) {
    QByteArray bytes;
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buffer, got);
    }
}

}  // namespace

QStringList page_check_helper_arguments(Encoding encoding) {
    return {QString::fromLatin1(kPageCheckHelperOption), QString::number(int(encoding))};
}

QByteArray page_check_request(const QString& text) {
    // Raw UTF-16 in the machine's byte order, two bytes a unit. The helper reads it back without
    // conversion, so both sides must have the same order.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray page_check_answer_bytes(const PageCheckAnswer& answer) {
    QByteArray out;
    if (answer.too_deep >= 0) {
        out += "too-deep " + QByteArray::number(answer.too_deep) + '\n';
    }
    for (const PageFinding& f : answer.findings) {
        // Percent-encoding leaves no space or line break in the message, so a finding stays one
        // line of five parts, such as "finding 3 7 W a%20b".
        out += "finding " + QByteArray::number(f.line) + ' ' + QByteArray::number(f.column) + ' ' +
               (f.severity == QLatin1String("Error") ? "E " : "W ") +
               f.message.toUtf8().toPercentEncoding() + '\n';
    }
    if (answer.complete) {
        out += "end\n";
    }
    return out;
}

PageCheckAnswer parse_page_check_answer(const QByteArray& bytes) {
    PageCheckAnswer answer;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (answer.complete) {
            return PageCheckAnswer{};  // nothing may follow the last line
        }
        if (line == "end") {
            // Marks the answer as whole; output that breaks off before "end" does not get this
            // far.
            answer.complete = true;
        } else if (parts.size() == 2 && parts[0] == "too-deep") {
            answer.too_deep = parts[1].toLongLong();
        } else if (parts.size() == 5 && parts[0] == "finding" &&
                   (parts[3] == "E" || parts[3] == "W")) {
            answer.findings.push_back(
                PageFinding{parts[1].toInt(), parts[2].toInt(),
                            parts[3] == "E" ? QStringLiteral("Error") : QStringLiteral("Warning"),
                            QString::fromUtf8(QByteArray::fromPercentEncoding(parts[4]))});
        } else {
            // One malformed line discards the whole answer, including the findings already read.
            return PageCheckAnswer{};
        }
    }
    return answer;
}

PageCheckAnswer answer_page_check(const QString& text, Encoding encoding, qsizetype stack_bytes) {
    PageCheckAnswer answer;
    const qsizetype levels = nesting_depth(text);
    CheckRun run{&text, encoding, {}};
    if (check_on_stack(run, stack_bytes, levels) == 0) {
        answer.too_deep = levels;
    }
    answer.findings = std::move(run.findings);
    // Says that the answer is whole, also when the page was too deep and findings is empty.
    answer.complete = true;
    return answer;
}

int run_page_check_helper(const QString& encoding) {
    bool ok = false;
    const int code = encoding.toInt(&ok);
    // Takes Declared as the highest valid value; an encoding numbered above it would be refused
    // here.
    if (!ok || code < 0 || code > int(Encoding::Declared)) {
        std::fputs("kalvane: no such encoding for the page check\n", stderr);
        return 2;
    }
    const QByteArray request = read_all(STDIN_FILENO);
    const QString text(reinterpret_cast<const QChar*>(request.constData()), request.size() / 2);
    const QByteArray out =
        page_check_answer_bytes(answer_page_check(text, Encoding(code), kPageCheckStack));
    const bool written =
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size());
    // The flush comes first, since fwrite may only have filled the buffer; a failure of either
    // gives exit code 1.
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

QString too_deep_text(qsizetype levels) {
    return QStringLiteral("The page is nested too deeply to check (%1 levels).").arg(levels);
}

QString checker_not_started_text(const QString& reason) {
    return QStringLiteral("The checker could not be started (%1); the page was not checked.")
        .arg(reason);
}

}  // namespace kalvane
