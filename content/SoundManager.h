#pragma once
#include "content/AudioSourceComponent.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"

#include <glm/vec3.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIToggle;

// Interface and menu sounds played by name from the packaged folder "Sounds"
// on a small pool of sources, while the player's sound switch is on.
class SoundManager : public engine::Component, public engine::StaticInstance<SoundManager> {
public:
    using ClipPtr = std::shared_ptr<engine::AudioClip>;

    // A scene object with a source of its own.
    struct SoundObj {
        engine::Handle<engine::GameObject> soundObject;
        engine::Handle<AudioSourceComponent> aSource;

        SoundObj(const std::string& name, engine::Transform* parent);
    };

    bool loadAllSoundsAtStart = true;
    std::string soundPath = "Sounds";
    std::string soundIntro = "sfx_intro";
    engine::Handle<UIToggle> soundToggle;
    int soundObjTempList = 10;
    // Where the sound objects live: the manager's own object.
    engine::Handle<engine::GameObject> parrentTransform;

    static std::map<std::string, ClipPtr> allSounds;
    static std::vector<SoundObj> soundObjList;

    static void Play(const std::string& fileName);
    // For button bindings in the scene.
    void UIPlay(const std::string& fileName) { Play(fileName); }
    static void LoadAllSounds(const std::string& path);
    // Without an instance or a toggle nothing holds the switch off.
    static bool IsOn();
    static std::string TAG();
    static void PlayTemp(const ClipPtr& clip, bool setPos = false, glm::vec3 pos = {});
    static void PlayClipAt(const ClipPtr& clip, bool setPos = false, glm::vec3 pos = {});
    static void TestComboSound();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static ClipPtr LoadClip(const std::string& resourceName);
    // The folder's audio files; empty with an error logged when it cannot be read.
    static std::vector<std::filesystem::path> SoundFiles(const std::string& path);
    static void LoadSound(const std::filesystem::path& file);
    engine::Routine LoadSoundsOverFrames(std::string path);

};
