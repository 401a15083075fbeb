// Entry of the window tests: one application object for all of them, on Qt's
// offscreen platform unless the environment asks for another.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "support/test_environment.h"

int main(int argc, char** argv) {
    zorvan::testsupport::SetUpTestEnvironment();
    platform::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
