// The text scrambling codecs: the scramblers and unscramblers of every
// profile on the shared texts, through the library as a host calls them
// (with the kernel the library picks), the length header per call, and the
// scramblers and unscramblers of profiles 3, 4 and 0 also through the core
// with each kernel forced, the reference among them.
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "velnotra.h"

namespace {

using velnotra_bench::register_call_benchmark;
using velnotra_bench::register_text_benchmark;
using velnotra_bench::TextSet;

// The texts of a set scrambled once by one scrambler (header and payload,
// then a terminator), for the unscramblers to read.  Text that is not UTF-8
// may scramble to a zero byte, where an unscrambler would stop early: such a
// payload is replaced by the text itself, foreign input under the same
// header, so that every unscrambler reads all its bytes.
using Scrambler = int32_t (*)(const char*, char*);
const char* scrambled(TextSet& set, std::size_t i, Scrambler scrambler, std::size_t header) {
    static std::map<std::pair<const TextSet*, Scrambler>, std::vector<std::vector<char>>> cache;
    std::vector<std::vector<char>>& texts = cache[{&set, scrambler}];
    if (texts.empty()) {
        for (std::size_t k = 0; k < TextSet::kRotation; ++k) {
            std::vector<char> out(set.size() + header + 1, '\0');
            scrambler(set.text(k), out.data());
            if (std::memchr(out.data() + header, 0, set.size()) != nullptr)
                std::memcpy(out.data() + header, set.text(k), set.size());
            texts.push_back(std::move(out));
        }
    }
    return texts[i].data();
}

unsigned char* bytes(char* text) {
    return reinterpret_cast<unsigned char*>(text);
}
const unsigned char* bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

// Count headers carry the payload's length modulo 128, length headers modulo
// 0x40000: the unscramblers are timed on texts they take whole.
constexpr std::size_t kCountHeaderLargest = 127;
constexpr std::size_t kLengthHeaderLargest = 0x3FFFF;

// Registers an unscrambler's benchmark on the texts of one scrambler.  The
// scrambled inputs of the set are looked up before its timing loop, so that
// only unscramble(input, out, size) is timed, as for the scramblers.
template <typename Select, typename Unscramble>
void register_unscramble_benchmark(const std::string& name, const std::string& compare_with,
                                   Select select, Scrambler scrambler, std::size_t header,
                                   Unscramble unscramble) {
    using Inputs = std::array<const char*, TextSet::kRotation>;
    const auto inputs = std::make_shared<Inputs>();
    register_text_benchmark(
        name, compare_with,
        [=](TextSet& set) {
            select();
            for (std::size_t i = 0; i < TextSet::kRotation; ++i)
                (*inputs)[i] = scrambled(set, i, scrambler, header);
        },
        [=](TextSet& set, std::size_t i) {
            unscramble((*inputs)[i], set.out(i), set.size());
            benchmark::ClobberMemory();
        },
        header == 1 ? kCountHeaderLargest : kLengthHeaderLargest);
}

template <typename Unscramble>
void register_unscramble_benchmark(const std::string& name, const std::string& compare_with,
                                   Scrambler scrambler, std::size_t header, Unscramble unscramble) {
    register_unscramble_benchmark(
        name, compare_with, [] {}, scrambler, header, unscramble);
}

void register_count_header_profile(const std::string& scramble_name, Scrambler scramble,
                                   const std::string& unscramble_name,
                                   int32_t (*unscramble)(const char*, char*)) {
    // Profile 3's scrambler is timed through the core as well.
    const std::string reference =
        scramble_name == "v0943163" ? "codec/" + scramble_name + ".reference" : "";
    register_text_benchmark("codec/" + scramble_name, reference,
                            [scramble](TextSet& set, std::size_t i) {
                                benchmark::DoNotOptimize(scramble(set.text(i), set.out(i)));
                                benchmark::ClobberMemory();
                            });
    register_unscramble_benchmark("codec/" + unscramble_name, "", scramble, 1,
                                  [unscramble](const char* in, char* out, std::size_t) {
                                      benchmark::DoNotOptimize(unscramble(in, out));
                                  });
}

// The core's forms with each kernel forced, compared with the reference.
void register_kernel(velnotra::CodecKernel kernel) {
    const std::string suffix = std::string(".") + velnotra::codec_kernel_name(kernel);
    const auto select = [kernel] { velnotra::force_codec_kernel(kernel); };
    const bool reference = kernel == velnotra::CodecKernel::reference;
    const auto vs = [reference](const char* name) {
        return reference ? std::string() : "codec/" + std::string(name) + ".reference";
    };
    register_text_benchmark(
        "codec/v0943163" + suffix, vs("v0943163"), select, [](TextSet& set, std::size_t i) {
            benchmark::DoNotOptimize(
                velnotra::scramble_text(velnotra::kProfile3, set.bytes(i), bytes(set.out(i))));
            benchmark::ClobberMemory();
        });
    register_text_benchmark(
        "codec/x0798707" + suffix, vs("x0798707"), select, [](TextSet& set, std::size_t i) {
            benchmark::DoNotOptimize(
                velnotra::scramble_text(velnotra::kProfile4, set.bytes(i), bytes(set.out(i))));
            benchmark::ClobberMemory();
        });
    register_unscramble_benchmark("codec/v0850872" + suffix, vs("v0850872"), select, x0798707, 4,
                                  [](const char* in, char* out, std::size_t) {
                                      benchmark::DoNotOptimize(velnotra::unscramble_text(
                                          velnotra::kProfile4, bytes(in), bytes(out)));
                                  });
    register_unscramble_benchmark(
        "codec/w0819378" + suffix, vs("w0819378"), select, x0798707, 4,
        [](const char* in, char* out, std::size_t size) {
            std::memcpy(out, in, size + 5);
            benchmark::DoNotOptimize(
                velnotra::unscramble_in_place_with_passphrase(bytes("passphrase"), bytes(out)));
        });
}

const bool registered = [] {
    register_count_header_profile("v0943163", v0943163, "n0347722", n0347722);
    register_count_header_profile("l0516232", l0516232, "k0250851", k0250851);
    // Profile 2 has no scrambler of its own; its unscrambler reads any
    // count-header text, profile 3's here.
    register_unscramble_benchmark("codec/z0242268", "", v0943163, 1,
                                  [](const char* in, char* out, std::size_t) {
                                      benchmark::DoNotOptimize(z0242268(in, out));
                                  });

    register_text_benchmark("codec/x0798707", "codec/x0798707.reference",
                            [](TextSet& set, std::size_t i) {
                                benchmark::DoNotOptimize(x0798707(set.text(i), set.out(i)));
                                benchmark::ClobberMemory();
                            });
    register_unscramble_benchmark("codec/v0850872", "codec/v0850872.reference", x0798707, 4,
                                  [](const char* in, char* out, std::size_t) {
                                      benchmark::DoNotOptimize(v0850872(in, out));
                                  });
    // In place: each round first copies a profile-4 text (a length header
    // and a payload, which is all profile 0 asks for) into the buffer, so
    // the figure includes a memcpy of the text.
    register_unscramble_benchmark("codec/w0819378", "codec/w0819378.reference", x0798707, 4,
                                  [](const char* in, char* out, std::size_t size) {
                                      std::memcpy(out, in, size + 5);
                                      benchmark::DoNotOptimize(w0819378("passphrase", out));
                                  });

    register_call_benchmark("codec/b0388011", [](std::uint32_t i) {
        char header[4];
        benchmark::DoNotOptimize(b0388011(static_cast<int32_t>(i & 0x3FFFF), header));
        benchmark::DoNotOptimize(header);
    });
    register_call_benchmark("codec/f0252503", [](std::uint32_t i) {
        const char header[4] = {static_cast<char>(0x80 | (i & 0x3F)), static_cast<char>(0x9A),
                                static_cast<char>(0xA5), static_cast<char>(0xB3)};
        benchmark::DoNotOptimize(f0252503(header));
    });

    for (velnotra::CodecKernel kernel : velnotra::kAllCodecKernels) {
        if (velnotra::codec_kernel_available(kernel)) register_kernel(kernel);
    }
    return true;
}();

}  // namespace
