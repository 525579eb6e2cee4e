// Kalvane: builds the application object and the frame.

#include <QApplication>
#include <QDir>
#include <QStringList>

#include "app/hand_off.h"
#include "app/main_window.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/qt_desktop.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(kalvane);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalvane"));
    QApplication::setApplicationName(QStringLiteral("Kalvane"));

    kalvane::QtDesktop desktop;
    kalvane::SingleInstance instance;
    if (!kalvane::claim_single_instance(instance, desktop, QApplication::arguments().mid(1),
                                        QDir::currentPath())) {
        return 0;
    }
    kalvane::LocalFileSystem fs;
    kalvane::QtSettingsStore store;
    kalvane::Main frame(kalvane::Services{desktop, fs, store});
    desktop.set_dialog_parent(&frame);
    kalvane::HandOff hand_off(frame);
    if (instance.held()) {
        hand_off.listen(instance.socket_path());
    }
    frame.startup(QApplication::arguments().mid(1));
    frame.show();
    frame.activateWindow();
    return app.exec();
}
