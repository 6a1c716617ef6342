#include "LocatorMapDock.h"

#include "WindowPlacement.h"
#include "app/Workspace.h"
#include "editor/ScintillaTextView.h"
#include "map/LocatorMap.h"
#include "map/LocatorMapWindow.h"
#include "util/Paths.h"
#include "walk/WalkCodeReader.h"

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QScreen>

namespace orvinel {

LocatorMapDock::LocatorMapDock(QMainWindow& window, Workspace& ws, ScintillaTextView& vertexView,
                               ScintillaTextView& codeView, FileChooser& imageDialog)
    : QObject(&window), window_(window), ws_(ws), vertexView_(vertexView), codeView_(codeView),
      imageDialog_(imageDialog)
{
    connect(&vertexView_, &ScintillaTextView::caretLineChanged, this, [this](int line) {
        if (map_)
            map_->MarkVertex(LocatorAtLine(map_->Map(), line));
    });
    connect(&codeView_, &ScintillaTextView::caretLineChanged, this, [this](int line) {
        if (map_ && line < codeView_.Count())
            map_->MarkVertex(VertexOfCodeLine(codeView_.LineView(line)));
    });
}

void LocatorMapDock::VerticesChanged()
{
    if (map_)
        map_->VerticesChanged();
}

void LocatorMapDock::Toggle()
{
    if (map_ && map_->isVisible()) {
        map_->close();
        window_.activateWindow();
        return;
    }
    if (!map_)
        Create();
    Place();
    map_->show();
    map_->raise();
    map_->activateWindow();
}

// Placed again when the map opens after the window moved or changed its
// size, or when it is no longer wholly on the screen; otherwise it opens
// where the user left it.
void LocatorMapDock::Place()
{
    constexpr QSize kMapPreferred{640, 520};
    constexpr QSize kMapUsable{320, 300};
    const QRect frame = window_.frameGeometry();
    const bool onScreen = window_.screen() && window_.screen()->availableGeometry().contains(map_->frameGeometry());
    if (placedBeside_ == frame && onScreen)
        return;
    // The code view stays in sight; the vertex view's lines are in the
    // map's tooltips. Until its page has been shown, it is the right half.
    QWidget* code = codeView_.Widget();
    const QRect codeArea = code->isVisible()
                               ? QRect(code->mapToGlobal(QPoint(0, 0)), code->size())
                               : QRect(frame.center().x(), frame.top(), frame.width() / 2, frame.height());
    PlaceBeside(window_, *map_, codeArea, kMapPreferred, kMapUsable);
    placedBeside_ = frame;
}

void LocatorMapDock::Create()
{
    map_ = new LocatorMapWindow(vertexView_, imageDialog_, ws_.report, &window_);
    // Pictures are proposed beside the dump, under its name.
    map_->SetPictureNamedAfter([this]() -> std::string {
        const std::string& name = ws_.codeDocument.ProposedName();
        return name.empty() ? name : ExtractFilePath(DumpOfCode(ws_)) + name;
    });
    map_->SetSaveCheck([this](const std::string& fileName) { RefuseToReplaceADump(ws_, fileName); });
    connect(map_, &LocatorMapWindow::locatorActivated, this, [this](int vertex, int, int coordinateLine) {
        emit locatorActivated();
        // The keys go to the locator's lines in the vertex view.
        vertexView_.Widget()->setFocus(Qt::OtherFocusReason);
        vertexView_.GoToLine(coordinateLine, false);
        vertexView_.Marks().MarkLine(coordinateLine);
        const int assignment = FirstAssignmentLine(codeView_, vertex);
        if (assignment >= 0)
            codeView_.GoToLine(assignment, false);
        codeView_.Marks().MarkLine(assignment);
    });
}

}  // namespace orvinel
