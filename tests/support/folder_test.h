#pragma once
// A test with a folder of its own and the path of a diary in it, base.dat:
// the set-up the tests of the programs' files share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tempdir.h"

namespace zorvan::testsupport {

class FolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.Valid());
        dir = temp_.Path();
        path = (dir / "base.dat").string();
    }

    TempDir temp_;
    std::filesystem::path dir;
    std::string path;
};

} // namespace zorvan::testsupport
