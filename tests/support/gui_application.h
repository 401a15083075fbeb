#pragma once
// A fixture for tests that draw with QtGui but need no window: one
// application object for the whole program (fonts need it), on Qt's
// offscreen platform unless the environment asks for another.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace zorvan::testsupport {

class GuiApplicationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QGuiApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_reports";
        static char* argv[] = {name, nullptr};
        // Lives until the program ends.
        static std::unique_ptr<QGuiApplication> app(new QGuiApplication(argc, argv));
    }
};

} // namespace zorvan::testsupport
