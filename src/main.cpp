// Kalvane: builds the application object and the frame.

#include <QApplication>
#include <QDir>
#include <QStringList>

#include "app/command_line.h"
#include "app/hand_off.h"
#include "app/main_window.h"
#include "documents/file_preloading.h"
#include "documents/files.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/qt_desktop.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "tools/page_check_helper.h"

int main(int argc, char** argv) {
    // Before the application object: --help and --version need no display and no lock.
    const kalvane::CommandLine command_line = kalvane::parse_command_line(argc, argv);
    if (command_line.action == kalvane::CommandLine::Action::PageCheckHelper)
        return kalvane::run_page_check_helper(command_line.helper_argument);
    if (command_line.action != kalvane::CommandLine::Action::Run)
        return kalvane::print_command_line_answer(command_line);
    int toolkit_argc = command_line.toolkit_argc;

    Q_INIT_RESOURCE(kalvane);
    QApplication app(toolkit_argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalvane"));
    QApplication::setApplicationName(QStringLiteral("Kalvane"));
    // The desktop groups the windows under kalvane.desktop; the X11 window class is the
    // application name, which the entry's StartupWMClass names.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvane"));

    kalvane::QtDesktop desktop;
    kalvane::SingleInstance instance;
    const QStringList file_names = command_line.file_names(QApplication::arguments());
    if (!kalvane::claim_single_instance(instance, desktop, file_names, QDir::currentPath())) {
        return 0;
    }
    kalvane::LocalFileSystem fs;
    // The first file named is read and decoded while the frame builds itself.
    kalvane::FilePreload preload(fs);
    if (!file_names.isEmpty()) {
        preload.start(kalvane::Files::file_named(fs, file_names.first()));
    }
    kalvane::QtSettingsStore store;
    kalvane::Main frame(kalvane::Services{desktop, fs, store});
    frame.files().use_preload(&preload);
    desktop.set_dialog_parent(&frame);
    kalvane::HandOff hand_off(frame);
    if (instance.held()) {
        hand_off.listen(instance.socket_path());
    }
    // Logout and shut-down end the program without a question and without losing the text.
    kalvane::TerminationSignals termination;
    QObject::connect(&termination, &kalvane::TerminationSignals::requested, &frame,
                     &kalvane::Main::end_session);
    frame.startup(file_names);
    frame.files().use_preload(nullptr);
    preload.discard();
    // Ended by a signal while start-up showed a dialog: everything is written already.
    if (frame.session_over())
        return 0;
    frame.show();
    frame.activateWindow();
    return app.exec();
}
