#include "QtDialogs.h"

#include "util/Files.h"
#include "util/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QStyle>

namespace orvinel {

namespace {
// The program's name as message boxes show it.
constexpr const char* kDisplayName = "Orvinel";

// While a dialog waits for the user, the pointer is the usual arrow, also
// inside a command that shows the busy one.
class ArrowWhileAsking {
public:
    ArrowWhileAsking() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowWhileAsking() { QApplication::restoreOverrideCursor(); }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;
};
}  // namespace

// Icons and type names from the file system's records alone. Qt's own
// provider asks the MIME database, which sniffs the content of a file whose
// name does not tell its type: on a special file of the system's that
// read blocks, in the dialog's model and so in the window.
class RecordOnlyIconProvider : public QFileIconProvider {
public:
    // Made on the window's thread; the dialog's file information thread
    // then only hands out copies.
    RecordOnlyIconProvider()
        : file_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
          folder_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
          drive_(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon))
    {
        setOptions(DontUseCustomDirectoryIcons);
    }
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        return info.isRoot() ? drive_ : info.isDir() ? folder_ : file_;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        if (!info.isFile())
            return QStringLiteral("Special file");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix + QStringLiteral(" File");
    }

private:
    QIcon file_, folder_, drive_;
};

FileDialogSettings OpenDialogSettings()
{
    return {FileDialogSettings::Open,
            "Please select a vertex file",
            {{"Kesu vertex files (*.atg)", "*.atg"}, {"All files (*.*)", QString::fromLatin1(kAllFilesPattern)}},
            {}};
}

FileDialogSettings SaveDialogSettings()
{
    return {FileDialogSettings::Save,
            "Select a filename",
            {{"Code files (*.c)", "*.c"}, {"All files (*.*)", QString::fromLatin1(kAllFilesPattern)}},
            {}};
}

FileDialogSettings OpenCodeDialogSettings()
{
    return {FileDialogSettings::Open,
            "Please select a code file",
            {{"Code files (*.c)", "*.c"}, {"All files (*.*)", QString::fromLatin1(kAllFilesPattern)}},
            {}};
}

FileDialogSettings ImageDialogSettings()
{
    return {FileDialogSettings::Save, "Save the locator map as a picture", {{"PNG pictures (*.png)", "*.png"}}, "png"};
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSettings& settings)
{
    // Qt's dialog, whose file model this provider feeds; a platform's native
    // dialog would sniff files its own way. Set before anything else.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    static RecordOnlyIconProvider iconProvider;
    dialog.setIconProvider(&iconProvider);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setWindowTitle(settings.title);
    // Each filter is written as "text (pattern)"; the dialog shows the text
    // and filters by the pattern.
    QStringList filters;
    for (const auto& [text, pattern] : settings.filters)
        filters << text + " (" + pattern + ")";
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    dialog.setSizeGripEnabled(true);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (settings.kind == FileDialogSettings::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    }
}

QString DialogStartFolder(const QString& recorded)
{
    return IsSystemFileName(FromQtFileName(recorded)) ? QDir::homePath() : recorded;
}

QtFileChooser::QtFileChooser(QWidget* parent, FileDialogSettings settings)
    : parent_(parent), settings_(std::move(settings))
{
}

std::optional<std::string> QtFileChooser::Execute()
{
    QFileDialog dialog(parent_);
    ConfigureFileDialog(dialog, settings_);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 480)));
    if (!initialDir_.empty())
        dialog.setDirectory(DialogStartFolder(ToQtFileName(initialDir_)));
    if (!fileName_.empty())
        dialog.selectFile(ToQtFileName(fileName_));
    const ArrowWhileAsking arrow;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FromQtFileName(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void MessageBoxReport::Show(const std::string& message, const std::string& reason)
{
    // Before the window is shown (an error at start-up) the box stands on its
    // own, centred on the screen.
    QWidget* owner = parent_ && parent_->isVisible() ? parent_ : nullptr;
    QMessageBox box(QMessageBox::Critical, kDisplayName, QString::fromLocal8Bit(message), QMessageBox::Ok, owner);
    box.setObjectName("errorBox");
    // The message as raised, and the system's reason below it.
    if (!reason.empty())
        box.setInformativeText(QString::fromLocal8Bit(reason));
    const ArrowWhileAsking arrow;
    box.exec();
}

}  // namespace orvinel
