#pragma once
// The graphics device as GL names it; empty texts without a GL context.
#include <string>

namespace engine {

class GraphicsInfo {
public:
    static std::string Name();
    static std::string Vendor();
    static std::string Version();
};

}  // namespace engine
