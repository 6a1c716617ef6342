#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace orvinel {

namespace {
// How often and how long after showing the window looks for a frame that
// the window manager draws late.
constexpr int kWatchInterval = 20;   // ms
constexpr int kSteadyTime = 300;     // ms
constexpr int kWatchLimit = 3000;    // ms
constexpr int kNudgeInterval = 100;  // ms
}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, QSize minimumSize)
    : QObject(&window), window_(window), minimumSize_(minimumSize)
{
}

QMargins WindowPlacement::FrameMargins() const
{
    const QWindow* handle = window_.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void WindowPlacement::SetOuterSize(QSize outer)
{
    const QMargins frame = FrameMargins();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    window_.setMinimumSize(minimumSize_ - frameSize);
    window_.resize(outer - frameSize);
    // Let the parts follow now, so that whoever lays them out sees their new sizes.
    if (QLayout* layout = window_.layout())
        layout->activate();
}

void WindowPlacement::CentreOnScreen()
{
    SetOuterSize(minimumSize_);
    const QMargins frame = FrameMargins();
    QPoint outerTopLeft = window_.pos();
    if (const QScreen* screen = window_.screen()) {
        const QRect area = screen->geometry();
        outerTopLeft = {area.x() + std::max(0, (area.width() - minimumSize_.width()) / 2),
                        area.y() + std::max(0, (area.height() - minimumSize_.height()) / 2)};
    }
    // The client area goes inside the frame; positions of a window are those
    // of its frame only once the window knows it.
    placedAt_ = QRect(outerTopLeft + QPoint(frame.left(), frame.top()), window_.size());
    window_.setGeometry(placedAt_);
}

void WindowPlacement::KeepWhileShowing()
{
    watch_ = new QTimer(this);
    watch_->setInterval(kWatchInterval);
    auto elapsed = std::make_shared<int>(0);
    auto steady = std::make_shared<int>(0);
    connect(watch_, &QTimer::timeout, this, [this, elapsed, steady] {
        *elapsed += kWatchInterval;
        const bool framed = !FrameMargins().isNull();
        if (framed && IsWherePlaced()) {
            *steady += kWatchInterval;
        } else if (framed) {
            *steady = 0;
            CentreOnScreen();
        } else if (*elapsed % kNudgeInterval == 0) {
            NudgeForFrame();
        }
        if (*steady >= kSteadyTime || *elapsed >= kWatchLimit)
            StopKeeping();
    });
    watch_->start();
}

void WindowPlacement::StopKeeping()
{
    if (watch_) {
        watch_->deleteLater();
        watch_ = nullptr;
    }
}

// Whether the window still stands where it was last placed, at its outer
// size of creation with the frame it has now.
bool WindowPlacement::IsWherePlaced() const
{
    return window_.geometry() == placedAt_ && window_.geometry().marginsAdded(FrameMargins()).size() == minimumSize_;
}

// On X11 the window learns its frame only from a configuration event after
// the window manager has framed it, and a window manager need not send one.
// Asking for a size makes it answer with one; asking for the same size twice
// over leaves the window as it is.
void WindowPlacement::NudgeForFrame()
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    window_.resize(window_.width() + 1, window_.height());
    window_.resize(window_.width() - 1, window_.height());
}

void PlaceBeside(const QWidget& window, QWidget& tool, const QRect& keepVisible, QSize preferred, QSize usable)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = window.frameGeometry();
    // The tool's frame, or until it has one the window's, as the window
    // system tells it.
    const auto frameOf = [](const QWidget& w) {
        const QWindow* handle = w.windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    };
    const QMargins frame = frameOf(tool).isNull() ? frameOf(window) : frameOf(tool);
    preferred = preferred.boundedTo(area.size());
    usable = usable.expandedTo(tool.minimumSizeHint().grownBy(frame)).boundedTo(preferred);

    // Beside the window when one side has room for a usable tool, else
    // beside the views that must stay in sight.
    const auto roomLeft = [&](const QRect& r) { return r.left() - area.left(); };
    const auto roomRight = [&](const QRect& r) { return area.right() - r.right(); };
    const bool besideWindow = std::max(roomLeft(outer), roomRight(outer)) >= usable.width();
    const QRect next = besideWindow || !keepVisible.isValid() ? outer : keepVisible;
    const bool right = roomRight(next) >= roomLeft(next);
    const int width = std::clamp(right ? roomRight(next) : roomLeft(next), usable.width(), preferred.width());
    const int height = preferred.height();
    const int x = right ? std::min(next.right() + 1, area.right() + 1 - width) : std::max(next.left() - width, area.left());
    const int y = std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - height));
    tool.resize(QSize(width, height).shrunkBy(frame));
    tool.move(x, y);
}

}  // namespace orvinel
