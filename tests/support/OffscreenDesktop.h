#pragma once
// A QApplication on Qt's offscreen platform with one desktop-sized screen of density 1. The
// platform's own screen is 800x600, smaller than the editor's window, which fits itself into its
// screen. An explicitly chosen platform (xcb, or offscreen with its own settings) is kept. Once the
// application has read its settings, the variable is plain "offscreen" again for child processes.
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

inline std::unique_ptr<QApplication> applicationOnOffscreenDesktop(int& argc, char** argv, int width,
                                                                   int height) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) != "offscreen") return std::make_unique<QApplication>(argc, argv);
    const std::string config =
        QDir::temp().filePath(QString("opalene-screen-%1.json").arg(getpid())).toStdString();
    std::ofstream(config) << R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": )" << width
                          << R"(, "height": )" << height
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    auto app = std::make_unique<QApplication>(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::remove(config.c_str());
    return app;
}
