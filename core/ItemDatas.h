#pragma once
#include "core/ItemData.h"
#include "core/ItemSave.h"
#include "core/UnlockType.h"
#include "platform/engine/Event.h"
#include "platform/engine/LogLine.h"
#include "platform/engine/Random.h"
#include "platform/engine/StaticReset.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A catalogue of things the player can pick: the ordered entries, the
// selected one (`Current`), the shop's and song list's queries, the price
// curves and the conversion to and from the save. Entries are shared: the
// save and the live catalogue hold the same objects. T derives ItemData and
// names itself in `typeName`.
template <class T>
class ItemDatas {
public:
    using Entry = std::shared_ptr<T>;
    using List = std::vector<Entry>;
    // (current, unlockedList); one event per entry type.
    using DataChangedDelegate = engine::Event<const Entry&, const List&>;

    static inline DataChangedDelegate OnChanged;

    std::int32_t unlockCoinBase = 100;
    float unlockCoinScale = 1.0f;
    std::int32_t unlockCoinMax = 300;
    std::int32_t unlockAdsBase = 3;
    float unlockAdsScale = 1.0f;
    std::int32_t unlockAdsMax = 5;
    // Editor settings that no price rule reads.
    std::int32_t unlockLevelBase = 3;
    float unlockLevelScale = 3.0f;
    std::int32_t unlockStarBase = 1;
    float unlockStarScale = 0.5f;
    bool useRandom = false;
    List list;
    // The entry most recently returned as a suggestion.
    Entry lastCheck;

    ItemDatas() {
        static const engine::StaticReset::Entry resetStatics{[] { OnChanged.Clear(); }};
    }
    ItemDatas(const ItemDatas&) = default;
    ItemDatas& operator=(const ItemDatas&) = default;
    virtual ~ItemDatas() = default;

    // The cached selection while it is still listed and named; else the first
    // entry both selected and unlocked; else the first entry, which then
    // becomes unlocked and selected.
    Entry Current() {
        if (!IsListedAndNamed(current)) current = FindIf([](const T& e) { return e.isSelected && e.isUnlocked; });
        if (IsListedAndNamed(current)) return current;
        if (list.empty()) return nullptr;
        current = list.front();
        current->isUnlocked = true;
        current->isSelected = true;
        return current;
    }
    // Moves the selection flag and announces a new non-null selection.
    void SetCurrent(Entry value) {
        if (value == current) return;
        if (current) current->isSelected = false;
        current = std::move(value);
        if (!current) return;
        current->isSelected = true;
        OnChanged.Invoke(current, unlockedList());
    }
    void SetChanged(const Entry& data) { OnChanged.Invoke(data, unlockedList()); }

    // The first entry with exactly this id.
    Entry Find(std::string_view id) const {
        return FindIf([id](const T& e) { return e.id == id; });
    }

    List unlockedList() const {
        return Filter([](const T& e) { return e.isUnlocked && e.unlockPrice >= 0; });
    }
    List newUnlockedList() const {
        return Filter([](const T& e) { return e.isUnlocked && e.count == 0; });
    }
    bool hasNewUnlock() const { return !newUnlockedList().empty(); }
    // The most used entry, the earliest among equals.
    std::string favoriteId() const {
        const T* best = nullptr;
        for (const Entry& e : list) {
            if (best == nullptr || e->count > best->count) best = e.get();
        }
        return best ? best->id : std::string();
    }

    Entry GetRandom(bool isUnlocked) const {
        return PickOfAtLeastTwo(Filter([isUnlocked](const T& e) { return e.isUnlocked == isUnlocked && !e.isSelected; }));
    }
    Entry GetRandom(const Velora::Data::ItemData& itemData) const {
        return PickOfAtLeastTwo(Filter([&itemData](const T& e) { return e.id != itemData.id; }));
    }
    List GetUnlockedRandom() {
        if (!useRandom) return {Current()};
        const List unlocked = unlockedList();
        if (unlocked.empty()) return {};
        return {Pick(unlocked)};
    }
    Entry GetNotUnlockedRandom(UnlockType type) const {
        const List locked = GetNotUnlockedList(type);
        return locked.empty() ? nullptr : Pick(locked);
    }
    List GetNotUnlockedList(UnlockType type) const {
        return Filter([type](const T& e) { return !e.isUnlocked && e.unlockType == type; });
    }
    Entry GetNewUnlock(UnlockType type, std::int32_t value, bool random) const {
        if (random) {
            const List unlocked = Filter([type](const T& e) { return e.isUnlocked && e.unlockType == type; });
            return unlocked.empty() ? nullptr : Pick(unlocked);
        }
        return FindIf([type, value](const T& e) { return IsAffordable(e, type, value); });
    }
    List GetNewUnlockList(UnlockType type, std::int32_t value) const {
        return Filter([type, value](const T& e) { return IsAffordable(e, type, value); });
    }
    Entry NextUnlock(std::int32_t index) const {
        return FindIf([index](const T& e) { return e.isUnlocked && e.index > index; });
    }

    Entry GetSuggestionByCount(bool isUnlocked) {
        try {
            Entry result;
            if (lastCheck) {
                engine::log_line::Info("", "GetSuggestion LastCheck: " + lastCheck->id);
                const std::string lastId = lastCheck->id;
                result = FindIf([&lastId, isUnlocked](const T& e) {
                    return e.id != lastId && e.isUnlocked == isUnlocked && e.count == 0;
                });
            } else {
                result = FindIf([](const T& e) { return e.isUnlocked && e.count == 0; });
            }
            if (result) lastCheck = result;
            return result;
        } catch (const std::exception& e) {
            engine::log_line::Error("", std::string("GetSuggestion: ") + e.what());
            return nullptr;
        }
    }

    Entry GetCanUnlock(UnlockType type, std::int32_t value, bool random, bool anotherLastCheck) {
        try {
            List candidates = GetNewUnlockList(type, value);
            const bool skipLast = lastCheck && (random || (anotherLastCheck && !lastCheck->isUnlocked));
            if (skipLast) {
                const std::string lastId = lastCheck->id;
                std::erase_if(candidates, [&lastId](const Entry& e) { return e->id == lastId; });
            }
            std::stable_sort(candidates.begin(), candidates.end(), ByIndex);
            if (random && candidates.size() > 3) candidates.resize(3);
            Entry result;
            if (!candidates.empty()) result = random ? Pick(candidates) : candidates.front();
            if (result) lastCheck = result;
            return result;
        } catch (const std::exception& e) {
            engine::log_line::Error("", std::string("GetCanUnlock: ") + e.what());
            return nullptr;
        }
    }

    // What the save keeps of every entry that is unlocked or partly paid.
    std::vector<Velora::Data::ItemSave> itemSaveList() const {
        std::vector<Velora::Data::ItemSave> saved;
        for (const Entry& e : list) {
            if (!e->isUnlocked && e->unlockPay <= 0) continue;
            Velora::Data::ItemSave item;
            item.id = e->id;
            item.isUnlocked = e->isUnlocked;
            item.isSelected = e->isSelected;
            item.count = e->count;
            item.unlockPay = e->unlockPay;
            saved.push_back(std::move(item));
        }
        return saved;
    }

    // Merges saved items into the entries with their ids; unknown ids are
    // dropped and a false saved flag never clears one the catalogue has. The
    // player's saved selection replaces a selection preset in the catalogue.
    void ConvertToData(const std::vector<Velora::Data::ItemSave>& saved) {
        Entry savedSelection;
        for (const Velora::Data::ItemSave& item : saved) {
            const Entry entry = Find(item.id);
            if (!entry) continue;
            entry->count = item.count;
            entry->unlockPay = item.unlockPay;
            if (item.isUnlocked) entry->isUnlocked = true;
            if (item.isSelected) entry->isSelected = true;
            if (item.isSelected && entry->isUnlocked && !savedSelection) savedSelection = entry;
        }
        SelectSaved(savedSelection);
    }

    // Sorts by index (equal indexes keep their order) and renumbers 0, 1, 2 ...
    void UpdateIndex() {
        std::stable_sort(list.begin(), list.end(), ByIndex);
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->index = static_cast<std::int32_t>(i);
        LogDuplicates();
    }
    void OrderByIndex() {
        std::stable_sort(list.begin(), list.end(), ByIndex);
        LogDuplicates();
    }
    void UpdateIdByName() {
        for (const Entry& e : list) {
            std::string id;
            for (const char c : e->name) {
                if (c != '\'') id += c == ' ' ? '_' : c;
            }
            e->id = std::move(id);
        }
        LogDuplicates();
        engine::log_line::Info("", "Update Id By Name");
    }
    void FindId(const std::string& id) const {
        engine::log_line::Info("", id + (Find(id) ? " is EXIT!" : " is NOT FOUND!"));
    }

    // Lays out unlock prices along the coin, video and star curves; entries
    // at positions up to `unlock` are free.
    void UpdateCost(std::int32_t unlock) {
        engine::log_line::Info("", "UPDATE COST " + std::string(T::typeName));
        for (const Entry& e : list) {
            e->isUnlocked = false;
            e->unlockPrice = 0;
        }
        int coins = 0;
        int videos = 0;
        int starSum = 0;
        for (std::size_t at = 0; at < list.size(); ++at) {
            T& e = *list[at];
            const int i = static_cast<int>(at);
            switch (e.unlockType) {
                case UnlockType::Default:
                    e.unlockPrice = 0;
                    e.isUnlocked = true;
                    break;
                case UnlockType::Coin:
                    e.unlockPrice = CurvePrice(unlockCoinBase, unlockCoinScale, unlockCoinMax, coins++);
                    break;
                case UnlockType::Ads:
                    e.unlockPrice = CurvePrice(unlockAdsBase, unlockAdsScale, unlockAdsMax, videos++);
                    break;
                default:
                    if (i > unlock) {
                        e.unlockPrice = unlockStarBase *
                                        (static_cast<int>(std::floor(unlockStarScale * static_cast<float>(starSum + i))) + i);
                        starSum += i;
                    }
                    break;
            }
            engine::log_line::Info("", std::to_string(e.index) + " " + std::string(ToString(e.unlockType)) + " " +
                                            std::to_string(e.unlockPrice) + " " + e.id);
        }
    }

    // Unlocks everything, or locks everything when all is open; the first
    // entry stays open either way.
    void UnlockAll() {
        const bool allOpen = std::all_of(list.begin(), list.end(), [](const Entry& e) { return e->isUnlocked; });
        for (const Entry& e : list) e->isUnlocked = !allOpen;
        if (!list.empty()) list.front()->isUnlocked = true;
    }

    // Drops own songs and clears every entry's progress, flags and the selection.
    virtual void ResetData() {
        std::erase_if(list, [](const Entry& e) { return e->unlockType == UnlockType::Local; });
        for (const Entry& e : list) {
            e->count = 0;
            e->countHit = 0;
            e->unlockPay = 0;
            e->isSelected = false;
            e->isUnlocked = false;
            e->isSuggestion = false;
        }
        current = nullptr;
    }
    void ClearLog() {}

protected:
    // The saved selection becomes the only selected entry and the cache.
    void SelectSaved(const Entry& selection) {
        if (!selection) return;
        for (const Entry& e : list) e->isSelected = e == selection;
        current = selection;
    }

    template <class Pred>
    Entry FindIf(Pred pred) const {
        const auto found = std::find_if(list.begin(), list.end(), [&pred](const Entry& e) { return pred(*e); });
        return found == list.end() ? nullptr : *found;
    }
    template <class Pred>
    List Filter(Pred pred) const {
        List out;
        std::copy_if(list.begin(), list.end(), std::back_inserter(out), [&pred](const Entry& e) { return pred(*e); });
        return out;
    }

    static bool ByIndex(const Entry& a, const Entry& b) { return a->index < b->index; }

    Entry current;

private:
    bool IsListedAndNamed(const Entry& e) const {
        return e && !e->name.empty() && std::find(list.begin(), list.end(), e) != list.end();
    }
    static bool IsAffordable(const T& e, UnlockType type, std::int32_t value) {
        return !e.isUnlocked && e.unlockType == type && e.unlockPrice <= value;
    }
    static Entry Pick(const List& from) { return from[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(from.size())))]; }
    static Entry PickOfAtLeastTwo(const List& from) { return from.size() < 2 ? nullptr : Pick(from); }
    static std::int32_t CurvePrice(std::int32_t base, float scale, std::int32_t max, int step) {
        const int price = static_cast<int>(std::floor(scale * static_cast<float>(base * step) + static_cast<float>(base)));
        return std::clamp(price, base, std::max(base, max));
    }
    void LogDuplicates() const {
        std::map<std::string, int> seen;
        for (const Entry& e : list) ++seen[e->id];
        for (const Entry& e : list) {
            if (seen[e->id] > 1) engine::log_line::Error("", std::to_string(e->index) + " " + e->id + " is Duplicated");
        }
    }
};
