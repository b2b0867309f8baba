/*
 * Runs the Google Test suite with one Java VM around it.
 */
#include <gtest/gtest.h>

#include "TestJvm.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestJvm(CHALK_JNI_TEST_CLASS_PATH));
    return RUN_ALL_TESTS();
}
