#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// Every suite runs with a GUI application object on the offscreen platform:
// fonts, images and widgets need one, no test needs a screen.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
