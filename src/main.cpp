// Kalvane: builds the application object and the frame.

#include <QApplication>
#include <QStringList>

#include "app/main_window.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/qt_desktop.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(kalvane);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalvane"));
    QApplication::setApplicationName(QStringLiteral("Kalvane"));

    kalvane::QtDesktop desktop;
    kalvane::SingleInstance instance;
    if (!instance.acquire()) {
        desktop.message(kalvane::Message{QStringLiteral("Kalvane is already running."),
                                         QStringLiteral("Alert"), kalvane::Icon::Information,
                                         kalvane::Buttons::Ok});
        return 0;
    }
    kalvane::LocalFileSystem fs;
    kalvane::QtSettingsStore store;
    kalvane::Main frame(kalvane::Services{desktop, fs, store});
    desktop.set_dialog_parent(&frame);
    // Logout and shut-down end the program without a question and without losing the text.
    kalvane::TerminationSignals termination;
    QObject::connect(&termination, &kalvane::TerminationSignals::requested, &frame,
                     &kalvane::Main::end_session);
    frame.startup(QApplication::arguments().mid(1));
    frame.show();
    frame.activateWindow();
    return app.exec();
}
