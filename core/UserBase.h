#pragma once
#include <string>

// Who the player is.
class UserBase {
public:
    std::string name;
    std::string id;
    std::string email;

    const std::string& countryCode() const { return _countryCode; }
    // Only a non-empty value that differs is stored.
    void SetCountryCode(const std::string& value) {
        if (!value.empty() && value != _countryCode) _countryCode = value;
    }

private:
    friend class SaveSerializer;

    std::string _countryCode;
};
