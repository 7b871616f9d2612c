#pragma once

// The application object of the fuzz programs that read documents: fonts,
// images and text layout need a QGuiApplication, and Qt aborts without one.
// Included by a target's QV_FUZZ_ENTRY part only; the seed-corpus tests run
// under the test programs' own application.

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}
