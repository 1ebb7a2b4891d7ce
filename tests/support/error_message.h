// Expects `statement` to fail with a menutrave::Error whose message() is
// exactly `expected`: the text the user reads, not what() of some other
// exception.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "calc/error.h"

namespace menutrave::testing {

// The message `f` failed with, or "(no error)" when it completed: compared
// with the message a test expects, either reads well in a failure report.
template <class F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const ::menutrave::Error& e) {
        return e.message();
    }
    return "(no error)";
}

}  // namespace menutrave::testing

#define EXPECT_ERROR_MESSAGE(statement, expected)                                              \
    do {                                                                                       \
        bool menutraveThrew_ = false;                                                          \
        try {                                                                                  \
            statement;                                                                         \
        } catch (const ::menutrave::Error& menutraveError_) {                                  \
            menutraveThrew_ = true;                                                            \
            EXPECT_EQ(menutraveError_.message(), std::string(expected)) << #statement;         \
        }                                                                                      \
        EXPECT_TRUE(menutraveThrew_) << #statement << " did not fail with a menutrave::Error"; \
    } while (false)
