#pragma once

namespace ombrix::test {

// For tests that need a display with OpenGL (video). On the offscreen
// platform it runs test `name` of this program again under Xvfb with a
// screen of `screen` ("1280x800x24"), records that run's outcome in the
// current test and answers true: the caller then returns at once. Under Xvfb
// without a display it skips the current test and answers true as well.
// False: there is a display; the caller runs the test itself.
bool handOverToXvfb(const char* name, const char* screen = "640x480x24");

}  // namespace ombrix::test
