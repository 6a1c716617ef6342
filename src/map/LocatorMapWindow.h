#pragma once

#include "LocatorMap.h"
#include "util/ErrorReport.h"
#include "util/FileChooser.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QComboBox;
class QLabel;

namespace orvinel {

class MapCanvas;

// "Locator map": a non-modal tool window above its parent that shows every
// locator of the vertex view as a numbered point. Closing it (Escape) only
// hides it, so it keeps its view while the program runs, and gives the keys
// back to its parent. It opens with the keys on the map, where + and - zoom,
// the arrows pan and Home fits. While it is active, the parent's window
// shortcuts work too (Qt keeps them working for a tool window), all but
// Escape, which is the map's.
class LocatorMapWindow : public QWidget {
    Q_OBJECT

public:
    // vertices is the vertex view, read whenever the map is rebuilt; it and
    // the chooser and report must outlive the window. The chooser names the
    // file for "Save image..."; errors of the window's commands go to report.
    LocatorMapWindow(const TextView& vertices, FileChooser& imageChooser, ErrorReport& report, QWidget* parent);

    // The vertex view's text changed: rebuilds once typing pauses when the
    // window is shown, else when it is next shown.
    void VerticesChanged();
    // Rebuilds the map from the vertex view now.
    void Rebuild();
    // Rings the point of vertex (the one the caret stands on); -1: none.
    void MarkVertex(int vertex);
    int MarkedVertex() const;

    const LocatorMap& Map() const { return map_; }
    Projection CurrentProjection() const;
    void SetProjection(Projection projection);
    MapView CurrentView() const;
    // The area inside the axes, in the coordinates of the canvas.
    QRectF PlotArea() const;
    // The point under pos (canvas coordinates), or -1.
    int VertexAt(QPointF pos) const;
    // The tooltip of a vertex: its number, its x, y and z as the dump spells
    // them, and the line of its header.
    QString HoverText(int vertex) const;
    // The current view as a picture, at least as large as the window.
    QImage RenderImage() const;

    // Commands of the window's buttons.
    void Fit();
    void SaveImage();
    // Shows the next locator that is not drawn, after the marked one, as a
    // click on a point shows its locator.
    void ShowNextNotDrawn();
    // What "Save image..." proposes: a file whose folder and name the
    // picture takes, with ".png" for its extension (the dump's, or one beside
    // it with its name); nothing is proposed while it gives an empty name.
    void SetPictureNamedAfter(std::function<std::string()> fileName) { pictureNamedAfter_ = std::move(fileName); }
    // What "Save image..." asks of the chosen file before it writes there:
    // check raises an Error to refuse it (a dump is never replaced).
    void SetSaveCheck(std::function<void(const std::string&)> check) { saveCheck_ = std::move(check); }

signals:
    // A click on the point of vertex; the lines are 0-based indexes into the
    // vertex view.
    void locatorActivated(int vertex, int headerLine, int coordinateLine);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateControls();
    void ShowCount();
    void ActivatePoint(int vertex);
    void CloseToParent();

    const TextView& vertices_;
    FileChooser& imageChooser_;
    ErrorReport& report_;
    std::function<std::string()> pictureNamedAfter_;
    std::function<void(const std::string&)> saveCheck_;
    LocatorMap map_;
    bool stale_ = true;
    bool projectionChosen_ = false;
    QTimer rebuildTimer_;

    QAction* fitAction_ = nullptr;
    QAction* saveImageAction_ = nullptr;
    QComboBox* projectionChooser_ = nullptr;
    QLabel* countLabel_ = nullptr;
    MapCanvas* canvas_ = nullptr;
};

}  // namespace orvinel
