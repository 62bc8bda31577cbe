/*
 * Checks only that a test World can be constructed and destroyed without failing.
 */
#include "core/temp_drive.h"

#include <gtest/gtest.h>

TEST(Smoke, WorldBuilds) { sr::test::World world; }
