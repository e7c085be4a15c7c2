#pragma once
#include <utility>
#include <vector>

// A small value handed around with one number or list set; not saved.
struct GameHandleData {
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    std::vector<float> floatsValue;
    std::vector<double> doublesValue;

    explicit GameHandleData(float value) : floatValue(value) {}
    explicit GameHandleData(double value) : doubleValue(value) {}
    explicit GameHandleData(std::vector<float> values) : floatsValue(std::move(values)) {}
    explicit GameHandleData(std::vector<double> values) : doublesValue(std::move(values)) {}
};
