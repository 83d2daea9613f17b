// Helpers shared by the wrapper's tests.
#ifndef VELNOTRA_WRAPPER_TEST_UTIL_H
#define VELNOTRA_WRAPPER_TEST_UTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "velnotra.hpp"

namespace wrapper_test {

inline velnotra::bytes bytes_of(std::string_view text) {
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return velnotra::bytes(first, first + text.size());
}

inline std::string chars_of(const velnotra::bytes& data) {
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Runs call, which must throw E with fragment in its message; gives what
// it threw.
template <typename E>
std::optional<E> expect_thrown(const std::function<void()>& call, const std::string& fragment) {
    try {
        call();
    } catch (const E& error) {
        EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
        return error;
    }
    ADD_FAILURE() << "nothing thrown; expected: " << fragment;
    return std::nullopt;
}

inline void expect_refused(const std::function<void()>& call, const std::string& fragment) {
    expect_thrown<std::invalid_argument>(call, fragment);
}

}  // namespace wrapper_test

#endif  // VELNOTRA_WRAPPER_TEST_UTIL_H
