#pragma once
#include "core/ItemData.h"
#include "platform/audio/AudioClip.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

// One named clip of a track list.
struct SoundData {
    std::string name;
    glm::vec4 color{1.0f};
    std::shared_ptr<engine::AudioClip> audioClip;
};

// A catalogue item naming a list of clips.
struct SoundList : Velora::Data::ItemData {
    std::vector<SoundData> list;

    // The editor's rule: each entry with a clip is named after it.
    void NameEntriesFromClips() {
        for (SoundData& entry : list) {
            if (entry.audioClip) entry.name = entry.audioClip->name();
        }
    }
};
