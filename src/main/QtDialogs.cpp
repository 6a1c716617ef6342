#include "QtDialogs.h"

#include "util/Files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace orvinel {

namespace {
// "All files" means every file here, also one without a dot in its name.
#ifdef _WIN32
constexpr const char* kAllFilesPattern = "*.*";
#else
constexpr const char* kAllFilesPattern = "*";
#endif
}  // namespace

FileDialogSettings OpenDialogSettings()
{
    return {FileDialogSettings::Open,
            "Please select a vertex file",
            {{"Kesu vertex files (*.atg)", "*.atg"}, {"All files (*.*)", kAllFilesPattern}}};
}

FileDialogSettings SaveDialogSettings()
{
    return {FileDialogSettings::Save,
            "Select a filename",
            {{"Code files (*.c)", "*.c"}, {"All files (*.*)", kAllFilesPattern}}};
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSettings& settings)
{
    dialog.setWindowTitle(settings.title);
    // Each filter is written as "text (pattern)"; the dialog shows the text
    // and filters by the pattern.
    QStringList filters;
    for (const auto& [text, pattern] : settings.filters)
        filters << text + " (" + pattern + ")";
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    dialog.setSizeGripEnabled(true);
    dialog.setDefaultSuffix(QString());
    if (settings.kind == FileDialogSettings::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    }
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
        dialog.setDirectory(ToQtFileName(initialDir_));
    if (!fileName_.empty())
        dialog.selectFile(ToQtFileName(fileName_));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FromQtFileName(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void MessageBoxReport::Show(const std::string& message, const std::string&)
{
    // Before the window is shown (an error at start-up) the box stands on its
    // own, centred on the screen.
    QWidget* owner = parent_ && parent_->isVisible() ? parent_ : nullptr;
    QMessageBox::critical(owner, QApplication::applicationName(), QString::fromLocal8Bit(message));
}

}  // namespace orvinel
