/*
 * Checks that setting a quality notifies listeners only when the value changes, and that the
 * integer reading turns Unknown into 0.
 */
#include "UiTest.h"

#include "gameplay/QualityManager.h"

namespace {
using QualityManagerTest = UiTest;

TEST_F(QualityManagerTest, AnnouncesOnlyChanges) {
    std::vector<int> heard;
    auto listening = QualityManager::OnQualityChanged.Add([&heard](int quality) { heard.push_back(quality); });
    QualityManager::SetQuality(Quality::High);
    QualityManager::SetQuality(Quality::High);
    QualityManager::SetQuality(Quality::Low);
    // The repeated High adds nothing, so three calls leave two entries: 2 for High, then 0 for
    // Low.
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
    EXPECT_EQ(QualityManager::Quality(), Quality::Low);
}

TEST_F(QualityManagerTest, QualityIntReadsUnknownAsLow) {
    EXPECT_EQ(QualityManager::Quality(), Quality::Unknown);
    EXPECT_EQ(QualityManager::QualityInt(), 0);
    QualityManager::SetQuality(Quality::Ultra);
    EXPECT_EQ(QualityManager::QualityInt(), 3);
}
}  // namespace
