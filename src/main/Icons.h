#pragma once

#include <QIcon>

namespace orvinel {

// The pictures of the window's commands and pages. Each is a PNG file in
// icons/icons.qrc at 16 pixels and at 32 for a device pixel ratio of 2, in a
// normal form and a brighter "hot" form with a soft glow, shown under the
// mouse; Qt scales them to other sizes and greys them for a disabled command.
enum class WindowIcon { Exit, LoadVertexFile, GenerateCode, SaveCodeFile, ProtocolPage, FilesPage, HelpPage };
inline constexpr WindowIcon kWindowIcons[] = {WindowIcon::Exit,         WindowIcon::LoadVertexFile,
                                              WindowIcon::GenerateCode, WindowIcon::SaveCodeFile,
                                              WindowIcon::ProtocolPage, WindowIcon::FilesPage,
                                              WindowIcon::HelpPage};
inline constexpr int kIconSize = 16;  // device-independent pixels, square

// The normal form, and the hot one.
QIcon NormalIcon(WindowIcon icon);
QIcon HotIcon(WindowIcon icon);
// As a flat tool bar button shows it: the normal form, and the hot one
// while the mouse is over the button.
QIcon ButtonIcon(WindowIcon icon);
// The window icon: a wire-frame ship with its vertices marked.
QIcon ApplicationIcon();

}  // namespace orvinel
