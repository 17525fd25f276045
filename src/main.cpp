#include "app/commandline.h"
#include "engine/transferfile.h"
#include "ui/startup.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    ornivex::engine::IgnoreFileSizeSignal();
    // With arguments the program runs its command line, which needs no display; without, its window.
    if (ornivex::app::IsCommandLine(argc, argv)) {
        QCoreApplication app(argc, argv);
        return ornivex::app::RunCommandLine(app.arguments().mid(1), QCoreApplication::applicationFilePath(),
                                            stdout, stderr);
    }
    return ornivex::ui::RunOrnivex(argc, argv);
}
