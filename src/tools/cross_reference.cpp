// The cross-reference report of the active document's folder, written into a new document.

#include <QPointer>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/font_families.h"
#include "platform/progress_window.h"
#include "tools/cross_reference_report.h"
#include "tools/site_tools.h"
#include "tools/tools_host.h"

namespace kalvane {

void SiteTools::cross_reference(bool only_unreferenced) {
    Progress& progress = host_.progress_window();
    if (progress.busy()) {
        return;
    }
    Document* doc = host_.active_document();
    if (host_.files_open() <= 0 || doc == nullptr || doc->noname()) {
        host_.desktop().message(Message{
            QStringLiteral("The current document is not saved and therefore has no directory "
                           "associated\r\nwith it.  Please open an existing document, or save "
                           "this one, and try again."),
            QStringLiteral("Cross-Reference Generator"), Icon::Information, Buttons::Ok});
        return;
    }
    const QString folder = doc->pathname();

    host_.new_document(true);
    // The report goes into this document, whichever becomes active while the pages are read.
    const QPointer<Document> report = host_.active_document();
    if (report.isNull() || report.data() == doc) {
        return;
    }
    FontChoice font = report->editor().Font();
    font.name = fixed_pitch_family(QStringLiteral("Courier New"));
    report->editor().setFont(font);
    report->set_filename(
        QStringLiteral("~Table - ") +
        (only_unreferenced ? QStringLiteral("Unused Files") : QStringLiteral("All Files")) +
        QStringLiteral(".txt"));
    report->file_format().line_end = LineEnd::CrLf;

    QString text;
    {
        // Documents refuse to close meanwhile; window events still get through.
        const Progress::Busy busy(progress);
        EventPump pump;
        FileSystem& fs = host_.file_system();
        const QString prefix =
            folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        const QStringList files = fs.list_matching(folder, QStringLiteral("*.*"));
        // The pages are the listed files that match "*.htm*"; one listing serves both.
        QStringList pages;
        for (const QString& name : files) {
            if (wildcard_match(name, QStringLiteral("*.htm*"))) {
                pages << name;
            }
        }
        // Each page is read within the size limit every whole-file read keeps.
        const auto read = [&fs, &prefix](const QString& page) {
            FileSystem::ReadResult r = fs.read_regular(prefix + page);
            XrefPage p;
            p.too_large = r.error == FileSystem::ReadError::TooLarge;
            if (r.error == FileSystem::ReadError::None)
                p.bytes = std::move(r.bytes);
            return p;
        };
        const XrefResult result =
            cross_reference_scan(files, pages, read, [&pump] { pump.pump(); });
        text = xref_report(result, only_unreferenced);
    }
    if (report.isNull()) {
        return;
    }
    report->editor().setSelText(text);
    host_.test_refocus();
}

}  // namespace kalvane
