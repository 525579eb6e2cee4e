#pragma once
// A desktop for the benchmarks: every dialog answers at once without showing anything, so a
// timing never waits for a person. Subclasses override the answers a benchmark needs.

#include <QDateTime>
#include <QSize>

#include "platform/desktop.h"
#include "platform/helper_process.h"

namespace kalvane {

class QuietDesktop : public Desktop {
  public:
    int message(const Message&) override { return kOk; }
    std::optional<QString> open_file(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> save_file(const FileRequest&) override { return std::nullopt; }
    std::optional<std::uint32_t> choose_colour(std::uint32_t) override { return std::nullopt; }
    std::optional<FontChoice> choose_font(const FontChoice&) override { return std::nullopt; }
    PrintChoice choose_printer(bool) override { return {}; }
    void show_help(int) override {}
    LaunchResult launch(const QString&, const QStringList&, const QString&) override { return {}; }
    // No helper program here: a run fails to start.
    std::unique_ptr<HelperRun> start_helper(const QStringList& args, const QByteArray& input,
                                            HelperDone done) override {
        return start_helper_process(QString(), args, input, std::move(done));
    }
    QString clipboard_text() override { return {}; }
    void set_clipboard_text(const QString&) override {}
    QSize screen_size_twips() override { return {19200, 14400}; }
    double logical_dpi() override { return 96; }
    QString default_html_viewer() override { return {}; }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    QString short_date(const QDateTime&) override { return {}; }
    QString short_time(const QDateTime&) override { return {}; }
    int choose_from_list(const ListQuestion&) override { return -1; }
};

}  // namespace kalvane
