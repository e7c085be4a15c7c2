/*
 * Copies nine fields between live stage records and their published form: the constructor takes a
 * snapshot of a whole catalogue, and UpdateToStageData writes one entry back. A field added to one
 * direction has to be added to the other, or it is lost on the way round.
 */
#include "core/CloudStages.h"

#include "platform/engine/WallClock.h"
#include "ui/DateTimeConverter.h"

CloudStages::CloudStages(const std::vector<std::shared_ptr<Velora::Data::StageData>>& stages)
    : time_created(DateTimeConverter::ToText(engine::WallClock::Now())) {
    for (const auto& stage : stages) {
        // Null stages are passed over, so list can be shorter than stages and positions need not
        // match.
        if (!stage) continue;
        Velora::Data::StageCloud cloud;
        cloud.index = stage->index;
        cloud.id = stage->id;
        cloud.name = stage->name;
        cloud.description = stage->description;
        cloud.publish = stage->isPublish;
        cloud.midiType = stage->midiType;
        cloud.unlockPrice = stage->unlockPrice;
        cloud.unlockType = stage->unlockType;
        cloud.trackDatas = stage->trackDatas;
        list.push_back(std::move(cloud));
    }
}

// Overwrites id as well and compares nothing, so the caller has to pair the two records.
Velora::Data::StageData& CloudStages::UpdateToStageData(Velora::Data::StageData& stageData,
                                                        const Velora::Data::StageCloud& i) {
    stageData.index = i.index;
    stageData.id = i.id;
    stageData.name = i.name;
    stageData.description = i.description;
    stageData.isPublish = i.publish;
    stageData.midiType = i.midiType;
    stageData.unlockPrice = i.unlockPrice;
    stageData.unlockType = i.unlockType;
    stageData.trackDatas = i.trackDatas;
    return stageData;
}
