#pragma once
#include "core/StageCloud.h"
#include "core/StageData.h"

#include <memory>
#include <string>
#include <vector>

// A snapshot of the song catalogue in published form.
class CloudStages {
public:
    std::string time_created;
    std::vector<Velora::Data::StageCloud> list;

    CloudStages() = default;
    explicit CloudStages(const std::vector<std::shared_ptr<Velora::Data::StageData>>& stages);

    // Copies the published values back into the stage and answers it.
    static Velora::Data::StageData& UpdateToStageData(Velora::Data::StageData& stageData,
                                                      const Velora::Data::StageCloud& i);
};
