// Tapwell: creates the desktop's services, the application and its window.
#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/Lifecycle.h"
#include "app/Tapwell.h"
#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "platform/CreateServices.h"
#include "platform/qt/QtDialogs.h"
#include "window/HelpMenu.h"
#include "window/MainWindow.h"

int main(int argc, char** argv) {
    using namespace tapwell;
    // Before Qt: without a usable display Qt would abort without a word the user can act on.
    PlatformServices services = CreateServices();
    if (!services.problem.empty()) {
        std::fprintf(stderr, "tapwell: %s\n", services.problem.c_str());
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tapwell");
    SetDecimalSeparator(QLocale().decimalPoint().toStdString());

    const DataFolderInputs inputs = GatherDataFolderInputs();
    const std::filesystem::path dataFolder = ResolveDataFolder(inputs);
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);

    Tapwell app(TapwellServices{*services.input, *services.eventLoop, *services.dialogs, *services.shell,
                                *services.systemInfo, *services.autostart},
                dataFolder);
    app.SetProgramFolder(inputs.programFolder);
    MainWindow window(app);
    app.SetWindowHost(&window);
    ConnectHelpMenu(window, app);
    if (auto* dialogs = dynamic_cast<QtDialogs*>(services.dialogs.get())) dialogs->SetParent(&window);
    // Escape stops at once, and the polls sleep while no input arrives; the
    // 100 ms poll stays as the fallback while they run.
    if (services.watchInput) {
        services.watchInput([&app] { app.InputArrived(); });
        app.SetInputWakeUps(true);
    }
    window.show();
    // Start-up runs once the window is on the screen: its questions and an
    // auto-started run then have a window to belong to.
    QTimer::singleShot(0, &window, [&app] { app.Life().FormLoad(); });
    const int status = application.exec();
    if (services.watchInput) services.watchInput({});
    app.SetWindowHost(nullptr);
    return status;
}
