#include "LocatorMapWindow.h"

#include "ui/BusyPointer.h"
#include "MapCanvas.h"
#include "util/Error.h"
#include "util/Files.h"
#include "util/Paths.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvinel {

namespace {
// Typing in a large dump stays instant: the map catches up once this long
// has passed without a change.
constexpr int kRebuildDelayMs = 300;
// Saved pictures have at least twice the pixels of the screen view.
constexpr int kImageScale = 2;

QString ProjectionName(Projection projection)
{
    const auto [h, v] = ProjectionAxes(projection);
    return QStringLiteral("%1-%2").arg(QChar(AxisName(h)), QChar(AxisName(v)));
}
}  // namespace

LocatorMapWindow::LocatorMapWindow(const TextView& vertices, FileChooser& imageChooser, ErrorReport& report,
                                   QWidget* parent)
    : QWidget(parent, Qt::Tool), vertices_(vertices), imageChooser_(imageChooser), report_(report)
{
    setObjectName("locatorMap");
    setWindowTitle("Locator map");
    // The main window's font and colours, as a child widget would have them.
    setAttribute(Qt::WA_WindowPropagation);
    rebuildTimer_.setObjectName("rebuildTimer");
    rebuildTimer_.setSingleShot(true);
    rebuildTimer_.setInterval(kRebuildDelayMs);
    connect(&rebuildTimer_, &QTimer::timeout, this, [this] { RunReported(report_, [this] { Rebuild(); }); });
    CreateActions();
    CreateControls();
    ShowCount();
    resize(640, 520);
}

void LocatorMapWindow::CreateActions()
{
    fitAction_ = new QAction("Fit", this);
    fitAction_->setObjectName("fitAction");
    fitAction_->setShortcut(Qt::Key_Home);
    fitAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    fitAction_->setToolTip("Show all points (Home)");
    connect(fitAction_, &QAction::triggered, this, [this] { RunReported(report_, [this] { Fit(); }); });
    addAction(fitAction_);

    saveImageAction_ = new QAction("Save image...", this);
    saveImageAction_->setObjectName("saveImageAction");
    // A button shows the icon text, which would otherwise lose the dots.
    saveImageAction_->setIconText(saveImageAction_->text());
    saveImageAction_->setToolTip("Save the current view as a PNG image");
    connect(saveImageAction_, &QAction::triggered, this, [this] { RunReported(report_, [this] { SaveImage(); }); });
    addAction(saveImageAction_);
}

void LocatorMapWindow::CreateControls()
{
    projectionChooser_ = new QComboBox(this);
    projectionChooser_->setObjectName("projectionChooser");
    projectionChooser_->setToolTip("The pair of axes shown, horizontal and vertical");
    for (const Projection p : kProjections)
        projectionChooser_->addItem(ProjectionName(p), static_cast<int>(p));
    connect(projectionChooser_, &QComboBox::activated, this, [this](int index) {
        RunReported(report_, [this, index] {
            projectionChosen_ = true;
            SetProjection(static_cast<Projection>(projectionChooser_->itemData(index).toInt()));
        });
    });

    auto* fitButton = new QToolButton(this);
    fitButton->setObjectName("fitButton");
    fitButton->setDefaultAction(fitAction_);
    auto* saveImageButton = new QToolButton(this);
    saveImageButton->setObjectName("saveImageButton");
    saveImageButton->setDefaultAction(saveImageAction_);

    countLabel_ = new QLabel(this);
    countLabel_->setObjectName("countLabel");
    // "M not drawn" is a link to those locators, one after the other.
    countLabel_->setTextFormat(Qt::RichText);
    countLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(countLabel_, &QLabel::linkActivated, this,
            [this] { RunReported(report_, [this] { ShowNextNotDrawn(); }); });

    canvas_ = new MapCanvas(this);
    canvas_->setObjectName("mapCanvas");
    canvas_->SetMap(&map_);
    canvas_->SetHoverText([this](int vertex) { return HoverText(vertex); });
    connect(canvas_, &MapCanvas::pointClicked, this,
            [this](int vertex) { RunReported(report_, [this, vertex] { ActivatePoint(vertex); }); });

    // The count goes below the map, where a narrow window still has room
    // for it.
    auto* controls = new QHBoxLayout;
    controls->addWidget(projectionChooser_);
    controls->addWidget(fitButton);
    controls->addWidget(saveImageButton);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(controls);
    layout->addWidget(canvas_, 1);
    layout->addWidget(countLabel_);
}

void LocatorMapWindow::VerticesChanged()
{
    stale_ = true;
    if (isVisible())
        rebuildTimer_.start();
}

void LocatorMapWindow::Rebuild()
{
    // Over a large dump the build and the first drawing of the points take
    // a moment: both happen here, under the busy pointer.
    const BusyPointer busy;
    rebuildTimer_.stop();
    const bool hadPoints = map_.DrawnCount() > 0;
    map_ = BuildLocatorMap(vertices_);
    stale_ = false;
    // The first picture of a dump shows its widest side, unless the user
    // has picked one.
    if (!hadPoints && map_.DrawnCount() > 0 && !projectionChosen_) {
        const Projection widest = WidestProjection(map_);
        projectionChooser_->setCurrentIndex(projectionChooser_->findData(static_cast<int>(widest)));
        canvas_->SetProjection(widest);
    }
    canvas_->SetMap(&map_);
    ShowCount();
    if (isVisible())
        canvas_->PreparePaint();
}

void LocatorMapWindow::ShowCount()
{
    QString text = QString::fromStdString(LocatorCountText(map_)).toHtmlEscaped();
    const QString notDrawn = QStringLiteral("%1 not drawn").arg(map_.notDrawn);
    if (map_.notDrawn > 0 && text.endsWith(notDrawn)) {
        text.chop(notDrawn.size());
        text += QStringLiteral("<a href=\"#not-drawn\">%1</a>").arg(notDrawn);
    }
    countLabel_->setText(text);
    countLabel_->setToolTip(map_.notDrawn > 0 ? tr("Click to show the next locator that is not drawn") : QString());
}

void LocatorMapWindow::ShowNextNotDrawn()
{
    ActivatePoint(NextNotDrawn(map_, MarkedVertex()));
}

void LocatorMapWindow::MarkVertex(int vertex)
{
    canvas_->MarkVertex(vertex);
}

int LocatorMapWindow::MarkedVertex() const
{
    return canvas_->MarkedVertex();
}

Projection LocatorMapWindow::CurrentProjection() const
{
    return canvas_->CurrentProjection();
}

void LocatorMapWindow::SetProjection(Projection projection)
{
    projectionChooser_->setCurrentIndex(projectionChooser_->findData(static_cast<int>(projection)));
    canvas_->SetProjection(projection);
}

MapView LocatorMapWindow::CurrentView() const
{
    return canvas_->CurrentView();
}

QRectF LocatorMapWindow::PlotArea() const
{
    return canvas_->PlotArea();
}

int LocatorMapWindow::VertexAt(QPointF pos) const
{
    return canvas_->VertexAt(pos);
}

QString LocatorMapWindow::HoverText(int vertex) const
{
    if (vertex < 0 || vertex >= map_.LocatorCount())
        return {};
    const MapPoint& point = map_.points[vertex];
    // The spelling is read back from the view; until a pending rebuild has
    // run, the line may be gone.
    std::array<std::string_view, 3> spelled{};
    if (point.coordinateLine < vertices_.Count())
        spelled = SplitCoordinates(vertices_.LineView(point.coordinateLine));
    QString text = QStringLiteral("Vertex %1").arg(vertex);
    for (int axis = 0; axis < 3; ++axis)
        text += QStringLiteral("\n%1 = %2").arg(QChar(AxisName(axis)), QString::fromLatin1(spelled[axis]));
    // Line numbers as the user reads them: the first line is line 1.
    text += QStringLiteral("\nHeader on line %1").arg(point.headerLine + 1);
    return text;
}

QImage LocatorMapWindow::RenderImage() const
{
    const QSize view = canvas_->size();
    // Enough pixels per view pixel that the picture is no smaller than the
    // window in either direction.
    const int ratio = std::max({kImageScale, (width() + view.width() - 1) / std::max(view.width(), 1),
                                (height() + view.height() - 1) / std::max(view.height(), 1)});
    QImage image(view * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas_->Render(painter);
    return image;
}

void LocatorMapWindow::Fit()
{
    canvas_->Fit();
}

void LocatorMapWindow::SaveImage()
{
    if (const std::string namedAfter = pictureNamedAfter_ ? pictureNamedAfter_() : std::string(); !namedAfter.empty()) {
        imageChooser_.SetInitialDir(ExtractFilePath(namedAfter));
        imageChooser_.SetFileName(ChangeFileExt(ExtractFileName(namedAfter), ".png"));
    }
    const auto fileName = imageChooser_.Execute();
    if (!fileName)
        return;
    if (saveCheck_)
        saveCheck_(*fileName);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!RenderImage().save(&buffer, "PNG"))
        throw Error(CannotCreateFileMessage(*fileName));
    std::string reason;
    if (!WriteFileSafely(*fileName, std::string_view(png.constData(), static_cast<std::size_t>(png.size())), &reason))
        throw Error(CannotCreateFileMessage(*fileName), reason);
}

void LocatorMapWindow::ActivatePoint(int vertex)
{
    if (vertex < 0 || vertex >= map_.LocatorCount())
        return;
    const MapPoint& point = map_.points[vertex];
    canvas_->MarkVertex(vertex);
    emit locatorActivated(vertex, point.headerLine, point.coordinateLine);
}

void LocatorMapWindow::CloseToParent()
{
    const bool active = isActiveWindow();
    close();
    if (active && parentWidget())
        parentWidget()->window()->activateWindow();
}

// Escape is claimed before any shortcut sees it, the parent's included, and
// closes the map.
bool LocatorMapWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LocatorMapWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseToParent();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LocatorMapWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    canvas_->setFocus(Qt::ActiveWindowFocusReason);
    if (stale_)
        RunReported(report_, [this] { Rebuild(); });
}

}  // namespace orvinel
