#include "MainForm.h"
#include "Version.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("orvinel");
    QApplication::setApplicationDisplayName("Orvinel");
    QApplication::setApplicationVersion(orvinel::kFileVersion);

    orvinel::TMainForm MainForm;
    MainForm.show();
    return QApplication::exec();
}
