#pragma once

#include <QIcon>
#include <QList>

namespace orvinel {

// The main window's two image lists. Both hold kImageCount square images at
// the same positions; only the positions below carry a picture, the others
// are transparent. The pictures are PNG files in icons/icons.qrc, each at 16
// pixels and at 32 for a device pixel ratio of 2; Qt scales them to other
// sizes and greys them for a disabled command.
inline constexpr int kImageCount = 46;  // images per list
inline constexpr int kImageSize = 16;   // device-independent pixels, square

// Positions used by the window.
inline constexpr int kImageHelpPage = 4;         // Help page tab
inline constexpr int kImageFilesPage = 6;        // "Vertex and code file" page tab
inline constexpr int kImageProtocolPage = 12;    // "Protocol" page tab
inline constexpr int kImageExit = 27;            // Exit command
inline constexpr int kImageLoadVertexFile = 30;  // Load Vertex file command
inline constexpr int kImageGenerateCode = 32;    // Generate code command
inline constexpr int kImageSaveCodeFile = 36;    // Save code file command

// The normal images, exactly kImageCount entries.
QList<QIcon> DefaultImages();
// The "hot" images shown under the mouse: each the same picture as in
// DefaultImages(), brighter and with a soft glow. Same count and positions.
QList<QIcon> HighlightImages();
// One image as a flat tool bar button shows it: the picture of the normal
// list, and that of the hot list while the mouse is over the button.
QIcon ImageWithHotForm(const QList<QIcon>& normal, const QList<QIcon>& hot, int position);
// The window icon: a wire-frame ship with its vertices marked.
QIcon ApplicationIcon();

}  // namespace orvinel
