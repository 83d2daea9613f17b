// The table of a family's kernels, indexed by its kernel enumeration, and
// the questions every family asks of it.  An entry has the kernel's
// functions and
//
//     unsigned required_features;  // CpuFeature bits
//     const char* name;
//     bool built;                  // false where this build lacks the kernel
//
// Kernels a build lacks carry the portable functions, so that every entry
// can be called.
#pragma once

#include <cstddef>

#include "base/cpu_features.h"

namespace velnotra {

template <typename Kernel, typename Entry, std::size_t count>
class KernelTable {
  public:
    constexpr explicit KernelTable(const Entry (&entries)[count]) noexcept : entries_(entries) {}

    constexpr const Entry& operator[](Kernel kernel) const noexcept {
        return entries_[static_cast<std::size_t>(kernel)];
    }

    // Whether this build has the kernel and the features suffice for it.
    constexpr bool runs_with(Kernel kernel, unsigned features) const noexcept {
        const Entry& entry = (*this)[kernel];
        return entry.built && has_cpu_features(features, entry.required_features);
    }

    // The first kernel of the preference that runs with the features; the
    // last one is the portable kernel, which always does.
    template <std::size_t preferred>
    constexpr Kernel choose(const Kernel (&preference)[preferred],
                            unsigned features) const noexcept {
        for (Kernel kernel : preference)
            if (runs_with(kernel, features)) return kernel;
        return preference[preferred - 1];
    }

    // The first kernel whose entry matches; the kernels a build lacks share
    // the portable functions and come after the portable kernel.
    template <typename Match>
    Kernel find(Match match) const noexcept {
        for (std::size_t i = 0; i < count; ++i)
            if (match(entries_[i])) return static_cast<Kernel>(i);
        return static_cast<Kernel>(0);
    }

  private:
    const Entry (&entries_)[count];
};

}  // namespace velnotra
