#pragma once
// Plain lines of Log for headers whose inline bodies log: no formatting
// library comes with it, and a change to Log.h passes their includers by.
#include <string_view>

namespace engine::log_line {

void Info(std::string_view tag, std::string_view text);
void Warning(std::string_view tag, std::string_view text);
void Error(std::string_view tag, std::string_view text);

}  // namespace engine::log_line
