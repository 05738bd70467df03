// main() of every test program: a Qt application object for the test run.
// Widget tests define KxCreateTestApplication to make a QApplication instead.
#include "framework/data/kxUtils.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

__attribute__((weak)) std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    ::testing::InitGoogleTest(&argc, argv);
    auto app = KxCreateTestApplication(argc, argv);
    return RUN_ALL_TESTS();
}
