/*
 * Builds the short date and time texts for a locale from QLocale's own short formats. The time
 * path takes the locale's format, splits it into runs, puts a seconds field after the minutes and
 * lets QLocale render the result. The date path passes straight through to QLocale.
 */
#include "platform/date_time_text.h"

namespace kalvane {

namespace {

// One run of a format: a field of repeated letters, or literal text (quoted or not).
struct Run {
    // The run exactly as written, quotes included, so joining the runs in order gives the format
    // back.
    QString text;
    QChar field;  // the letter of a field; null for literal text
};

// Splits "h:mm AP" into "h", ":", "mm", " " and "AP". A quote that is not closed runs to the end
// of the format.
QList<Run> split_format(const QString& format) {
    QList<Run> runs;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        qsizetype j = i + 1;
        if (c == QLatin1Char('\'')) {
            // A quoted literal; '' inside it stands for one quote.
            while (j < n) {
                if (format[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && format[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            runs.append(Run{format.mid(i, j - i), QChar()});
        } else if (c.isLetter()) {
            while (j < n && format[j] == c) {
                ++j;
            }
            runs.append(Run{format.mid(i, j - i), c});
        } else {
            while (j < n && format[j] != QLatin1Char('\'') && !format[j].isLetter()) {
                ++j;
            }
            runs.append(Run{format.mid(i, j - i), QChar()});
        }
        i = j;
    }
    return runs;
}

// False for empty text, spaces, letters, digits and quotes, so a quoted word between hours and
// minutes is not reused as a separator.
bool plain_punctuation(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c.isSpace() || c == QLatin1Char('\'')) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Traced on "HH.mm": the runs are "HH", "." and "mm", so minutes is 2, the separator becomes "."
// and the result is "HH.mm.ss".
QString format_with_seconds(const QString& format) {
    const QList<Run> runs = split_format(format);
    qsizetype minutes = -1;
    for (qsizetype k = 0; k < runs.size(); ++k) {
        if (runs[k].field == QLatin1Char('s')) {
            return format;
        }
        if (runs[k].field == QLatin1Char('m')) {
            minutes = k;
        }
    }
    if (minutes < 0) {
        return format;
    }
    QString separator = QStringLiteral(":");
    // The separator is taken from the format when exactly one run stands between the hours and the
    // minutes.
    if (minutes >= 2 && (runs[minutes - 2].field == QLatin1Char('h') ||
                         runs[minutes - 2].field == QLatin1Char('H'))) {
        const QString between = runs[minutes - 1].text;
        if (plain_punctuation(between)) {
            separator = between;
        }
    }
    QString out;
    for (qsizetype k = 0; k < runs.size(); ++k) {
        out += runs[k].text;
        if (k == minutes) {
            out += separator + QStringLiteral("ss");
        }
    }
    return out;
}

QString short_date_text(const QLocale& locale, const QDate& date) {
    return locale.toString(date, QLocale::ShortFormat);
}

QString short_time_text(const QLocale& locale, const QTime& time) {
    return locale.toString(time, format_with_seconds(locale.timeFormat(QLocale::ShortFormat)));
}

}  // namespace kalvane
