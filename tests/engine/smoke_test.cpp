/*
 * Builds an engine with no objects and runs one frame.
 */
#include <gtest/gtest.h>
#include "engine/engine.h"
TEST(Smoke, Builds) { kiln::Engine e; e.frame(1 / 60.f); }
