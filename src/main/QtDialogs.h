#pragma once

#include "util/ErrorReport.h"
#include "util/FileChooser.h"

#include <QList>
#include <QPair>
#include <QString>

class QFileDialog;
class QWidget;

namespace orvinel {

// The settings of one file dialog of the window.
struct FileDialogSettings {
    enum Kind { Open, Save } kind;
    QString title;
    // Pairs of the text shown and the pattern it stands for.
    QList<QPair<QString, QString>> filters;
    // Appended to a name typed without one; none for vertex and code files.
    QString defaultSuffix;
};

// Vertex files are opened, code files saved.
FileDialogSettings OpenDialogSettings();
// Pictures of the locator map are saved.
FileDialogSettings ImageDialogSettings();
FileDialogSettings SaveDialogSettings();
// Code files are opened too.
FileDialogSettings OpenCodeDialogSettings();

// Gives a dialog the title, filters and options of settings. The dialog is
// Qt's own, and it learns about files from the file system's records only:
// it never reads a file's content (to pick an icon or a type name), so that
// a special file that blocks when read cannot hang the window.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSettings& settings);

// The folder a dialog starts in for a recorded folder: the user's home
// folder in place of a system's pseudo file system (SystemFolders), the
// recorded folder otherwise. The setting itself keeps what it holds.
QString DialogStartFolder(const QString& recorded);

// A Qt file dialog, built anew for each use, that remembers the start folder
// and proposed name it was given.
class QtFileChooser : public FileChooser {
public:
    QtFileChooser(QWidget* parent, FileDialogSettings settings);
    void SetInitialDir(const std::string& dir) override { initialDir_ = dir; }
    void SetFileName(const std::string& name) override { fileName_ = name; }
    std::optional<std::string> Execute() override;

private:
    QWidget* parent_;
    FileDialogSettings settings_;
    std::string initialDir_;
    std::string fileName_;
};

// Shows each error in a message box over the window.
class MessageBoxReport : public ErrorReport {
public:
    explicit MessageBoxReport(QWidget* parent) : parent_(parent) {}
    void Show(const std::string& message, const std::string& reason) override;

private:
    QWidget* parent_;
};

}  // namespace orvinel
