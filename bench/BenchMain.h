#pragma once

// The main of the benchmarks that need the preferences: the program's heap settings, an
// application on the offscreen platform (unless another is asked for) and defaults kept in
// memory only.

#include "Platform/DefaultsStore.h"
#include "Platform/FreedHeap.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace BenchMain {

inline int run(int argc, char** argv)
{
    Platform::configureHeap(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto defaults = std::make_shared<Platform::DefaultsStore>();
    Preferences::registerDefaults(*defaults);
    Platform::services().install(defaults);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchMain
