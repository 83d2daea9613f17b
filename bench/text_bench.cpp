// The UTF-8 text utilities: each export through the library as a host calls
// it (with the kernel the library picks), and the character functions also
// through the core with each kernel forced, the reference among them.
#include <cstdint>

#include "bench_inputs.h"
#include "text/occurrences.h"
#include "text/positions.h"
#include "text/substring.h"
#include "text/text_kernel.h"
#include "text/trim.h"
#include "velnotra.h"

namespace {

using velnotra_bench::register_call_benchmark;
using velnotra_bench::register_text_benchmark;
using velnotra_bench::TextSet;

// The character functions of the core, with each kernel forced in turn.
struct Variant {
    const char* name;
    velnotra::TextKernel kernel;
    void (*select)();
};
const Variant kVariants[] = {
    {"reference", velnotra::TextKernel::reference,
     [] { velnotra::force_text_kernel(velnotra::TextKernel::reference); }},
    {"sse2", velnotra::TextKernel::sse2,
     [] { velnotra::force_text_kernel(velnotra::TextKernel::sse2); }},
    {"avx2", velnotra::TextKernel::avx2,
     [] { velnotra::force_text_kernel(velnotra::TextKernel::avx2); }},
    {"avx512", velnotra::TextKernel::avx512,
     [] { velnotra::force_text_kernel(velnotra::TextKernel::avx512); }},
};

std::string compare_with(const std::string& export_name) {
    return "text/" + export_name + ".reference";
}

void register_character_functions() {
    register_text_benchmark(
        "text/p0989916", compare_with("p0989916"),
        [](TextSet& set, std::size_t i) { benchmark::DoNotOptimize(p0989916(set.text(i))); });
    register_text_benchmark("text/q0434631", compare_with("q0434631"),
                            [](TextSet& set, std::size_t i) {
                                benchmark::DoNotOptimize(q0434631(set.text(i), INT32_MAX));
                            });
    register_text_benchmark("text/z0107202", compare_with("z0107202"),
                            [](TextSet& set, std::size_t i) {
                                benchmark::DoNotOptimize(z0107202(set.text(i), INT32_MAX));
                            });
    // The whole text but its first character, into a buffer that still holds
    // the copy of the round before (cleared first, as the export does).
    register_text_benchmark("text/z0447504", compare_with("z0447504"),
                            [](TextSet& set, std::size_t i) {
                                z0447504(set.text(i), 2, INT32_MAX, set.out(i));
                                benchmark::DoNotOptimize(set.out(i));
                                benchmark::ClobberMemory();
                            });

    for (const Variant& variant : kVariants) {
        if (!velnotra::text_kernel_available(variant.kernel)) continue;
        const std::string suffix = std::string(".") + variant.name;
        const bool reference = variant.kernel == velnotra::TextKernel::reference;
        const auto vs = [reference](const char* name) {
            return reference ? std::string() : compare_with(name);
        };
        register_text_benchmark(
            "text/p0989916" + suffix, vs("p0989916"), variant.select,
            [](TextSet& set, std::size_t i) {
                benchmark::DoNotOptimize(velnotra::count_characters(set.bytes(i)));
            });
        register_text_benchmark("text/q0434631" + suffix, vs("q0434631"), variant.select,
                                [](TextSet& set, std::size_t i) {
                                    benchmark::DoNotOptimize(velnotra::character_position_of_byte(
                                        set.bytes(i), INT32_MAX));
                                });
        register_text_benchmark("text/z0107202" + suffix, vs("z0107202"), variant.select,
                                [](TextSet& set, std::size_t i) {
                                    benchmark::DoNotOptimize(velnotra::byte_position_of_character(
                                        set.bytes(i), INT32_MAX));
                                });
        register_text_benchmark("text/z0447504" + suffix, vs("z0447504"), variant.select,
                                [](TextSet& set, std::size_t i) {
                                    velnotra::copy_characters(
                                        set.bytes(i), 2, INT32_MAX,
                                        reinterpret_cast<unsigned char*>(set.out(i)));
                                    benchmark::DoNotOptimize(set.out(i));
                                    benchmark::ClobberMemory();
                                });
    }
}

void register_byte_functions() {
    register_text_benchmark("text/s0532462", "text/s0532462.reference",
                            [](TextSet& set, std::size_t i) {
                                benchmark::DoNotOptimize(s0532462(set.text(i), set.out(i)));
                                benchmark::ClobberMemory();
                            });
    register_text_benchmark("text/s0532462.reference", "", [](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(velnotra::trim_blanks_reference(
            set.bytes(i), reinterpret_cast<unsigned char*>(set.out(i))));
        benchmark::ClobberMemory();
    });
    register_text_benchmark("text/v1270983", "", [](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(v1270983("an", set.text(i)));
    });
    register_call_benchmark("text/h0141294", [](std::uint32_t i) {
        benchmark::DoNotOptimize(h0141294(static_cast<int32_t>(i)));
    });
    register_call_benchmark("text/p0994230", [](std::uint32_t i) {
        benchmark::DoNotOptimize(p0994230(static_cast<int32_t>(i)));
    });
}

const bool registered = [] {
    register_character_functions();
    register_byte_functions();
    return true;
}();

}  // namespace
