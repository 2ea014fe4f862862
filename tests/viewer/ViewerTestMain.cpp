// kerbaview's tests run without a display, under Qt's offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ViewerApplication.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kerbaview::TViewerApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
