// The install as a packager makes it: `cmake --install` into a prefix of its
// own, laid out as a package is, and the program played from there.
#include "tests/app/AppProcess.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
using namespace app_process;

// A shell command's exit status, its output in `output`.
int Shell(const std::string& command, const fs::path& output) {
    // Standard output goes to the file first and standard error then joins it, so a failing
    // command's complaint can be read back from the same file.
    const int status = std::system((command + " >" + output.string() + " 2>&1").c_str());
    // A normal exit gives its own code. Death by a signal becomes 128 plus the signal's number, as
    // shells report it: signal 9 gives 137, which cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class InstallTest : public GameAppTest {
protected:
    // A failed ASSERT leaves only this function, so each caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE; without it a test would go on to inspect a prefix that was never
    // filled.
    void Install() {
        const fs::path log = dir / "install.txt";
        // One install at a time: each writes its manifest into the build folder.
        const std::string build = GAME_BUILD_DIR;
        // flock holds the lock for as long as cmake runs and hands back cmake's exit status. The
        // lock file lies in the build folder because that is what concurrent tests share, while
        // each prefix lies under the test's own folder.
        ASSERT_EQ(Shell("flock '" + build + "/install.lock' '" + GAME_CMAKE + "' --install '" + build + "' --prefix '" +
                            prefix().string() + "'",
                        log),
                  0)
            << ReadFile(log);
    }
    fs::path prefix() const { return dir / "prefix"; }
};

TEST_F(InstallTest, LaysOutAPackageWhoseProgramPlaysFromAnywhere) {
    ASSERT_NO_FATAL_FAILURE(Install());
    const fs::path program = prefix() / "bin" / "velora";
    for (const fs::path& part : {program, prefix() / "share/velora/resources/stage_list.csv",
                                 prefix() / "share/applications/velora.desktop",
                                 prefix() / "share/icons/hicolor/256x256/apps/velora.png"})
        EXPECT_TRUE(fs::is_regular_file(part)) << part;
    // The modules lie apart from the programs of bin/.
    int modules = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix() / "lib" / "velora"))
        modules += entry.path().extension() == ".so";
    EXPECT_EQ(modules, 2) << "the desktop and tempo modules";
    // This only rules out strangers in bin/; that the program itself is there was checked above.
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix() / "bin"))
        EXPECT_EQ(entry.path().filename(), "velora");

    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path output = dir / "run.txt";
    // The working folder lies outside the prefix, so resources looked up relative to it would not
    // be found.
    const int code = Wait(Spawn({"--headless", "--stage", "sunrise_run", "--mode", "Easy", "--auto", "--data-dir",
                                 (dir / "data").string()},
                                {{"VELORA_RESOURCES", std::nullopt}}, output, program, elsewhere));
    const std::string text = ReadFile(output);
    EXPECT_EQ(code, 0) << Tail(text);
    // Searching backwards from position 0 can match only at the start, so this tests how the last
    // line begins.
    EXPECT_EQ(LastLine(text).rfind("result state=Complete", 0), 0u) << Tail(text);
    EXPECT_NE(text.find("Resources from " + (prefix() / "share/velora/resources").string()), std::string::npos)
        << Tail(text);

    // A window needs the desktop module, which the program finds in lib/velora.
    const fs::path picture = dir / "window.png";
    // SDL's offscreen and dummy drivers let a windowed run work without a display or sound device.
    // The output file is reused, so the failure messages below read it afresh.
    const int windowed = Wait(Spawn({"--window", "108x192", "--frames", "5", "--screenshot", picture.string(),
                                     "--data-dir", (dir / "data").string()},
                                    {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, output, program,
                                    elsewhere));
    EXPECT_EQ(windowed, 0) << Tail(ReadFile(output));
    EXPECT_TRUE(fs::is_regular_file(picture)) << Tail(ReadFile(output));
}

TEST_F(InstallTest, TheDesktopEntryPassesTheValidatorAndNamesTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Install());
    const fs::path entry = prefix() / "share/applications/velora.desktop";
    const fs::path log = dir / "validate.txt";
    ASSERT_EQ(Shell("desktop-file-validate '" + entry.string() + "'", log), 0)
        << ReadFile(log) << "(desktop-file-validate comes with scripts/setup)";
    // The validator can print warnings and still exit with 0, so silence is asked for as well.
    EXPECT_EQ(ReadFile(log), "");
    const std::string text = ReadFile(entry);
    // The newlines on both sides demand the whole line: "TryExec=velora" or "Exec=velora --auto"
    // would not match.
    EXPECT_NE(text.find("\nExec=velora\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=velora\n"), std::string::npos) << text;
}

TEST_F(InstallTest, VersionPrintsTheVersionLabelsNumberAndSucceeds) {
    const AppRun run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The comparison is exact, so even one extra log line in the output fails it.
    EXPECT_EQ(run.output, "velora " + UIManager::appVersion() + "\n");
}

}  // namespace
