#include "Icons.h"

#include <QString>

// The library is static: without this call the linker leaves out the object
// file that holds icons.qrc, as nothing else refers to it. Q_INIT_RESOURCE
// only works outside any namespace.
static void RegisterIconFiles()
{
    Q_INIT_RESOURCE(icons);
}

namespace orvinel {

namespace {

// The path of a picture in icons.qrc.
QString File(const QString& name)
{
    [[maybe_unused]] static const bool registered = (RegisterIconFiles(), true);
    return ":/icons/" + name + ".png";
}

const char* FileName(WindowIcon icon)
{
    switch (icon) {
    case WindowIcon::Exit:
        return "exit";
    case WindowIcon::LoadVertexFile:
        return "load-vertex-file";
    case WindowIcon::GenerateCode:
        return "generate-code";
    case WindowIcon::SaveCodeFile:
        return "save-code-file";
    case WindowIcon::ProtocolPage:
        return "protocol-page";
    case WindowIcon::FilesPage:
        return "files-page";
    case WindowIcon::HelpPage:
        break;
    }
    return "help-page";
}

// The picture at 16 pixels, and at 32 (name@2x.png) for a device pixel
// ratio of 2.
QIcon IconFiles(const QString& name)
{
    QIcon icon(File(name));
    icon.addFile(File(name + "@2x"));
    return icon;
}

}  // namespace

QIcon NormalIcon(WindowIcon icon)
{
    return IconFiles(FileName(icon));
}

QIcon HotIcon(WindowIcon icon)
{
    return IconFiles(QString(FileName(icon)) + "-hot");
}

QIcon ButtonIcon(WindowIcon icon)
{
    QIcon button = NormalIcon(icon);
    const QIcon hot = HotIcon(icon);
    for (const qreal ratio : {1.0, 2.0})
        button.addPixmap(hot.pixmap(QSize(kIconSize, kIconSize), ratio), QIcon::Active);
    return button;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128, 256})
        icon.addFile(File(QString("orvinel-%1").arg(side)));
    return icon;
}

}  // namespace orvinel
