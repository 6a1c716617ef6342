#include "MainWindow.h"
#include "Version.h"
#include "ui/LargePages.h"
#include "ui/PlainAccessibleEditors.h"
#include "util/Files.h"

#include <QApplication>

int main(int, char** argv)
{
    orvinel::UseLargePages();
    orvinel::IgnoreFileSizeLimitSignal();
    // The tool reads no command line: Qt is given the program's name only.
    int argumentCount = 1;
    QApplication app(argumentCount, argv);
    QApplication::setApplicationName("orvinel");
    QApplication::setApplicationVersion(orvinel::kFileVersion);
    orvinel::UsePlainAccessibleEditors();
    // Menus, tooltips and dialogs in the window's font.
    QApplication::setFont(orvinel::WindowFont());

    orvinel::MainWindow window;
    window.show();
    return QApplication::exec();
}
