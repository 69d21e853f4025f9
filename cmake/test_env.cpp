// Gives every test binary the folders of the build, whether CTest or a developer
// starts it: the sources, the build tree and the output folder for files a reader
// may want to look at (screenshots, PDFs).
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment()
    {
        setenv("QV_SOURCE_DIR", QV_SOURCE_DIR_DEFAULT, 0);
        setenv("QV_BINARY_DIR", QV_BINARY_DIR_DEFAULT, 0);
        setenv("QV_TEST_OUTPUT", QV_BINARY_DIR_DEFAULT "/test-output", 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
} environment;
} // namespace
