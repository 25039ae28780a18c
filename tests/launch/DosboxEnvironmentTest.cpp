// What the launcher puts into the environment that DOSBox inherits: on
// Windows SDL's windib video driver, unless the player chose a driver; on
// other systems nothing. On this process's real environment.

#include "ScopedVariable.h"

#include "launch/DosboxEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using kx::PathStyle;

struct EnvironmentCase {
    const char* label;
    PathStyle style;
    std::optional<std::string> before; // the player's value; nothing: not set
    std::optional<std::string> after;
};

const EnvironmentCase environmentCases[] = {
    {"WindowsNotSet", PathStyle::Windows, std::nullopt, "windib"},
    {"WindowsPlayersDriver", PathStyle::Windows, "directx", "directx"},
    {"WindowsSetEmpty", PathStyle::Windows, "", ""},
    {"PosixNotSet", PathStyle::Posix, std::nullopt, std::nullopt},
    {"PosixPlayersDriver", PathStyle::Posix, "x11", "x11"},
};

class DosboxEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(DosboxEnvironment, GivesWindowsDosboxTheWindibDriverUnlessThePlayerChoseOne) {
    const EnvironmentCase& c = GetParam();
    const std::string name(kx::videoDriverVariable);
    const kx::test::KeptVariable kept(name);
    kx::test::setEnvironmentValue(name, c.before);
    ASSERT_EQ(kx::test::environmentValue(name), c.before);

    EXPECT_TRUE(kx::prepareDosboxEnvironment(c.style));
    EXPECT_EQ(kx::test::environmentValue(name), c.after);
    // Again, as a second launcher start in the same environment would.
    EXPECT_TRUE(kx::prepareDosboxEnvironment(c.style));
    EXPECT_EQ(kx::test::environmentValue(name), c.after);
}

INSTANTIATE_TEST_SUITE_P(Players, DosboxEnvironment, ::testing::ValuesIn(environmentCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
