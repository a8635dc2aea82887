#include <gtest/gtest.h>

#include "sdk/VOG_SDK.h"

TEST(Interface, Placeholder) { EXPECT_EQ(VOG_Initialize(), 0); }
