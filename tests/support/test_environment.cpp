// The environment every test program runs in, set by the programs
// themselves so that it holds however they are started (ctest, by hand, in a
// debugger): the C locale, Qt's offscreen platform, a cache folder of the
// build's own instead of the user's, and a configuration folder of the
// program's own, so that no test reads or writes the user's settings.
#include "support/test_environment.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Append(const char* name, const char* option) {
    const char* old = std::getenv(name);
    const std::string value = old && *old ? std::string(old) + ":" + option : option;
    ::setenv(name, value.c_str(), 1);
}

// A fresh folder for the run, removed when the program ends.
std::string& ConfigFolder() {
    static std::string folder;
    return folder;
}

void RemoveConfigFolder() {
    std::error_code ignored;
    if (!ConfigFolder().empty()) std::filesystem::remove_all(ConfigFolder(), ignored);
}

void UseFreshConfigFolder() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "zorvan-config-XXXXXX").string();
    if (error || !::mkdtemp(pattern.data())) {
        // No folder of our own: one that cannot exist, rather than the user's.
        ::setenv("XDG_CONFIG_HOME", "/nonexistent/zorvan-test-config", 1);
        ::setenv("XDG_STATE_HOME", "/nonexistent/zorvan-test-state", 1);
        return;
    }
    ConfigFolder() = pattern;
    std::atexit(RemoveConfigFolder);
    ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    // The steps zorvan-cli undo keeps: the test's own too.
    ::setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
}

} // namespace

// Under the sanitizers, LeakSanitizer's record of dynamic TLS (taken from
// __tls_get_addr) and its walk over the dynamic linker's blocks can meet
// garbage once Qt's threads have come and gone on this glibc, and its tracer
// then dies with SIGSEGV instead of reporting. Both only add roots to the
// leak scan, so without them no leak can go unreported. The test program
// reads these before main; the programs it starts get them through the
// environment.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_options() {
    return "use_ld_allocations=0";
}

namespace zorvan::testsupport {

void SetUpTestEnvironment() {
    ::setenv("LANG", "C", 1);
    ::setenv("LC_ALL", "C", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("XDG_CACHE_HOME", ZORVAN_TEST_CACHE, 1);
    // The desktop's buses are not the tests': a lock of the real screen must
    // not reach a window under test. A test that wants a bus starts its own.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorvan-test-session-bus", 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zorvan-test-system-bus", 1);
    UseFreshConfigFolder();
    Append("ASAN_OPTIONS", "intercept_tls_get_addr=0");
    Append("LSAN_OPTIONS", "use_ld_allocations=0");
}

} // namespace zorvan::testsupport
