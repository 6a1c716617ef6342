#include "Icons.h"

#include <QPixmap>
#include <QString>

#include <array>
#include <utility>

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

// The used positions and the names of their pictures.
constexpr std::array<std::pair<int, const char*>, 7> kPictures{{
    {kImageHelpPage, "help-page"},
    {kImageFilesPage, "files-page"},
    {kImageProtocolPage, "protocol-page"},
    {kImageExit, "exit"},
    {kImageLoadVertexFile, "load-vertex-file"},
    {kImageGenerateCode, "generate-code"},
    {kImageSaveCodeFile, "save-code-file"},
}};

// One list: transparent images, with the pictures at their positions, each
// at 16 pixels and at 32 (name@2x.png) for a device pixel ratio of 2.
QList<QIcon> Images(const QString& form)
{
    QPixmap blank(kImageSize, kImageSize);
    blank.fill(Qt::transparent);
    QList<QIcon> images(kImageCount, QIcon(blank));
    for (const auto& [position, name] : kPictures) {
        QIcon& icon = images[position];
        icon = QIcon(File(name + form));
        icon.addFile(File(name + form + "@2x"));
    }
    return images;
}

}  // namespace

QList<QIcon> DefaultImages()
{
    return Images("");
}

QList<QIcon> HighlightImages()
{
    return Images("-hot");
}

QIcon ImageWithHotForm(const QList<QIcon>& normal, const QList<QIcon>& hot, int position)
{
    QIcon icon = normal.at(position);  // a copy of its own once a pixmap is added
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(hot.at(position).pixmap(QSize(kImageSize, kImageSize), ratio), QIcon::Active);
    return icon;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128, 256})
        icon.addFile(File(QString("orvinel-%1").arg(side)));
    return icon;
}

}  // namespace orvinel
