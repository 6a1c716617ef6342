#include "Icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <tuple>
#include <utility>

namespace orvinel {

namespace {

// The palette: flat colours, and one dark colour for every outline.
constexpr QColor kLine{0x2f, 0x34, 0x3d};
constexpr QColor kPaper{0xfc, 0xfc, 0xfa};
constexpr QColor kPaperFold{0xc9, 0xd1, 0xdb};
constexpr QColor kBlue{0x3d, 0x7b, 0xd4};
constexpr QColor kDarkBlue{0x1f, 0x4e, 0x9a};
constexpr QColor kGreen{0x3a, 0xa1, 0x4a};
constexpr QColor kRed{0xd6, 0x45, 0x3a};
constexpr QColor kOrange{0xf0, 0x8a, 0x24};
constexpr QColor kYellow{0xf5, 0xc9, 0x56};
constexpr QColor kDarkYellow{0xd8, 0xa0, 0x34};
constexpr QColor kBrown{0xa8, 0x72, 0x3e};
constexpr QColor kSteel{0xbe, 0xc7, 0xd1};
constexpr QColor kGrey{0x88, 0x93, 0xa0};
constexpr QColor kShadow{0x55, 0x5c, 0x66};
constexpr QColor kGlow{0xff, 0xd4, 0x5c};

// How an image is painted: in its own colours, brighter for the hot list, or
// greyed for a disabled command.
enum class Form { Normal, Hot, Disabled };

// A drawing surface of 16 x 16 units, whatever the size in pixels. Outlines
// and one-unit lines lie on half units so that they fill whole pixels at 16
// and 32 pixels. A hot image is drawn twice: first as its glow, every part
// stroked wide in a warm pale colour, then in its colours on top.
class Canvas {
public:
    Canvas(QPainter& painter, Form form, bool glow, qreal pixelsPerUnit)
        : p_(painter), form_(form), glow_(glow),
          // One unit up to 32 pixels, relatively thinner above.
          outline_(std::max(std::min(pixelsPerUnit, 2.0), 0.4 * pixelsPerUnit) / pixelsPerUnit)
    {
    }

    // A filled shape with a dark outline.
    void Shape(const QPainterPath& path, QColor fill) const
    {
        Fill(path, fill);
        Draw(path, Ink(kLine, true), outline_, Qt::SquareCap);
    }
    void Shape(const QRectF& rect, QColor fill) const { Shape(RectPath(rect), fill); }
    // A filled area without outline.
    void Fill(const QPainterPath& path, QColor color) const
    {
        if (glow_)
            Draw(path, kGlow, 0, Qt::RoundCap);
        else
            p_.fillPath(path, Ink(color));
    }
    void Fill(const QRectF& rect, QColor color) const { Fill(RectPath(rect), color); }
    // A stroke without outline, such as a line of text. It has no glow.
    void Stroke(const QPainterPath& path, QColor color, qreal width = 1) const
    {
        if (!glow_)
            Draw(path, Ink(color), width, Qt::FlatCap);
    }
    // A line of a wire frame, as thin as an outline.
    void Edge(const QPainterPath& path, QColor color) const { Stroke(path, color, outline_); }
    void Line(QPointF from, QPointF to, QColor color, qreal width = 1) const
    {
        QPainterPath path(from);
        path.lineTo(to);
        Stroke(path, color, width);
    }

private:
    static QPainterPath RectPath(const QRectF& rect)
    {
        QPainterPath path;
        path.addRect(rect);
        return path;
    }

    // Strokes a path, or in the glow pass its glow: one unit wider each side.
    void Draw(const QPainterPath& path, QColor color, qreal width, Qt::PenCapStyle cap) const
    {
        if (glow_)
            p_.strokePath(path, QPen(kGlow, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p_.strokePath(path, QPen(color, width, Qt::SolidLine, cap, Qt::MiterJoin));
    }

    // The colour as the form shows it; outlines stay dark in the hot form.
    QColor Ink(QColor color, bool outline = false) const
    {
        if (form_ == Form::Disabled) {
            const int grey = 110 + qGray(color.rgb()) * 135 / 255;
            return QColor(grey, grey, grey, color.alpha());
        }
        if (form_ == Form::Normal || outline)
            return color;
        float h = 0, s = 0, v = 0, a = 0;
        color.getHsvF(&h, &s, &v, &a);
        return QColor::fromHsvF(h, std::min(1.0f, s * 1.2f), std::min(1.0f, v * 1.12f + 0.06f), a);
    }

    QPainter& p_;
    Form form_;
    bool glow_;
    qreal outline_;
};

// ---- Shapes --------------------------------------------------------------

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath Ellipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// A sheet of paper with its top right corner folded down.
void Page(const Canvas& c, const QRectF& r, qreal fold)
{
    const qreal x = r.right() - fold, y = r.top() + fold;
    c.Shape(Polygon({r.topLeft(), {x, r.top()}, {r.right(), y}, r.bottomRight(), r.bottomLeft()}), kPaper);
    c.Shape(Polygon({{x, r.top()}, {x, y}, {r.right(), y}}), kPaperFold);
}

// A toothed wheel with a hole in the middle.
QPainterPath Gear(QPointF centre, qreal outer, qreal inner, int teeth, qreal hole)
{
    QPolygonF rim;
    const qreal step = 2 * std::numbers::pi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = (i + 0.5) * step;  // a gap, not a tooth, at three o'clock
        for (const auto& [offset, radius] : {std::pair{-0.25, inner}, {-0.14, outer}, {0.14, outer}, {0.25, inner}})
            rim << centre + radius * QPointF(std::cos(a + offset * step), std::sin(a + offset * step));
    }
    QPainterPath path;
    path.addPolygon(rim);
    path.closeSubpath();
    path.addEllipse(centre, hole, hole);
    return path;
}

// A curly brace whose stem runs down at x, its tip pointing left or right.
QPainterPath Brace(qreal x, qreal top, qreal bottom, bool tipLeft)
{
    const qreal tip = tipLeft ? x - 1 : x + 1, end = tipLeft ? x + 1 : x - 1, centre = (top + bottom) / 2;
    QPainterPath path({end, top});
    for (const QPointF p : {QPointF(x, top + 1), QPointF(x, centre - 1), QPointF(tip, centre), QPointF(x, centre + 1),
                            QPointF(x, bottom - 1), QPointF(end, bottom)})
        path.lineTo(p);
    return path;
}

// ---- Pictures ------------------------------------------------------------

// Help page: a blue disc with a white question mark.
void DrawHelp(const Canvas& c)
{
    c.Shape(Ellipse({0.5, 0.5, 15, 15}), kBlue);
    QPainterPath mark({5, 6});
    mark.arcTo({5, 3, 6, 6}, 180, -225);
    mark.lineTo(8, 9.5);
    mark.lineTo(8, 11);
    c.Stroke(mark, kPaper, 2);
    c.Fill(QRectF(7, 12, 2, 2), kPaper);
}

// Vertex and code file page: two sheets side by side, data and code.
void DrawFiles(const Canvas& c)
{
    Page(c, {0.5, 1.5, 7, 13}, 2);
    Page(c, {8.5, 1.5, 7, 13}, 2);
    for (const qreal y : {5.5, 7.5, 9.5, 11.5})
        c.Line({2, y}, {6, y}, kBlue);
    for (const auto& [x0, x1, y] : {std::tuple{10, 14, 5.5}, {11, 14, 7.5}, {11, 13, 9.5}, {10, 13, 11.5}})
        c.Line({qreal(x0), y}, {qreal(x1), y}, kGreen);
}

// Protocol page: a clipboard holding time-stamped lines.
void DrawProtocol(const Canvas& c)
{
    c.Shape(QRectF(1.5, 1.5, 13, 14), kBrown);
    c.Shape(QRectF(3.5, 3.5, 9, 11), kPaper);
    c.Shape(QRectF(5.5, 0.5, 5, 3), kSteel);
    for (const qreal y : {6.5, 9.5, 12.5}) {
        c.Line({5, y}, {7, y}, kBlue);
        c.Line({8, y}, {12, y}, kGrey);
    }
}

// Exit: an open door with an arrow leaving through it.
void DrawExit(const Canvas& c)
{
    c.Shape(QRectF(1.5, 0.5, 9, 15), kShadow);
    c.Shape(Polygon({{1.5, 0.5}, {6.5, 2.5}, {6.5, 15.5}, {1.5, 15.5}}), kBrown);
    c.Shape(Polygon({{6.5, 5.5}, {10.5, 5.5}, {10.5, 3}, {15.5, 8}, {10.5, 13}, {10.5, 10.5}, {6.5, 10.5}}),
            kGreen);
}

// Load Vertex file: an open folder holding a sheet with a mesh on it.
void DrawLoadVertexFile(const Canvas& c)
{
    c.Shape(Polygon({{0.5, 14.5}, {0.5, 3.5}, {1.5, 2.5}, {5.5, 2.5}, {6.5, 3.5}, {12.5, 3.5}, {12.5, 14.5}}),
            kDarkYellow);
    c.Shape(QRectF(3.5, 0.5, 11, 9), kPaper);
    const QPointF left(5.5, 6.5), top(9.5, 2.5), right(13.5, 6.5);
    QPainterPath mesh = Polygon({left, top, right});
    mesh.moveTo(top);
    mesh.lineTo(9.5, 6.5);
    c.Edge(mesh, kBlue);
    for (const QPointF p : {left, top, right})
        c.Fill(QRectF(p - QPointF(0.5, 0.5), QSizeF(1, 1)), kRed);
    c.Shape(Polygon({{0.5, 14.5}, {3.5, 7.5}, {15.5, 7.5}, {12.5, 14.5}}), kYellow);
}

// Generate code: a gear between a pair of curly braces.
void DrawGenerateCode(const Canvas& c)
{
    c.Stroke(Brace(1.5, 0.5, 15.5, true), kDarkBlue);
    c.Stroke(Brace(14.5, 0.5, 15.5, false), kDarkBlue);
    c.Shape(Gear({8, 8}, 6, 4.3, 8, 1.5), kOrange);
}

// Save code file: a floppy disk.
void DrawSaveCodeFile(const Canvas& c)
{
    c.Shape(Polygon({{0.5, 0.5}, {13.5, 0.5}, {15.5, 2.5}, {15.5, 15.5}, {0.5, 15.5}}), kBlue);
    c.Shape(QRectF(3.5, 0.5, 9, 5), kSteel);
    c.Fill(QRectF(9, 1, 2, 3), kDarkBlue);
    c.Shape(QRectF(2.5, 8.5, 11, 7), kPaper);
    c.Line({4, 10.5}, {12, 10.5}, kRed);
    c.Line({4, 12.5}, {12, 12.5}, kGrey);
}

// Application: a sailing ship drawn as a mesh, its vertices marked.
void DrawShip(const Canvas& c)
{
    const QPointF top(7.5, 0.5), bow(0.5, 9.5), stern(14.5, 9.5), keel(7.5, 9.5), left(2.5, 14.5),
        right(12.5, 14.5), jib(2.5, 9.5), sail(13.5, 9.5);
    c.Shape(Polygon({{7.5, 3.5}, {7.5, 9.5}, jib}), kPaper);
    c.Shape(Polygon({{7.5, 1.5}, {7.5, 9.5}, sail}), kPaper);
    c.Shape(Polygon({bow, stern, right, left}), kBrown);
    QPainterPath edges(top);
    for (const QPointF p : {keel, left})
        edges.lineTo(p);
    edges.moveTo(keel);
    edges.lineTo(right);
    c.Edge(edges, kLine);
    for (const QPointF p : {top, bow, stern, keel, left, right})
        c.Fill(QRectF(p - QPointF(0.5, 0.5), QSizeF(1, 1)), kRed);
}

using Picture = void (*)(const Canvas&);

constexpr std::array<std::pair<int, Picture>, 7> kPictures{{
    {kImageHelpPage, DrawHelp},
    {kImageFilesPage, DrawFiles},
    {kImageProtocolPage, DrawProtocol},
    {kImageExit, DrawExit},
    {kImageLoadVertexFile, DrawLoadVertexFile},
    {kImageGenerateCode, DrawGenerateCode},
    {kImageSaveCodeFile, DrawSaveCodeFile},
}};

// ---- Icon engine ---------------------------------------------------------

// Paints one picture at whatever size is asked for. Without a picture it
// paints nothing: a transparent image that only keeps its position.
class PaintedIconEngine final : public QIconEngine {
public:
    PaintedIconEngine(Picture picture, bool hot) : picture_(picture), hot_(hot) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::min(rect.width(), rect.height());
        if (!picture_ || side <= 0)
            return;
        const qreal scale = qreal(side) / kImageSize;
        const Form form = mode == QIcon::Disabled ? Form::Disabled : hot_ ? Form::Hot : Form::Normal;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(scale, scale);
        const qreal pixelsPerUnit = scale * painter->device()->devicePixelRatio();
        if (form == Form::Hot)
            picture_(Canvas(*painter, form, true, pixelsPerUnit));
        picture_(Canvas(*painter, form, false, pixelsPerUnit));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, image.rect(), mode, state);
        painter.end();
        return QPixmap::fromImage(std::move(image));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    }

    QString key() const override { return QStringLiteral("orvinel.painted"); }
    QIconEngine* clone() const override { return new PaintedIconEngine(*this); }

private:
    Picture picture_;
    bool hot_;
};

QList<QIcon> Images(bool hot)
{
    QList<QIcon> images;
    images.reserve(kImageCount);
    for (int i = 0; i < kImageCount; ++i) {
        const auto it = std::find_if(kPictures.begin(), kPictures.end(), [i](const auto& e) { return e.first == i; });
        images.append(QIcon(new PaintedIconEngine(it == kPictures.end() ? nullptr : it->second, hot)));
    }
    return images;
}

// Draws from one of two icons by the mode asked for: the hot one for the
// active mode (a flat button under the mouse), the normal one otherwise.
class HotFormIconEngine final : public QIconEngine {
public:
    HotFormIconEngine(QIcon normal, QIcon hot) : normal_(std::move(normal)), hot_(std::move(hot)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Pick(mode).paint(painter, rect, Qt::AlignCenter, Plain(mode), state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Pick(mode).pixmap(size, Plain(mode), state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Pick(mode).pixmap(size, scale, Plain(mode), state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Pick(mode).availableSizes(Plain(mode), state);
    }
    QString key() const override { return QStringLiteral("orvinel.hotform"); }
    QIconEngine* clone() const override { return new HotFormIconEngine(*this); }

private:
    const QIcon& Pick(QIcon::Mode mode) const { return mode == QIcon::Active ? hot_ : normal_; }
    static QIcon::Mode Plain(QIcon::Mode mode) { return mode == QIcon::Active ? QIcon::Normal : mode; }

    QIcon normal_;
    QIcon hot_;
};

}  // namespace

QIcon ImageWithHotForm(const QList<QIcon>& normal, const QList<QIcon>& hot, int position)
{
    return QIcon(new HotFormIconEngine(normal.at(position), hot.at(position)));
}

QList<QIcon> DefaultImages()
{
    return Images(false);
}

QList<QIcon> HighlightImages()
{
    return Images(true);
}

QIcon ApplicationIcon()
{
    return QIcon(new PaintedIconEngine(DrawShip, false));
}

}  // namespace orvinel
