#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QTimer;
class QWidget;

namespace orvinel {

// Places a top-level window by its outer size, frame included, centred on
// its screen, and keeps it there while a window manager frames it.
//
// A window manager may draw the frame some time after the window appeared,
// and may apply the size the window was mapped with after a later resize;
// neither comes with an event of its own. So for a moment after showing, the
// window is placed again until its frame is known and its outer geometry has
// stayed where it was put for a while.
class WindowPlacement : public QObject {
public:
    // minimumSize is the smallest outer size, and the size it is placed at.
    WindowPlacement(QWidget& window, QSize minimumSize);

    // The frame's width on each side as the window manager drew it (none
    // before it has), asked of the window system itself: the widget's own
    // copy follows only once the window has moved or been resized.
    QMargins FrameMargins() const;
    // Resizes the window to this outer size; the minimum size stays outer too.
    void SetOuterSize(QSize outer);
    // The minimum outer size, centred on the screen (at its left or top edge
    // when the screen is the smaller).
    void CentreOnScreen();
    // Centres the window now and again whenever the window manager moves it
    // or changes its frame, for a few seconds at most.
    void KeepWhileShowing();
    // The user's own size or place wins from now on.
    void StopKeeping();

private:
    bool IsWherePlaced() const;
    void NudgeForFrame();

    QWidget& window_;
    QSize minimumSize_;
    QRect placedAt_;  // the client geometry the window was last placed at
    QTimer* watch_ = nullptr;
};

// Puts a tool window where it leaves window's views in sight, inside the
// available area of window's screen, at most at its preferred outer size
// and at least at its usable one when the screen has that much room:
// beside window, on the side with the more room, when that side has room
// for a usable tool; otherwise beside keepVisible (the part of window that
// must stay in sight, in global coordinates), over the rest of window, on
// the side with the more room. Sizes are outer sizes, frame included; until
// the tool has a frame of its own, window's stands in for it.
void PlaceBeside(const QWidget& window, QWidget& tool, const QRect& keepVisible, QSize preferred, QSize usable);

}  // namespace orvinel
