#include "ui/startup.h"

#include "app/webaddress.h"
#include "engine/httpget.h"
#include "ui/appform.h"
#include "ui/appicons.h"
#include "ui/errortext.h"
#include "ui/instancechannel.h"
#include "ui/ornivexapplication.h"
#include "ui/systemdesktop.h"
#include "ui/translations.h"
#include "ui/trayicon.h"

#include <fcntl.h>
#include <semaphore.h>

namespace ornivex::ui {

int RunOrnivex(int argc, char** argv) {
    // Marks a running instance for the system; a second instance starts all the same, so the result
    // is not looked at. The handle stays open until the process ends.
    [[maybe_unused]] sem_t* const instanceMark = sem_open("/KESTRAL_Ornivex", O_CREAT, 0644, 1);

    SystemDesktop desktop;
    OrnivexApplication app(argc, argv, desktop);
    InstallTranslations(app);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("ornivex"));
    QApplication::setWindowIcon(AppIcon());
    // Closing the main window ends the program, even with grabber windows still open.
    QApplication::setQuitOnLastWindowClosed(false);
    engine::InitNetwork();

    // Addresses given to the program go to the window that already runs on the same data folder, when one
    // takes them; otherwise this window opens with them.
    QStringList addresses = QCoreApplication::arguments().mid(1);
    addresses.removeIf([](const QString& argument) { return !app::IsWebAddress(argument); });
    InstanceChannel channel(ProgramDataFolder(QCoreApplication::applicationFilePath()));
    if (!channel.claim()) {
        if (!addresses.isEmpty() && channel.handOver(addresses))
            return 0;
        channel.keepClaiming();
    }

    AppFormEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.desktop = &desktop;
    TAppForm form(environment);
    QObject::connect(&form, &TAppForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    form.AppendHandedUrls(addresses);
    QObject::connect(&channel, &InstanceChannel::addressesArrived, &form, [&form](const QStringList& handed) {
        form.AppendHandedUrls(handed);
        ShowOverOthers(&form);
    });
    const int result = QApplication::exec();
    // Closing the window stopped a run and waited for its end (TAppForm::closeEvent); a run still going on
    // here (the event loop ended some other way) is not waited for.
    if (form.session().run().going())
        desktop.endProcessNow();
    // Nor is an update check still waiting for its service: the process ends before anything it uses
    // is torn down.
    if (form.updateCheckRunning())
        desktop.endProcessNow();
    return result;
}

} // namespace ornivex::ui
