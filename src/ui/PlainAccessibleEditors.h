#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QWidget>

namespace orvinel {

// QScintilla's accessible editor counts the characters before the caret at
// every paint, through the whole text up to it: in the middle of a large
// code, tens of milliseconds per key. While no assistive tool listens, the
// editors get a plain widget's interface instead; one that listens when an
// editor is first asked for gets QScintilla's, which reads out the text.
//
// The choice holds for the whole process: whoever owns the application calls
// UsePlainAccessibleEditors() once, after making it (the program's main and
// each test program's). The editors are known by their class name, so that
// this needs no editor library.
inline QAccessibleInterface* PlainAccessibleEditor(const QString& className, QObject* object)
{
    if (className == QLatin1String("QsciScintilla") && object && object->isWidgetType() && !QAccessible::isActive())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

inline void UsePlainAccessibleEditors()
{
    QAccessible::installFactory(PlainAccessibleEditor);
}

}  // namespace orvinel
