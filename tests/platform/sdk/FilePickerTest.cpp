/*
 * Drives the file picker through its two sources of answers: ones queued by the test, and a
 * chooser program run as a separate process. Either way the result reaches the callback during a
 * drain of the main-thread queue, not inside Show. A queued answer needs one drain, while a
 * chooser's takes as long as the process does, so those tests drain in a loop.
 */
#include "DeviceSdkTest.h"

#include "platform/sdk/FilePicker.h"

#include <optional>

namespace {

using FilePickerTest = DeviceSdkTest;

struct Answers {
    std::vector<sdk::PickAnswer> got;
    // The callback keeps a pointer to this object, so the object must stay in place until the
    // answer has come.
    sdk::FilePicker::Callback Callback() {
        return [this](const sdk::PickAnswer& answer) { got.push_back(answer); };
    }
};

TEST_F(FilePickerTest, AQueuedPickArrivesOnALaterDrainAsALocalCopy) {
    const std::string song = folder.File("My Song (live).mp3");
    std::ofstream(song) << "ID3 bytes";
    sdk::FilePicker::QueueAnswer({true, song});
    Answers answers;
    sdk::FilePicker::Show({"Select your music file (MP3)", "audio/*", true, ""}, answers.Callback());
    EXPECT_TRUE(answers.got.empty());
    engine::MainThreadDispatcher::Drain();
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_TRUE(answers.got[0].picked);
    // The space and both brackets each become an underscore, so " (" gives two in a row, while the
    // dot of the extension stays.
    EXPECT_EQ(answers.got[0].text, dataDir + "/Picked/My_Song__live_.mp3");
    EXPECT_EQ(ReadFile(answers.got[0].text), "ID3 bytes");
}

TEST_F(FilePickerTest, FailuresArriveWithTheirReason) {
    struct Case {
        std::optional<sdk::PickAnswer> queued;
        bool copy;
        std::string reasonStart;
    };
    const Case cases[] = {
        {std::nullopt, false, "No file chooser on this machine"},
        {sdk::PickAnswer{false, "Cancelled"}, true, "Cancelled"},
        {sdk::PickAnswer{true, "/no/such/file.mp3"}, true, "The picked file cannot be read"},
    };
    for (const Case& c : cases) {
        // Without a queued answer Show has to look for a real chooser, which the first case
        // expects not to find.
        if (c.queued) sdk::FilePicker::QueueAnswer(*c.queued);
        Answers answers;
        sdk::FilePicker::Show({"Pick", "*/*", c.copy, ""}, answers.Callback());
        engine::MainThreadDispatcher::Drain();
        ASSERT_EQ(answers.got.size(), 1u) << c.reasonStart;
        EXPECT_FALSE(answers.got[0].picked);
        // A reverse search that may only match at position 0 is a starts-with check, so the rest
        // of the message is free to vary.
        EXPECT_EQ(answers.got[0].text.rfind(c.reasonStart, 0), 0u) << answers.got[0].text;
    }
}

TEST_F(FilePickerTest, TheChooserGetsItsArgumentsAsTheyAreAndItsExitDecides) {
    const std::string argsFile = folder.File("args");
    const std::string picked = folder.File("level.csv");
    struct Case {
        std::string body;
        bool picked;
        std::string text;
    };
    // Only the first script writes the arguments file, so the check after the loop reads that
    // run's arguments. Exit code 1 means cancelled, and 5 stands for other failures.
    const Case cases[] = {
        {"printf '%s\\n' \"$@\" > '" + argsFile + "'; echo '" + picked + "'", true, picked},
        {"exit 1", false, "Cancelled"},
        {"exit 5", false, "The file chooser failed"},
    };
    for (const Case& c : cases) {
        sdk::FilePicker::UseChooser(Script("chooser", c.body));
        Answers answers;
        sdk::FilePicker::Show({"It's \"mine\"; $(rm -rf x)", "text/*", false, ""}, answers.Callback());
        ASSERT_TRUE(DrainUntil([&answers] { return !answers.got.empty(); })) << c.body;
        EXPECT_EQ(answers.got[0].picked, c.picked);
        EXPECT_EQ(answers.got[0].text.rfind(c.text, 0), 0u) << answers.got[0].text;
    }
    // The title reached the chooser as one argument, untouched by any shell.
    EXPECT_EQ(ReadFile(argsFile), "--file-selection\n--title=It's \"mine\"; $(rm -rf x)\n--file-filter=*.csv *.txt *.CSV *.TXT\n");

    // A program that cannot be started gives the same reason as having no chooser at all.
    sdk::FilePicker::UseChooser(folder.File("no-such-chooser"));
    Answers missing;
    sdk::FilePicker::Show({"Pick", "*/*", false, ""}, missing.Callback());
    ASSERT_TRUE(DrainUntil([&missing] { return !missing.got.empty(); }));
    EXPECT_EQ(missing.got[0].text.rfind("No file chooser on this machine", 0), 0u) << missing.got[0].text;
}

}  // namespace
