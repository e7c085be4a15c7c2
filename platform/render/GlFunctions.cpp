#include "platform/render/GlFunctions.h"

namespace engine {

GlFunctions glTable;

}  // namespace engine
