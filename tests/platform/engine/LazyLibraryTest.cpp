/*
 * Checks how a lazily opened library is bound and remembered: Get opens and binds once, then
 * repeats its answer, good or bad, until SetSoname gives a different name. One LazyApi goes
 * through a failed bind, a library that cannot be opened and a success, with binds counting the
 * binder's runs.
 */
#include "platform/engine/LazyLibrary.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

struct StringApi {
    decltype(&::strlen) length = nullptr;
    decltype(&::strlen) missing = nullptr;
};

// The C library stands in for a library opened on first use: it is there on
// every machine and answers a function it has, and lacks a made-up one.
TEST(LazyLibraryTest, OpensOnceBindsOnceAndNamesWhatIsMissing) {
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    int binds = 0;
    bool wantMissing = true;
    LazyApi<StringApi> library("Test", "string library", "libc.so.6", [&](void* handle, StringApi& api) {
        ++binds;
        std::string missing;
        LazyLibrary::Find(handle, "strlen", api.length, missing);
        if (wantMissing) LazyLibrary::Find(handle, "no_such_function_here", api.missing, missing);
        // An empty string means bound; other text ends up in the error after the library's
        // description and name.
        return missing.empty() ? std::string() : "lacks " + missing;
    });
    std::string error;
    EXPECT_EQ(library.Get(error), nullptr);
    EXPECT_EQ(error, "The string library libc.so.6 lacks no_such_function_here");
    EXPECT_EQ(library.Get(error), nullptr);
    EXPECT_EQ(binds, 1) << "a failed library is not tried again";
    EXPECT_EQ(lines.size(), 1u) << "and is logged once";

    // This alone changes nothing, because the failure is remembered until the name changes.
    wantMissing = false;
    library.SetSoname("libc.so.6");
    EXPECT_EQ(binds, 1) << "the same name keeps what was found";
    library.SetSoname("libc-missing.so.6");
    EXPECT_EQ(library.Get(error), nullptr);
    EXPECT_EQ(error.rfind("The string library libc-missing.so.6 cannot be opened: ", 0), 0u) << error;

    library.SetSoname("libc.so.6");
    const auto api = library.Get(error);
    ASSERT_NE(api, nullptr) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(api->length("four"), 4u);
    EXPECT_EQ(library.Get(error), api);
    // The first bind and this one; the missing library never reached the binder.
    EXPECT_EQ(binds, 2);
    Log::Reset();
}

}  // namespace
}  // namespace engine
