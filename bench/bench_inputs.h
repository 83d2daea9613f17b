// Inputs and registration helpers shared by the benchmarks of every family.
//
// Every benchmark is timed by the wall clock: under wine the processor time
// of a thread comes in coarse steps.
//
// Each byte benchmark runs over a set of several different texts of one kind
// and size, taking the next one on every iteration, so that no branch
// predictor learns a single input.  Its name is family/function/kind/size,
// and its label lists the benchmarks scripts/bench.sh compares it with:
// "vs baseline/strlen text/p0989916.reference" means the rows of those names
// with the same kind and size.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velnotra_bench {

enum class TextKind { ascii, mixed, malformed, random };

// Printable ASCII words; UTF-8 with ASCII, two- and three-byte characters in
// about equal numbers of characters; that UTF-8 with a bad byte every 1 to
// 63 bytes (a stray continuation byte, a lead byte whose sequence is cut
// short, or one of F8..FF); and uniformly random bytes 1..255.
inline constexpr TextKind kTextKinds[] = {TextKind::ascii, TextKind::mixed, TextKind::malformed,
                                          TextKind::random};
// The short texts hosts pass (16 to 127 bytes), then 1 KiB to 1 MiB.
inline constexpr std::size_t kTextSizes[] = {16, 64, 127, 1024, 4096, 65536, 1048576};

const char* kind_name(TextKind kind);

class TextSet {
  public:
    static constexpr std::size_t kRotation = 8;

    TextSet(TextKind kind, std::size_t size);

    std::size_t size() const { return size_; }
    // Text i: size bytes, none of them zero, then the terminator.
    const char* text(std::size_t i) const { return texts_[i].data(); }
    const unsigned char* bytes(std::size_t i) const {
        return reinterpret_cast<const unsigned char*>(texts_[i].data());
    }
    // A scratch buffer for text i, size + 64 bytes, zero-filled at first.
    char* out(std::size_t i) { return outs_[i].data(); }

  private:
    std::size_t size_;
    std::vector<std::vector<char>> texts_;
    std::vector<std::vector<char>> outs_;
};

// The texts of one kind and size, made on first use and then kept.
TextSet& text_set(TextKind kind, std::size_t size);

// Runs body(set, i) once per iteration over the rotating texts and reports
// the bytes of one text per iteration.
template <typename Body>
void run_over_texts(benchmark::State& state, TextSet& set, Body& body) {
    std::size_t i = 0;
    for (auto _ : state) {
        body(set, i);
        i = (i + 1) % TextSet::kRotation;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(set.size()));
}

// Registers name/kind/size for every kind and every size up to largest.
// prepare() or prepare(set) runs before each benchmark's timing loop (a
// kernel selection, or inputs derived from the set's texts); body(set, i) is the timed work on text
// i and must keep its result alive with benchmark::DoNotOptimize.
template <typename Prepare, typename Body>
void register_text_benchmark(const std::string& name, const std::string& compare_with,
                             Prepare prepare, Body body, std::size_t largest = SIZE_MAX) {
    for (TextKind kind : kTextKinds) {
        for (std::size_t size : kTextSizes) {
            if (size > largest) continue;
            const std::string full = name + "/" + kind_name(kind) + "/" + std::to_string(size);
            benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) mutable {
                TextSet& set = text_set(kind, size);
                if constexpr (std::is_invocable_v<Prepare&, TextSet&>)
                    prepare(set);
                else
                    prepare();
                run_over_texts(state, set, body);
                if (!compare_with.empty()) state.SetLabel("vs " + compare_with);
            })->UseRealTime();
        }
    }
}

template <typename Body>
void register_text_benchmark(const std::string& name, const std::string& compare_with, Body body) {
    register_text_benchmark(
        name, compare_with, [] {}, std::move(body));
}

// Registers a benchmark of one call on fixed arguments, reported per call.
template <typename Body>
void register_call_benchmark(const std::string& name, Body body) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) mutable {
        std::uint32_t i = 0;
        for (auto _ : state) body(i++);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    })->UseRealTime();
}

}  // namespace velnotra_bench
