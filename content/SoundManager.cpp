/*
 * Plays interface sounds by name from a shared cache of decoded clips. Play checks the switch,
 * finds the clip in the cache or decodes it on the spot, and passes it to PlayTemp, which takes an
 * idle pooled source or falls back to a temporary object through PlayClipAt. The cache and the
 * source list are static, so they are shared by the static calls and emptied by ResetStatics
 * rather than with an instance. On the first frame the manager fills the list and starts decoding
 * the folder in the background.
 */
#include "content/SoundManager.h"

#include "content/MusicManager.h"
#include "content/ResourceFinder.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "ui/UIToggle.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

std::map<std::string, SoundManager::ClipPtr> SoundManager::allSounds;
std::vector<SoundManager::SoundObj> SoundManager::soundObjList;

namespace {
namespace fs = std::filesystem;

// Compared exactly as written, so a file ending in ".MP3" is not picked up.
constexpr std::array<std::string_view, 4> kAudioExtensions = {".mp3", ".ogg", ".wav", ".flac"};

const engine::StaticReset::Entry resetStatics{&SoundManager::ResetStatics};

// The error code form makes an entry that cannot be examined count as no file instead of throwing.
bool IsAudioFile(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_regular_file(error)) return false;
    const std::string extension = entry.path().extension().string();
    return std::find(kAudioExtensions.begin(), kAudioExtensions.end(), extension) != kAudioExtensions.end();
}

// Returns null after logging the decoder's reason, so callers have to test the clip before they
// store it.
SoundManager::ClipPtr Decode(const fs::path& path, const std::string& name) {
    engine::AudioDecodeResult decoded = engine::AudioDecoder::Decode(path, name);
    if (!decoded.clip) engine::Log::Warning("SoundManager", name + ": " + decoded.error);
    return decoded.clip;
}

}  // namespace

SoundManager::SoundObj::SoundObj(const std::string& name, engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    soundObject = object;
    aSource = object->AddComponent<AudioSourceComponent>();
}

void SoundManager::ResetStatics() {
    allSounds.clear();
    soundObjList.clear();
}

// The instance is set here, ahead of the first frame, because the static calls reach the settings
// and the toggle through it.
void SoundManager::OnCreated() {
    SetInstance(this);
    parrentTransform = &gameObject();
}

void SoundManager::OnFirstFrame() {
    if (loadAllSoundsAtStart) {
        // One effect a frame, so that start-up is not one long frame; one
        // asked for sooner is decoded when it is played.
        StartRoutine(LoadSoundsOverFrames(soundPath));
        // The pooled sources are made only along with the preloading. With loadAllSoundsAtStart
        // off the list gets none from here, and sounds go through temporary objects.
        for (int i = 0; i < soundObjTempList; ++i) soundObjList.emplace_back("SoundObj", &transform());
    }
    if (UIToggle* toggle = soundToggle.Get()) {
        toggle->OnChangedAction([](bool on) {
            if (on) Play("sfx_click");
        });
    } else {
        engine::Log::Debug("", TAG() + " soundToggle NULL");
    }
    // The background routine waits a frame before its first file, so the intro is normally decoded
    // right here by Play. It needs both the sound and the music switch on.
    if (!soundIntro.empty() && IsOn() && MusicManager::IsOn()) Play(soundIntro);
}

std::string SoundManager::TAG() { return instance() ? "[SoundManager] " : ""; }

bool SoundManager::IsOn() {
    const SoundManager* self = instance();
    const UIToggle* toggle = self ? self->soundToggle.Get() : nullptr;
    return toggle == nullptr || toggle->isOn();
}

// An empty path falls back to the instance's soundPath. If that is empty too, the joined path
// would be the resources root itself, so the empty folder is treated as an error instead of being
// listed.
std::vector<fs::path> SoundManager::SoundFiles(const std::string& path) {
    std::string folder = path;
    if (folder.empty() && instance()) folder = instance()->soundPath;
    const fs::path dir = fs::path(engine::Paths::resourcesPath()) / folder;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error || folder.empty()) {
        engine::Log::Error("LoadAllSounds", folder + " is not correct!?");
        return {};
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : it) {
        if (IsAudioFile(entry)) files.push_back(entry.path());
    }
    return files;
}

// The key is the file name without its extension, so "click.ogg" and "click.wav" share the key
// "click" and whichever is listed first wins. A file that fails to decode leaves no entry and is
// tried again on the next request.
void SoundManager::LoadSound(const fs::path& file) {
    const std::string name = file.stem().string();
    if (allSounds.contains(name)) return;
    if (ClipPtr clip = Decode(file, name)) allSounds.emplace(name, std::move(clip));
}

void SoundManager::LoadAllSounds(const std::string& path) {
    for (const fs::path& file : SoundFiles(path)) LoadSound(file);
}

// The path is taken by value because the routine outlives the call that starts it, and a reference
// could dangle across the waits. Files that Play has cached in the meantime are skipped by
// LoadSound.
engine::Routine SoundManager::LoadSoundsOverFrames(std::string path) {
    for (const fs::path& file : SoundFiles(path)) {
        co_await engine::NextFrame();
        LoadSound(file);
    }
}

SoundManager::ClipPtr SoundManager::LoadClip(const std::string& resourceName) {
    const std::string path = ResourceFinder::Find(resourceName, ResourceKind::Audio);
    if (path.empty()) return nullptr;
    return Decode(path, fs::path(resourceName).filename().string());
}

// A clip decoded here is stored under the name it was asked for, which for a plain name is the
// same key LoadSound uses, so neither decodes it twice. The switch is checked here only: PlayTemp
// and PlayClipAt play whatever they are given.
void SoundManager::Play(const std::string& fileName) {
    const SoundManager* self = instance();
    if (self == nullptr || fileName.empty() || !IsOn()) return;
    if (!allSounds.contains(fileName)) {
        if (ClipPtr clip = LoadClip(self->soundPath + "/" + fileName)) allSounds.emplace(fileName, std::move(clip));
    }
    const auto found = allSounds.find(fileName);
    if (found == allSounds.end()) {
        engine::Log::Warning("", TAG() + " There is no sound file with the name [" + fileName +
                                     "] in any of the Resources folders.\n Check that the spelling of the fileName "
                                     "(without the extension) is correct or if the file exists in under a Resources "
                                     "folder");
        return;
    }
    PlayTemp(found->second);
}

// Takes the first source that is not playing. With ten sources all busy, an eleventh sound gets a
// temporary object instead of cutting one off.
void SoundManager::PlayTemp(const ClipPtr& clip, bool setPos, glm::vec3 pos) {
    if (!clip) return;
    for (SoundObj& pooled : soundObjList) {
        AudioSourceComponent* source = pooled.aSource.Get();
        if (source == nullptr || source->source().isPlaying()) continue;
        if (setPos) source->transform().SetPosition(pos);
        source->source().PlayOneShot(clip);
        return;
    }
    PlayClipAt(clip, setPos, pos);
}

void SoundManager::PlayClipAt(const ClipPtr& clip, bool setPos, glm::vec3 pos) {
    if (!clip) return;
    const SoundManager* self = instance();
    engine::GameObject* holder = self ? self->parrentTransform.Get() : nullptr;
    SoundObj temp("TempAudio - " + clip->name(), holder ? &holder->transform() : nullptr);
    if (setPos) temp.soundObject->transform().SetPosition(pos);
    temp.aSource->source().PlayOneShot(clip);
    // The delayed call runs after temp has gone out of scope, so it captures its own copy of the
    // handle. The object is kept for the clip's length and then destroyed.
    engine::Handle<engine::GameObject> object = temp.soundObject;
    engine::TweenManager::DelayedCall(static_cast<float>(clip->length()), [object] {
        engine::Object::Destroy(object.Get());
    });
}

void SoundManager::TestComboSound() {
    for (const auto& [name, clip] : allSounds) PlayTemp(clip);
}
