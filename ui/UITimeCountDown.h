#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "ui/DateTimeConverter.h"

#include <string>

namespace engine {
class Button;
class Text;
}  // namespace engine

// A label counting down to a stored moment ("-" and the time left), then
// showing its on-time text and raising OnTime. The moment is kept in a
// player preference named after the scene object.
class UITimeCountDown : public engine::Component {
public:
    using TimePoint = DateTimeConverter::TimePoint;

    engine::Handle<engine::Text> countDownStatus;
    std::string countDownStatusOnTime = "NOW Action!";
    bool hideStatusIfNotTime = true;
    engine::Handle<engine::Button> button;
    engine::Event<> EventIsNotTime;
    engine::Event<> EventIsTime;
    TimePoint pointTime{};
    bool isTime = false;
    std::string status;
    engine::Event<TimePoint> OnTime;

    std::string CountDownStatusOnTime();
    void SetCountDownStatusOnTime(const std::string& value);
    TimePoint PointTime() const { return pointTime; }
    // Taken only while no moment is set and when it differs.
    void SetPointTime(TimePoint value);
    void SetTimeInSeconds(double seconds);
    void SetTimeInMinutes(double minutes) { SetTimeInSeconds(minutes * 60.0); }
    void SetTimeInHours(double hours) { SetTimeInSeconds(hours * 3600.0); }
    bool IsTime();
    // Clears the moment, here and in the stored preference.
    void ResetTime();
    void UpdateStatus();
    void Click();

    bool HasPointTime() const { return pointTime > TimePoint{}; }
    std::string PreferenceKey() const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Routine Run();
    void Clear();
    bool running = false;
};
