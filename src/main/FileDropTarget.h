#pragma once

#include <QObject>

#include <functional>
#include <string>

class QWidget;

namespace orvinel {

// Makes a window take files dropped on it: of several, the first, handed
// over by its name. Text dropped into a view stays the view's; the views
// leave drops of files to the window.
class FileDropTarget : public QObject {
public:
    FileDropTarget(QWidget& window, std::function<void(const std::string& fileName)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const std::string&)> dropped_;
};

}  // namespace orvinel
