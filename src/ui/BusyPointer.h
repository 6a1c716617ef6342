#pragma once

#include <QApplication>

namespace orvinel {

// The busy pointer over every window of the program while it lives, however
// the scope is left; inner ones nest.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace orvinel
