// Entry of the tests without windows.
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
    zorvan::testsupport::SetUpTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
