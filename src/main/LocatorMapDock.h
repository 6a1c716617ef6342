#pragma once

#include <QObject>
#include <QRect>

class QMainWindow;

namespace orvinel {

class FileChooser;
class LocatorMapWindow;
class ScintillaTextView;
struct Workspace;

// The locator map beside the window: made when first asked for, placed where
// it leaves the views in sight, shown and put away again by one command. It
// marks the point of the locator the caret stands on in either view, and a
// click on a point shows its locator's coordinate line in the vertex view and
// its first assignment in the code view, found by their text so that it
// still works after hand edits. The caret goes to the start of each line and
// nothing is selected, so typing replaces nothing.
class LocatorMapDock : public QObject {
    Q_OBJECT
public:
    LocatorMapDock(QMainWindow& window, Workspace& ws, ScintillaTextView& vertexView, ScintillaTextView& codeView,
                   FileChooser& imageDialog);

    // Shows the map, or puts it away when it is shown; also from the map,
    // where the window's shortcuts keep working.
    void Toggle();
    // The vertex view changed.
    void VerticesChanged();

signals:
    // A point was clicked: the files page is to be shown before its lines.
    void locatorActivated();

private:
    void Create();
    void Place();

    QMainWindow& window_;
    Workspace& ws_;
    ScintillaTextView& vertexView_;
    ScintillaTextView& codeView_;
    FileChooser& imageDialog_;
    LocatorMapWindow* map_ = nullptr;
    QRect placedBeside_;  // the window's outer geometry the map was placed for
};

}  // namespace orvinel
