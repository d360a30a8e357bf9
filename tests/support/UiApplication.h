#pragma once
// The one QApplication of an interface test program, made on first use on Qt's offscreen
// platform so widgets can be shown, driven by events and grabbed without a display. Its screen is
// a desktop's 1920x1200 at density 1 (the platform's own is 800x600, smaller than the editor's
// window); a test that wants other screens runs a child with its own platform settings
// (support/ChildOnScreens.h).
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

inline QApplication& uiApplication() {
    static int argc = 1;
    static char name[] = "opalene-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::string(platform) != "offscreen") return new QApplication(argc, argv);
        const std::string config =
            QDir::temp().filePath(QString("opalene-tests-screen-%1.json").arg(getpid())).toStdString();
        std::ofstream(config) << R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920,)"
                                 R"( "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        auto* made = new QApplication(argc, argv);
        // Children the tests start (the program itself, workers) get the plain platform again.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::remove(config.c_str());
        return made;
    }();
    return *app;
}
