/*
 * Makes the window a drop target. The filter is installed on the window and owned by it as its
 * QObject parent. It accepts a drag whose first URL is a local file, and on the drop it hands that
 * file's name, in native separators, to the callback.
 */
#include "FileDropTarget.h"

#include "util/Files.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace orvinel {

FileDropTarget::FileDropTarget(QWidget& window, std::function<void(const std::string&)> dropped)
    : QObject(&window), dropped_(std::move(dropped))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (enter->mimeData()->hasUrls() && enter->mimeData()->urls().constFirst().isLocalFile())
            enter->acceptProposedAction();
        // The drag-enter event is consumed either way, so the window's own handler never sees it;
        // a drag left unaccepted is refused.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.isEmpty() || !urls.constFirst().isLocalFile())
            return true;
        drop->acceptProposedAction();
        dropped_(FromQtFileName(QDir::toNativeSeparators(urls.constFirst().toLocalFile())));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvinel
