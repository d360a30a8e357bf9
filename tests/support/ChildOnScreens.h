#pragma once
// Runs tests of this test program again in a child process whose offscreen platform has the given
// screens, for what depends on the screens a window opens on (their size, density, number).
// `screens` is the JSON array of the platform's settings, e.g.
//   {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96,
//    "logicalBaseDpi": 96, "dpr": 1}
// The child sees `childVariable` set, so the cases meant for it run only there.
#include "support/TemporaryDirectory.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <string>

struct ChildRun {
    bool passed = false;
    std::string output;
};

inline ChildRun runOnScreens(const std::string& screens, const std::string& filter,
                             const char* childVariable) {
    TemporaryDirectory dir;
    const std::string config = dir.file("screens.json");
    std::ofstream(config) << R"({"screens": [)" << screens << "]}";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config));
    environment.insert(childVariable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("/proc/self/exe", {QString::fromStdString("--gtest_filter=" + filter)});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        run.output = "the child did not end in time";
        return run;
    }
    run.output = child.readAll().toStdString();
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.find("[  PASSED  ]") != std::string::npos &&
                 run.output.find("[  SKIPPED ]") == std::string::npos;
    return run;
}
