// The sketch looks' first use of their bundle pictures in a session: each stroke, paper and charcoal
// picture decoded and kept as texels from a cold cache (sketch::load), and the four pictures Old
// Sketch prepares side by side (sketch::load_strokes). Wall clock; the bundle is the build tree's
// or OPALENE_RESOURCES.
#include "engine/effects/sketch/Sketch.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_SketchTextureCold(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        sketch::release_cache();
        const sketch::Texture tex = sketch::load(name);
        if (!tex || tex->width < 3) return state.SkipWithError((std::string(name) + " is missing").c_str());
        benchmark::DoNotOptimize(tex->data.get());
    }
    sketch::release_cache();
}
BENCHMARK_CAPTURE(BM_SketchTextureCold, paper, "pf_old_paper.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SketchTextureCold, charcoal, "Scetch_black.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SketchTextureCold, strokes_dark, "Scpaper-crs_2x.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Old Sketch's preparation of its pictures from a cold cache, on the row threads.
void BM_OldSketchTexturesCold(benchmark::State& state) {
    for (auto _ : state) {
        sketch::release_cache();
        sketch::Strokes strokes;
        sketch::Texture paper;
        if (!sketch::load_strokes(strokes, sketch::kPencilStrokes, &paper, "pf_old_paper.jpg"))
            return state.SkipWithError("no pictures");
        benchmark::DoNotOptimize(paper->data.get());
    }
    sketch::release_cache();
}
BENCHMARK(BM_OldSketchTexturesCold)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
