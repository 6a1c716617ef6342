/*
 * Builds a TMainForm for tests from a temporary program folder, with fake open, save and image
 * choosers, a recording error report and a fixed time stamp. Start must run before any other
 * helper, because each of them reaches the window through form. The other helpers press keys on
 * the focused widget, move the focus and wait for it, and find named parts of the window. The raw
 * dialog and report pointers let tests script answers and read reports after the objects have been
 * moved into the window.
 */
#pragma once

#include "MainForm.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace orvinel {

using test::Lines;
using Strings = std::vector<std::string>;

inline const QString kProtocolHint = QString::fromUtf8("Protokoll aller bisher ausgeführten Funktionen");

// A window started from a program folder of the test's own, with answering
// dialogs, a recording error report and a fixed clock.
class MainFormTest : public ::testing::Test {
protected:
    void Start(const std::string& settings = "[Main]\r\n")
    {
        // An empty settings string writes no orvinel.ini, so the window starts with whatever the
        // program folder already holds.
        if (!settings.empty())
            test::WriteFile(programDir.File("orvinel.ini"), settings);
        auto open = std::make_unique<test::FakeChooser>();
        auto save = std::make_unique<test::FakeChooser>();
        auto image = std::make_unique<test::FakeChooser>();
        auto recorder = std::make_unique<test::RecordingReport>();
        // The raw pointers are taken before the moves below empty the unique_ptrs; after that,
        // these pointers are the tests' only way to reach the fakes.
        openDialog = open.get();
        saveDialog = save.get();
        imageDialog = image.get();
        report = recorder.get();
        QApplication::setFont(WindowFont());
        form = std::make_unique<TMainForm>(TMainForm::Environment{.programFileName = programDir.File("orvinel"),
                                                                  .openDialog = std::move(open),
                                                                  .saveDialog = std::move(save),
                                                                  .imageDialog = std::move(image),
                                                                  .report = std::move(recorder),
                                                                  .timeStamp = [] { return std::string(test::kStamp); },
                                                                  .recoveryTiming = recoveryTiming});
        form->show();
        form->activateWindow();
        // Every later key goes to the focused widget, so Start waits until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Keys go where a user's keys go: to the widget with the focus.
    static void Press(QKeyCombination key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // The combination is split for keyClick: Ctrl+Shift+G becomes Key_G with Control and Shift
        // as modifiers.
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
    static void FocusOn(QWidget* widget)
    {
        widget->setFocus();
        // The focus change arrives through events, so they are processed before the focus is
        // checked.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
    // A part of the window by its name.
    template <class T = QWidget>
    T* Part(const char* name) const
    {
        T* part = form->findChild<T*>(name);
        // A missing name fails the test and reports that name, but null is still returned to the
        // caller.
        EXPECT_NE(part, nullptr) << name;
        return part;
    }
    QAbstractScrollArea* View(const char* name) const { return Part<QAbstractScrollArea>(name); }
    Workspace& Documents() const { return form->Documents(); }
    QString StatusText() const { return Part<QLabel>("StatusPanel0")->text(); }
    void Hover(QWidget* widget)
    {
        QTest::mouseMove(widget, widget->rect().center());
        QApplication::processEvents();
    }

    RecoveryTiming recoveryTiming;
    test::CurrentDirGuard currentDir;
    test::TempDir programDir;
    test::FakeChooser* openDialog = nullptr;
    test::FakeChooser* saveDialog = nullptr;
    test::FakeChooser* imageDialog = nullptr;
    test::RecordingReport* report = nullptr;
    std::unique_ptr<TMainForm> form;
};


}  // namespace orvinel
