/*
 * Checks which ids CorPassport publishes on each platform, and that the raw machine id stays out
 * of what the game logs, reports and saves. Every test points sdk::DeviceIds at a machine-id file
 * of its own before the passport starts. Init leaves its answer on the main thread dispatcher, so
 * the static fields are read after a Drain. Those fields outlive a start, which is why the test of
 * a second start clears them first. Tests that set no platform expect the Android values.
 */
#include "ServicesTest.h"

#include "core/GameScene.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/Keychain.h"
#include "platform/sdk/SdkSettings.h"
#include "services/AppServicesHelper.h"
#include "services/CorPassport.h"
#include "services/KeyChain.h"

#include <filesystem>
#include <fstream>

namespace {

using sdk::PlatformKind;

// A machine id of the test's own.
class CorPassportTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The suffix makes the file a neighbour of dataDir, not an entry in it. The last test
        // searches everything under dataDir for this id and would otherwise find the test's own
        // file.
        machineIdFile = dataDir + "-machine-id";
        // The unnamed stream closes at the end of the statement, so the id is on disk before
        // DeviceIds is given the path.
        std::ofstream(machineIdFile) << machineId << "\n";
        sdk::DeviceIds::SetMachineIdPath(machineIdFile);
    }
    void TearDown() override {
        std::filesystem::remove(machineIdFile);
        ServicesTest::TearDown();
    }
    static void Start() {
        // Init alone leaves isInit false; the Drain runs the queued answer that fills the fields.
        CorPassport::Init();
        engine::MainThreadDispatcher::Drain();
    }

    const std::string machineId = "5e1f0c0ffee0c0ffee0c0ffee0c0ffee";
    std::string machineIdFile;
};

TEST_F(CorPassportTest, AndroidTakesTheAdvertisingIdAsTheStableId) {
    CorPassport::Init();
    EXPECT_FALSE(CorPassport::isInit) << "until the answer is handled";
    engine::MainThreadDispatcher::Drain();
    ASSERT_TRUE(CorPassport::isInit);
    EXPECT_FALSE(CorPassport::GAID.empty());
    EXPECT_EQ(CorPassport::COR_DEVICE_ID, CorPassport::GAID);
    EXPECT_EQ(CorPassport::ANDROID_ID, sdk::DeviceIds::DeviceUniqueIdentifier());
    EXPECT_TRUE(CorPassport::IDFA.empty());
    EXPECT_TRUE(HasLog("COR_DEVICE_ID: " + CorPassport::GAID));
}

TEST_F(CorPassportTest, AndroidWithTrackingOffHasNoStableIdButADeviceId) {
    sdk::DeviceIds::SetTrackingEnabled(false);
    Start();
    EXPECT_TRUE(CorPassport::isInit);
    EXPECT_EQ(CorPassport::COR_DEVICE_ID, "");
    EXPECT_EQ(CorPassport::GAID, "");
    EXPECT_FALSE(CorPassport::ANDROID_ID.empty());
}

TEST_F(CorPassportTest, IOSKeepsItsIdInTheKeychainAcrossStarts) {
    sdk::SdkSettings::SetPlatform(PlatformKind::IOS);
    Start();
    const std::string first = CorPassport::COR_DEVICE_ID;
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(first, CorPassport::IDFA);
    EXPECT_EQ(CorPassport::IDFV, sdk::DeviceIds::DeviceUniqueIdentifier());

    // Clearing the statics stands for a new process, while the keychain keeps its content. With
    // the advertising id changed as well, the same id can only come back from the keychain.
    CorPassport::ResetStatics();
    sdk::DeviceIds::ResetAdvertisingId();  // the player reset the advertising id meanwhile
    Start();
    EXPECT_EQ(CorPassport::COR_DEVICE_ID, first);
    EXPECT_EQ(sdk::Keychain::Get(CorPassport::COR_DEVICE_ID_KEY), first);
}

TEST_F(CorPassportTest, EditorStoresNothingAndAndroidHasNoKeychain) {
    sdk::SdkSettings::SetPlatform(PlatformKind::Editor);
    Start();
    EXPECT_TRUE(CorPassport::isInit);
    // The joined text is empty only if all four ids are, so one comparison covers them.
    EXPECT_EQ(CorPassport::COR_DEVICE_ID + CorPassport::GAID + CorPassport::ANDROID_ID + CorPassport::IDFV, "");

    sdk::SdkSettings::SetPlatform(PlatformKind::Android);
    Corvanta::PrismKit::Core::KeyChain::SetKeyChain("k", "v");
    EXPECT_EQ(Corvanta::PrismKit::Core::KeyChain::GetKeyChain("k"), "");
    EXPECT_TRUE(HasLog("[Keychain] Not support platform"));
    // Asks the store below the wrapper, since an empty answer from GetKeyChain alone would not
    // prove that nothing was written.
    EXPECT_EQ(sdk::Keychain::Get("k"), std::nullopt);
}

// Whatever the game records or logs at start (analytics, user properties,
// the save), the machine id itself never shows.
TEST_F(CorPassportTest, TheMachineIdNeverLeavesTheDevice) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }, 1800));
    RunFrames(30);
    ASSERT_TRUE(CorPassport::isInit);
    // An empty id here would let the searches below pass without proving anything.
    ASSERT_FALSE(CorPassport::ANDROID_ID.empty());
    for (const std::string& line : logLines) EXPECT_EQ(line.find(machineId), std::string::npos) << line;
    for (const auto& [name, value] : AppServicesHelper::UserProperties())
        EXPECT_EQ(value.find(machineId), std::string::npos) << name;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the whole file as raw bytes, so an id between binary data is found too.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(machineId), std::string::npos) << entry.path();
    }
}

}  // namespace
