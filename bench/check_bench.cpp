// Checksums, the start call and the number transforms: the text functions on
// the shared texts beside zlib's, libdeflate's and ISA-L's CRCs, the others
// per call.
// The CRCs and the chained transform also run through the core on the
// measured bytes with each kernel forced, the bitwise and sequential
// references among them.
#include <string>

#include "bench_inputs.h"
#include "check/chain_kernels.h"
#include "check/crc.h"
#include "check/crc_kernels.h"
#include "velnotra.h"

namespace {

using velnotra::ChainKernel;
using velnotra::CrcKernel;
using velnotra_bench::register_call_benchmark;
using velnotra_bench::register_text_benchmark;
using velnotra_bench::TextSet;

// The CRC libraries that were found, on the bytes alone (beside the
// kernels) and after measuring the text (beside the exports).
std::string crc_libraries(const char* prefix, const char* isal_crc) {
    std::string names;
    const auto add = [&](const std::string& name) {
        names += (names.empty() ? "" : " ") + std::string(prefix) + name;
    };
#ifdef VELNOTRA_BENCH_HAVE_ZLIB
    add("zlib_crc32");
#endif
#ifdef VELNOTRA_BENCH_HAVE_LIBDEFLATE
    add("libdeflate_crc32");
#endif
#ifdef VELNOTRA_BENCH_HAVE_ISAL
    add(isal_crc);
#endif
    static_cast<void>(add);
    static_cast<void>(isal_crc);
    return names;
}

const char* const kIsalCrc16 = "isal_crc16_t10dif";
const char* const kIsalCrc32 = "isal_crc32_ieee";

std::string crc_row(const char* crc, CrcKernel kernel) {
    return std::string("check/") + crc + "." + velnotra::crc_kernel_name(kernel);
}

std::string chain_row(const char* mode, ChainKernel kernel) {
    return std::string("check/") + mode + "." + velnotra::chain_kernel_name(kernel);
}

void register_exports() {
    register_text_benchmark(
        "check/s0996369",
        crc_libraries("baseline/strlen_", kIsalCrc16) + " " + crc_row("crc16", CrcKernel::bitwise),
        [](TextSet& set, std::size_t i) { benchmark::DoNotOptimize(s0996369(set.text(i))); });
    register_text_benchmark(
        "check/i0424204",
        crc_libraries("baseline/strlen_", kIsalCrc32) + " " + crc_row("crc32", CrcKernel::bitwise),
        [](TextSet& set, std::size_t i) { benchmark::DoNotOptimize(i0424204(set.text(i))); });
    register_text_benchmark("check/x0279087", "", [](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(x0279087(set.text(i)));
    });
    register_text_benchmark("check/x0995497", chain_row("chain", ChainKernel::reference),
                            [](TextSet& set, std::size_t i) {
                                benchmark::DoNotOptimize(x0995497(set.text(i), set.out(i)));
                                benchmark::ClobberMemory();
                            });

    register_call_benchmark("check/o0505139", [](std::uint32_t i) {
        benchmark::DoNotOptimize(o0505139(static_cast<int32_t>(i)));
    });
    register_call_benchmark("check/r0355695", [](std::uint32_t i) {
        benchmark::DoNotOptimize(r0355695(static_cast<int32_t>(i * 2654435761u)));
    });
    register_call_benchmark("check/m0985186", [](std::uint32_t i) {
        benchmark::DoNotOptimize(m0985186(static_cast<int32_t>(i * 2654435761u)));
    });
    register_call_benchmark("check/n0481908", [](std::uint32_t i) {
        benchmark::DoNotOptimize(n0481908(static_cast<int32_t>(i * 2654435761u)));
    });
}

// The CRC kernels on the bytes before the terminator, without the strlen.
void register_crc_kernels() {
    for (CrcKernel kernel : velnotra::kAllCrcKernels) {
        if (!velnotra::crc_kernel_available(kernel)) continue;
        register_text_benchmark(
            crc_row("crc16", kernel), crc_libraries("baseline/", kIsalCrc16),
            [kernel](TextSet& set, std::size_t i) {
                benchmark::DoNotOptimize(velnotra::crc16_ccitt_false_update(
                    kernel, velnotra::kCrc16CcittInitial, set.bytes(i), set.size()));
            });
        register_text_benchmark(crc_row("crc32", kernel), crc_libraries("baseline/", kIsalCrc32),
                                [kernel](TextSet& set, std::size_t i) {
                                    benchmark::DoNotOptimize(velnotra::crc32_update(
                                        kernel, velnotra::kCrc32Initial, set.bytes(i), set.size()));
                                });
    }
}

// The chain kernels into a separate buffer, and in place on the scratch
// buffer (whose contents do not change the work: the length is given).
void register_chain_kernels() {
    for (ChainKernel kernel : velnotra::kAllChainKernels) {
        if (!velnotra::chain_kernel_available(kernel)) continue;
        register_text_benchmark(
            chain_row("chain", kernel), "", [kernel](TextSet& set, std::size_t i) {
                auto* out = reinterpret_cast<unsigned char*>(set.out(i));
                velnotra::chain_seven_bit_using(kernel, set.bytes(i), out, set.size());
                benchmark::DoNotOptimize(out);
                benchmark::ClobberMemory();
            });
        register_text_benchmark(chain_row("chain_in_place", kernel), "",
                                [kernel](TextSet& set, std::size_t i) {
                                    auto* out = reinterpret_cast<unsigned char*>(set.out(i));
                                    velnotra::chain_seven_bit_using(kernel, out, out, set.size());
                                    benchmark::DoNotOptimize(out);
                                    benchmark::ClobberMemory();
                                });
    }
}

const bool registered = [] {
    register_exports();
    register_crc_kernels();
    register_chain_kernels();
    return true;
}();

}  // namespace
