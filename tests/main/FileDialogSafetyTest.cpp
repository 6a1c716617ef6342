#include "QtDialogs.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

#include <unistd.h>

namespace orvinel {
namespace {

// The dialog hung the window on /proc/kmsg because its icon provider asks
// the MIME database, which reads a file's first bytes when its name tells
// nothing. A file that names no type but starts like a PDF shows whether the
// content was read: Qt's own provider calls it a PDF document, the dialog's
// must not.
TEST(FileDialogSafety, DialogNeverReadsAFileToNameItsTypeOrIcon)
{
    test::TempDir dir;
    const std::string sniffable = dir.File("kmsg");
    test::WriteFile(sniffable, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
    const QFileInfo info(QString::fromStdString(sniffable));
    ASSERT_TRUE(QFileIconProvider().type(info).contains("PDF")) << "Qt's own provider reads the content";

    for (const auto& settings : {OpenDialogSettings(), SaveDialogSettings()}) {
        QFileDialog dialog;
        ConfigureFileDialog(dialog, settings);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseCustomDirectoryIcons));
        ASSERT_NE(dialog.iconProvider(), nullptr);
        EXPECT_EQ(dialog.iconProvider()->type(info), "File");
        EXPECT_EQ(dialog.iconProvider()->type(QFileInfo("/dev/null")), "Special file");
        EXPECT_FALSE(dialog.iconProvider()->icon(info).isNull());
    }
}

TEST(FileDialogSafety, PseudoFileSystemsStartInTheHomeFolder)
{
    test::TempDir dir;
    const QString home = QDir::homePath();
    const QString plain = QString::fromStdString(dir.Path());
    const QString link = QString::fromStdString(dir.File("to-proc"));
    ASSERT_EQ(::symlink("/proc/self", link.toLocal8Bit().constData()), 0);
    const std::pair<QString, QString> cases[] = {
        {"/proc/", home},       {"/proc/self/", home}, {"/sys/kernel/", home}, {"/dev", home},
        {"/dev/../proc", home}, {link, home},          {plain, plain},         {"/devices/", "/devices/"},
        {"/processes/x/", "/processes/x/"},
    };
    for (const auto& [recorded, expected] : cases)
        EXPECT_EQ(DialogStartFolder(recorded), expected) << recorded.toStdString();
}

}  // namespace
}  // namespace orvinel
