/*
 * Tests which addresses OpenWithShell accepts and how it launches them. Each case replaces the
 * launcher with one that records the argument vector and reports success, so nothing really
 * starts. An accepted address yields exactly one launch: the helper program followed by the
 * address as a single argument. A refused one yields no launch and an empty command from
 * BuildShellOpenCommand. Teardown passes an empty launcher back, which restores the normal one.
 */
#include "Platform/Shell.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

struct AddressCase {
    const char* address;
    const char* program; // nullptr: refused
};

class ShellOpen : public ::testing::TestWithParam<AddressCase> {
protected:
    // Restores the normal launcher so a recording lambda does not outlive its test's captured
    // vector.
    void TearDown() override { SetShellLauncher({}); }
};

TEST_P(ShellOpen, OnlyWebAndMailAddressesAreOpenedAsOneArgument)
{
    const AddressCase c = GetParam();
    std::vector<std::vector<std::string>> launched;
    SetShellLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    const bool opened = OpenWithShell(c.address);
    if (!c.program) {
        EXPECT_FALSE(opened);
        EXPECT_TRUE(launched.empty());
        // A refusal shows up in the command builder too, not just in OpenWithShell.
        EXPECT_TRUE(BuildShellOpenCommand(c.address).empty());
        return;
    }
    EXPECT_TRUE(opened);
    ASSERT_EQ(launched.size(), 1u);
    // The helper itself, never a shell, with the address untouched as its only argument.
    EXPECT_EQ(launched[0], (std::vector<std::string>{c.program, c.address}));
}

// The scheme is matched regardless of case. Web addresses go to xdg-open and mailto addresses to
// xdg-email. Paths, other schemes, a leading dash, spaces, control characters, a bare scheme and
// an empty string are all refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ShellOpen,
    ::testing::Values(AddressCase{"https://example.org/more-games", "xdg-open"},
                      AddressCase{"HTTP://example.org/", "xdg-open"},
                      AddressCase{"mailto:?subject=Hi&body=Hello%20there", "xdg-email"},
                      // Shell punctuation stays inside the one argument.
                      AddressCase{"https://example.org/?a=1;rm${IFS}-rf~|`id`&b=$(id)", "xdg-open"},
                      AddressCase{"file:///etc/passwd", nullptr}, AddressCase{"/usr/bin/xterm", nullptr},
                      AddressCase{"javascript:alert(1)", nullptr}, AddressCase{"-e https://x", nullptr},
                      AddressCase{"https://example.org/a b", nullptr}, AddressCase{"https://x/\n", nullptr},
                      AddressCase{"http:", nullptr}, AddressCase{"", nullptr}));

TEST(ShellOpen, FailedStartIsReported)
{
    // A launcher that reports failure makes the open fail, even for an accepted address.
    SetShellLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(OpenWithShell("https://example.org/"));
    SetShellLauncher({});
}

TEST(ShellOpen, OverLongAddressIsRefused)
{
    // An address of about 40000 characters gets no command, although its scheme is accepted.
    EXPECT_TRUE(BuildShellOpenCommand("https://x/" + std::string(40000, 'a')).empty());
}

} // namespace
