#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "bench/photo.h"
#include "core/delta_e.h"
#include "core/likeness.h"

namespace vorbix {
namespace {

// The photo with strong per-pixel noise, as a dithered conversion leaves it.
Picture Noisy(const Picture& photo) {
    Picture noisy = photo;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(-40, 40);
    for (std::size_t i = 0; i < noisy.ByteCount(); ++i)
        noisy.Data()[i] = static_cast<std::uint8_t>(std::clamp(noisy.Data()[i] + step(random), 0, 255));
    return noisy;
}

// The photo as a machine shows it: each channel full or off around a checkerboard's threshold, a
// picture of 8 colours in a fine dither.
Picture Machine(const Picture& photo) {
    Picture machine = photo;
    for (int y = 0; y < machine.Height(); ++y)
        for (int x = 0; x < machine.Width(); ++x) {
            std::uint8_t* pixel = machine.Row(y) + 3 * x;
            const int threshold = (x + y) % 2 ? 96 : 160;
            for (int c = 0; c < 3; ++c) pixel[c] = pixel[c] >= threshold ? 255 : 0;
        }
    return machine;
}

// The full 512 x 480 score, and the reduced copies "Best colours" scores every set on (1/4, 1/8,
// 1/16), which it scores as if their pixels were the screen's.
template <double (*Score)(const Picture&, const Picture&, double), Picture (*Shown)(const Picture&) = Noisy>
void ScoreOnPhoto(benchmark::State& bench) {
    const int reduction = static_cast<int>(bench.range(0));
    const Picture photo = PhotoLikePicture(512 / reduction, 480 / reduction);
    const Picture shown = Shown(photo);
    double score = 0;
    for (auto _ : bench) benchmark::DoNotOptimize(score = Score(photo, shown, kTvcSamplesPerDegree));
    bench.counters["score"] = score;  // beside the time, so a faster score that changed shows
}

double Likeness(const Picture& reference, const Picture& shown, double samplesPerDegree) {
    return LikenessScore(reference, shown, samplesPerDegree);
}
double DeltaE(const Picture& reference, const Picture& shown, double samplesPerDegree) {
    return DeltaEScore(reference, shown, samplesPerDegree);
}

void BM_LikenessScore(benchmark::State& bench) { ScoreOnPhoto<Likeness>(bench); }
// What every caller scores: a picture of the machine's few colours.
void BM_LikenessScoreMachinePicture(benchmark::State& bench) { ScoreOnPhoto<Likeness, Machine>(bench); }
void BM_DeltaEScore(benchmark::State& bench) { ScoreOnPhoto<DeltaE>(bench); }
BENCHMARK(BM_LikenessScore)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LikenessScoreMachinePicture)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeltaEScore)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorbix
