/*
 * Answers the program's requests to the desktop with Qt's dialogs, clipboard, printer, screen and
 * processes, translating between the program's values and Qt's in both directions. The free
 * functions at the top do the translating for icons, button sets, answers, filter strings and
 * colours. The dialogs are modal and take their owner from dialog_parent; dismissing one comes
 * back as an empty optional, a choice without a job, -1 or the cancelling answer. The help window
 * is the one object kept between calls, and the destructor deletes it. A print job takes its
 * printer along to the caller, so it does not depend on the dialog that set it up.
 */
#include "platform/qt_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/date_time_text.h"
#include "platform/default_browser.h"
#include "platform/font_dialog.h"
#include "platform/help_window.h"
#include "platform/helper_process.h"

namespace kalvane {

namespace {

// A twip is a twentieth of a point, so at 96 dots per inch one pixel is 15 twips.
constexpr double kTwipsPerInch = 1440.0;

QMessageBox::Icon qt_icon(Icon icon) {
    switch (icon) {
        case Icon::Stop:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The return after the switch serves a value that is none of the enumerators: the box then still
// has an OK button to close it.
QMessageBox::StandardButtons qt_buttons(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::SaveCancel:
            return QMessageBox::Save | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Maps the clicked button to the program's answer. Save answers kOk just as Ok does, so a caller
// that asked with SaveCancel tests for kOk. The button set matters only when no known button was
// clicked.
int answer_of(QMessageBox::StandardButton button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
        case QMessageBox::Save:
            return kOk;
        case QMessageBox::Yes:
            return kYes;
        case QMessageBox::No:
            return kNo;
        case QMessageBox::Cancel:
            return kCancel;
        default:
            break;
    }
    // Closed without a button: what Escape would have answered.
    switch (buttons) {
        case Buttons::Ok:
            return kOk;
        // A Yes/No question has no Cancel its caller could expect, so a dismissal counts as No.
        case Buttons::YesNo:
            return kNo;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
        case Buttons::SaveCancel:
            break;
    }
    return kCancel;
}

// Owns the printer for the length of one job. The calls go begin, print, end; end reports success
// only when a successful begin came before it.
class QtPrintJob : public PrintJob {
  public:
    explicit QtPrintJob(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

    int page_width_twips() const override {
        // The printable width, not the paper's. Adding 0.5 rounds to the nearest twip: 8.27 inches
        // are 11908.8 twips, which gives 11909 where plain truncation would give 11908.
        return int(printer_->pageRect(QPrinter::Inch).width() * kTwipsPerInch + 0.5);
    }
    // The document printing below opens and closes the printer's page painting itself, so
    // the job counts as begun once the printer is usable.
    bool begin() override {
        begun_ = printer_->isValid();
        return begun_;
    }
    bool print(const QTextDocument& content) override {
        if (!printer_->isValid())
            return false;
        content.print(printer_.get());
        // QTextDocument::print returns nothing, so the outcome is read from the printer's state
        // afterwards; a job that was aborted counts as not printed.
        return printer_->printerState() != QPrinter::Error &&
               printer_->printerState() != QPrinter::Aborted;
    }
    bool end() override {
        // The result is taken before begun_ is cleared. A second end without a new begin therefore
        // reports false.
        const bool ok = begun_ && printer_->printerState() != QPrinter::Error;
        begun_ = false;
        return ok;
    }

  private:
    std::unique_ptr<QPrinter> printer_;
    bool begun_ = false;
};

// While on, shows folders and the files that may be run as programs, nothing else.
class ExecutableFilter : public QSortFilterProxyModel {
  public:
    explicit ExecutableFilter(QObject* parent) : QSortFilterProxyModel(parent) {}
    void set_on(bool on) {
        on_ = on;
        // Makes the view ask filterAcceptsRow again for the rows it already has, so that a change
        // of filter shows at once.
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // The decision needs the file system model's knowledge of each entry. With any other
        // source model, or while the filter is off, every row passes.
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!on_ || model == nullptr)
            return true;
        // Row and parent are positions in the source model, so the index has to come from that
        // model and not from this proxy.
        const QModelIndex index = model->index(row, 0, parent);
        // Folders pass whatever their permissions, otherwise the user could not browse to a
        // program below them.
        return model->isDir(index) || model->fileInfo(index).isExecutable();
    }

  private:
    bool on_ = false;
};

}  // namespace

// Starts from the list of qt_name_filters and rewrites entries in place, so indexes stay the same.
// "Programs|*.exe|All|*.*" becomes "Programs (*)" and "All (*)", with *executables set to 0. If
// several entries are "*.exe", the last one's index is reported.
QStringList dialog_name_filters(const QString& filter, int* executables) {
    QStringList filters = qt_name_filters(filter);
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (executables != nullptr)
        *executables = -1;
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // Entry i was built from fields 2i and 2i + 1, and qt_name_filters makes entries from
        // complete pairs only, so both fields exist.
        const QString patterns = parts[2 * i + 1].trimmed();
        const QString description = parts[2 * i].trimmed();
        if (patterns == QLatin1String("*.*")) {
            filters[i] = description + QStringLiteral(" (*)");
        } else if (patterns == QLatin1String("*.exe")) {
            // As a name pattern this lets everything through; the narrowing to programs is left to
            // ExecutableFilter, which file_dialog switches on for this entry.
            filters[i] = description + QStringLiteral(" (*)");
            if (executables != nullptr)
                *executables = int(i);
        }
    }
    return filters;
}

// "Text|*.txt; *.log|All|*.*" becomes "Text (*.txt *.log)" and "All (*)". Qt separates patterns by
// blanks, hence the trimming and joining.
QStringList qt_name_filters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Takes the fields in pairs. A last description without patterns is dropped, and an empty
    // filter, which splits into one empty field, gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*.*" means every file, also one whose name has no dot.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        result << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

// Red goes into the lowest byte: 255, 128, 0 gives 0x000080FF. The masks keep a component outside
// 0 to 255 from spilling into its neighbours.
std::uint32_t bgr_of(int red, int green, int blue) {
    return std::uint32_t(red & 0xFF) | (std::uint32_t(green & 0xFF) << 8) |
           (std::uint32_t(blue & 0xFF) << 16);
}

QtDesktop::QtDesktop() = default;

QtDesktop::~QtDesktop() {
    // The help window has no parent that would delete it. The pointer is null if the window was
    // never made or is already destroyed, and deleting null does nothing.
    delete help_.data();
}

// Picks the owner of the next dialog: the active window if it descends from parent_, otherwise
// parent_ itself. Without a parent_ it is the active window, which may be null and leaves the
// dialog without an owner.
QWidget* QtDesktop::dialog_parent() const {
    QWidget* active = QApplication::activeWindow();
    if (!parent_)
        return active;
    // A dialog of the frame that is in front (one kept on top, say) owns the box, so that the
    // window manager stacks the box above it.
    for (QWidget* w = active ? active->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == parent_)
            return active;
    }
    // Reached when the frame itself is active, when no window is, or when the active one stands
    // apart from the frame, as the parentless help window does.
    return parent_;
}

// Returns the index of the pressed button in q.buttons, counted from 0, or -1 when the dialog was
// dismissed.
int QtDesktop::choose_from_list(const ListQuestion& q) {
    QDialog dialog(dialog_parent());
    dialog.setObjectName(q.object_name);
    dialog.setWindowTitle(q.title);
    dialog.setAccessibleName(q.title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(q.text, &dialog);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAccessibleName(q.text);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("List1"));
    list->setAccessibleName(q.title);
    list->addItems(q.items);
    // The items are there to be read; the answer comes from the buttons alone.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(list);
    auto* box = new QDialogButtonBox(&dialog);
    for (int i = 0; i < q.buttons.size(); ++i) {
        // A button with the action role neither accepts nor rejects the dialog, so the click
        // handler below has to end it.
        QPushButton* b = box->addButton(q.buttons[i], QDialogButtonBox::ActionRole);
        // The ampersand marks the shortcut letter and does not belong in a name: "&Open" is named
        // "Open".
        b->setObjectName(QString(q.buttons[i]).remove(QLatin1Char('&')));
        b->setAccessibleName(QString(q.buttons[i]).remove(QLatin1Char('&')));
        b->setDefault(i == 0);
        // The result is shifted by one because 0 already means rejected. The first button ends
        // with 1, from which the return below makes 0. The index is captured by value since the
        // loop goes on changing it.
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, i] { dialog.done(i + 1); });
    }
    layout->addWidget(box);
    // Wide enough for a full path and its time.
    dialog.resize(std::max(560, dialog.sizeHint().width()), dialog.sizeHint().height());
    // The close box (and Escape) rejects: 0, which means -1 to the caller.
    return dialog.exec() - 1;
}

int QtDesktop::message(const Message& m) {
    QMessageBox box(qt_icon(m.icon), m.title.isEmpty() ? QStringLiteral("Kalvane") : m.title,
                    m.text, qt_buttons(m.buttons), dialog_parent());
    QPushButton* help = nullptr;
    // Topic 0 means that the message has no help, and then no Help button appears.
    if (m.help_topic != 0)
        help = box.addButton(QMessageBox::Help);
    for (;;) {
        box.exec();
        // The Help button shows the topic and asks the same question again.
        if (help != nullptr && box.clickedButton() == help) {
            show_help(m.help_topic);
            continue;
        }
        // If no button was clicked, standardButton yields NoButton and answer_of decides by the
        // button set.
        return answer_of(box.standardButton(box.clickedButton()), m.buttons);
    }
}

// Serves both open_file and save_file; an empty result means that the user cancelled.
std::optional<QString> QtDesktop::file_dialog(const FileRequest& r, bool save) {
    QFileDialog dialog(dialog_parent(), r.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs and which opening allows
    // unless must_exist is set.
    dialog.setFileMode(save || !r.must_exist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt's own dialog matches the patterns ignoring letter case on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);

    int executables = -1;
    const QStringList filters = dialog_name_filters(r.filter, &executables);
    int index = 1;
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filter_index counts from 1. Anything out of range, such as 0, or 5 with three filters,
        // selects the first.
        index = r.filter_index >= 1 && r.filter_index <= filters.size() ? r.filter_index : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (executables >= 0) {
        // The toolkit's own dialog, which takes a proxy model.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Parented to the dialog, which deletes it at the end of this call.
        auto* proxy = new ExecutableFilter(&dialog);
        dialog.setProxyModel(proxy);
        const QString label = filters[executables];
        // The first filter was selected before the connection below exists, so its state is set by
        // hand; later changes arrive as filter text and are compared with label.
        proxy->set_on(index - 1 == executables);
        QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                         [proxy, label](const QString& f) { proxy->set_on(f == label); });
    }
    const QString folder = r.start_folder.isEmpty() || !QFileInfo(r.start_folder).isDir()
                               ? QDir::homePath()
                               : r.start_folder;
    // Set before the preset name, so that a bare name is looked for in this folder.
    dialog.setDirectory(folder);
    if (!r.preset_name.isEmpty())
        dialog.selectFile(r.preset_name);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

std::optional<QString> QtDesktop::open_file(const FileRequest& r) {
    return file_dialog(r, false);
}

std::optional<QString> QtDesktop::save_file(const FileRequest& r) {
    return file_dialog(r, true);
}

// Unpacks what bgr_of packs: red from the lowest byte, then green and blue. The top byte of
// initial is ignored. A cancelled dialog returns an invalid colour, which becomes an empty result.
std::optional<std::uint32_t> QtDesktop::choose_colour(std::uint32_t initial) {
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF),
                       int((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, dialog_parent());
    if (!chosen.isValid())
        return std::nullopt;
    return bgr_of(chosen.red(), chosen.green(), chosen.blue());
}

std::optional<FontChoice> QtDesktop::choose_font(const FontChoice& initial) {
    FontDialog dialog(initial, dialog_parent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

// On Cancel the returned choice carries no job, and the printer is freed here.
PrintChoice QtDesktop::choose_printer(bool selection_preset) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), dialog_parent());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setPrintRange(selection_preset ? QAbstractPrintDialog::Selection
                                          : QAbstractPrintDialog::AllPages);
    PrintChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.selection_only = dialog.printRange() == QAbstractPrintDialog::Selection;
    // The dialog only points to the printer, so ownership can pass to the job while the dialog
    // still exists; the job in choice outlives it.
    choice.job = std::make_unique<QtPrintJob>(std::move(printer));
    return choice;
}

void QtDesktop::show_help(int topic) {
    // Null at first and again after the window has been destroyed; otherwise the same window turns
    // to the new topic.
    if (!help_) {
        help_ = new HelpWindow();
        // Help never keeps the program running: closing the frame ends the run (and releases
        // the single-instance lock) even while help is open.
        help_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    help_->show_topic(topic);
}

// Starts the program detached, so it can outlive this one. Success means only that it started; its
// exit code is not seen here.
LaunchResult QtDesktop::launch(const QString& program, const QStringList& args,
                               const QString& working_folder) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    if (!working_folder.isEmpty())
        process.setWorkingDirectory(working_folder);
    if (process.startDetached())
        return {true, {}};
    QString error = process.errorString();
    // "Unknown error" is what QProcess says when it recorded no reason, so a text naming the
    // program takes its place.
    if (error.isEmpty() || error == QLatin1String("Unknown error"))
        error = QStringLiteral("The program %1 could not be started.").arg(program);
    return {false, error};
}

std::unique_ptr<HelperRun> QtDesktop::start_helper(const QStringList& args, const QByteArray& input,
                                                   HelperDone done) {
    // The helper is this program's own executable, run again with other arguments.
    return start_helper_process(QCoreApplication::applicationFilePath(), args, input,
                                std::move(done));
}

QString QtDesktop::clipboard_text() {
    return QGuiApplication::clipboard()->text();
}

void QtDesktop::set_clipboard_text(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QSize QtDesktop::screen_size_twips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {19200, 14400};
    const double dpi = logical_dpi();
    const QRect geometry = screen->geometry();
    // Pixels to twips, rounded: 1920 pixels at 96 dots per inch are 28800. logical_dpi returns
    // only values above zero, so the division is defined.
    return {int(geometry.width() * kTwipsPerInch / dpi + 0.5),
            int(geometry.height() * kTwipsPerInch / dpi + 0.5)};
}

// Falls back to 96 when there is no screen or it reports a density that is not positive.
double QtDesktop::logical_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

QString QtDesktop::default_html_viewer() {
    return find_default_html_viewer();
}

QDateTime QtDesktop::now() {
    return QDateTime::currentDateTime();
}

// Uses the system's locale, as short_time does, and not the default locale a program can set for
// itself.
QString QtDesktop::short_date(const QDateTime& t) {
    return short_date_text(QLocale::system(), t.date());
}

QString QtDesktop::short_time(const QDateTime& t) {
    return short_time_text(QLocale::system(), t.time());
}

}  // namespace kalvane
