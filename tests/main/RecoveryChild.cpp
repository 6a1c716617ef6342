// A window started from a given program file name that types a text into
// its code view, says "typed" on standard output and runs until it is
// ended: the recovery tests kill it to see what survives.
//   orvinel_recovery_child PROGRAM-FILE TEXT [QUIET-MS LONGEST-MS]
// (a "\n" in TEXT is Enter). Given the copies' timing, the window types on
// without a pause, an "x" every 50 ms.

#include "MainWindow.h"
#include "ui/PlainAccessibleEditors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>

#include <cstdio>
#include <cstdlib>

namespace {
class StandardErrorReport : public orvinel::ErrorReport {
public:
    void Show(const std::string& message, const std::string& reason) override
    {
        std::fprintf(stderr, "error: %s %s\n", message.c_str(), reason.c_str());
    }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArguments = 1;
    QApplication app(qtArguments, argv);
    orvinel::UsePlainAccessibleEditors();
    orvinel::MainWindow::Environment environment;
    environment.programFileName = argv[1];
    environment.report = std::make_unique<StandardErrorReport>();
    const bool typeOn = argc == 5;
    if (typeOn)
        environment.recoveryTiming = {std::chrono::milliseconds(std::atoi(argv[3])),
                                      std::chrono::milliseconds(std::atoi(argv[4]))};
    orvinel::MainWindow form(std::move(environment));
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return 3;
    auto* code = form.findChild<QAbstractScrollArea*>("codeView");
    form.showPage(1);
    code->setFocus();
    const QStringList lines = QString::fromUtf8(argv[2]).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(code, Qt::Key_Return);
        QTest::keyClicks(code, lines[i]);
    }
    std::printf("typed\n");
    std::fflush(stdout);
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, code, [code] { QTest::keyClick(code, Qt::Key_X); });
    if (typeOn)
        typing.start(50);
    return QApplication::exec();
}
