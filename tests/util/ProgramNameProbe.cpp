// Prints the program's own file name as RunningProgramFileName() gives it,
// or the error it raises; run by the tests from folders with unusual names.
#include "util/Error.h"
#include "util/Files.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const std::string name = orvinel::RunningProgramFileName();
        std::fwrite(name.data(), 1, name.size(), stdout);
        return 0;
    } catch (const orvinel::Error& e) {
        std::fputs(e.what(), stdout);
        return 1;
    }
}
