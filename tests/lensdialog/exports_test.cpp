/*
 * Checks the shared library's public surface and its profile table. One test lists the library's
 * defined dynamic symbols with nm and compares them with kExported. Another opens the already
 * loaded library with dlopen and checks that every listed name resolves while some internal names
 * do not. The last two call the profile entry points directly, once serially and once from four
 * threads at the same moment.
 */
#include "corvato_filters.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both symbol tests compare against this one set. The dialog entry is expected only when
// CORVATO_HAS_DIALOG is defined, so the expected surface follows the build.
const std::set<std::string> kExported = {
    "HBitmapDecimate",
    "HBitmapDecimate32",
    "initKestrinFilterProfiles",
    "isKestrinInitialized",
    "getKestrinFilterProfileNumber",
    "getKestrinFilterProfileName",
    "getKestrinFilterProfile",
    "affectKestrinFilterProfile",
    "getKestrinParamsFromUsualView",
    "getKestrinParamsFromLensViewFisheye",
    "getKestrinParamsFromLensViewRound",
    "getPolarCoorDist",
#ifdef CORVATO_HAS_DIALOG
    // Corvato::DoModalOpenLensFile(QWidget*, const char*, unsigned long, Corvato::COpenLensFile*, int, int,
    // const char*): its mangled name is part of the interface callers link against.
    "_ZN7Corvato19DoModalOpenLensFileEP7QWidgetPKcmPNS_13COpenLensFileEiiS3_",
#endif
};

TEST(CorvatoExports, DynamicSymbolTableHoldsExactlyTheEntryPoints) {
    // --defined-only leaves out symbols the library imports. Sending stderr to /dev/null means a
    // missing tool yields empty text rather than noise.
    const std::string command = std::string("nm -D --defined-only '") + CORVATO_LIBRARY_PATH + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    const int status = pclose(pipe);
    // Skips only when the command failed and printed nothing; a nonzero status that still produced
    // output is compared as usual.
    if (status != 0 && text.empty()) GTEST_SKIP() << "nm is not available";

    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Lines that do not split into three fields are skipped.
        if (!(fields >> address >> type >> name)) continue;
        // Drops a version suffix: "name@@VER" becomes "name". Without '@', find returns npos and
        // substr keeps the whole name.
        found.insert(name.substr(0, name.find('@')));
    }
    EXPECT_EQ(found, kExported) << text;
}

TEST(CorvatoExports, EntryPointsResolveAndInternalsDoNot) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded into this process, so the
    // library is not loaded a second time. The dlclose at the end balances this handle.
    void* library = dlopen(CORVATO_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExported) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    // Kernels of the library and the engine linked into it stay inside.
    for (const char* internal : {"_ZN7corvato19InitKestrinProfilesEv", "_Z16CreateDibSectionRK14BITMAPV4HEADER",
                                 "_ZN7corvato15DecimateSectionEP10DibSectionS1_iiiiib", "FilterParams"})
        EXPECT_EQ(dlsym(library, internal), nullptr) << internal;
    dlclose(library);
}

TEST(CorvatoExports, ProfileTableAfterInitialisation) {
    initKestrinFilterProfiles();
    // The second call checks that initialisation can be repeated without changing the table.
    initKestrinFilterProfiles();  // later calls change nothing
    EXPECT_EQ(isKestrinInitialized(), 1);
    EXPECT_EQ(getKestrinFilterProfileNumber(), 17);
    EXPECT_STREQ(getKestrinFilterProfileName(0), "元画像");
    EXPECT_STREQ(getKestrinFilterProfileName(7), "室内");
    EXPECT_STREQ(getKestrinFilterProfileName(13), "明るい室内S+");
    EXPECT_STREQ(getKestrinFilterProfileName(16), "白とび");
    // Indexes past either end give an empty string rather than a null pointer, which EXPECT_STREQ
    // would report.
    EXPECT_STREQ(getKestrinFilterProfileName(17), "");
    EXPECT_STREQ(getKestrinFilterProfileName(-1), "");

    struct Case {
        int index, darkLift, highlight, strength;
    };
    // Indexes 17 and −3 lie outside the table and must give all-zero curve values.
    const Case cases[] = {{0, 0, 0, 0},   {1, 100, 0, 80},  {5, 80, 10, 60}, {10, 80, 60, 60},
                          {13, 0, 60, 80}, {16, 0, 60, 100}, {17, 0, 0, 0},   {-3, 0, 0, 0}};
    for (const Case& c : cases) {
        const KestrinCurveValues v = getKestrinFilterProfile(c.index);
        EXPECT_EQ(v.darkLift, c.darkLift) << c.index;
        EXPECT_EQ(v.highlight, c.highlight) << c.index;
        EXPECT_EQ(v.curveStrength, c.strength) << c.index;
    }
}

TEST(CorvatoExports, InitialisationFromSeveralThreadsIsSeenByAll) {
    std::vector<std::thread> threads;
    std::vector<int> seen(4, 0);
    // seen is a vector of int rather than bool, so each thread writes its own element instead of
    // sharing a packed word.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&seen, t] {
            initKestrinFilterProfiles();
            // Reading profile 9's darkLift checks that the table contents are visible to this
            // thread, not just the ready flag.
            seen[t] = isKestrinInitialized() && getKestrinFilterProfile(9).darkLift == 100;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
