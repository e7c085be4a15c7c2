#pragma once

// Names of the road's deferred-action queues.
struct QueueName {
    static constexpr const char* roadtile = "roadtile";
    static constexpr const char* roadpiece = "roadpiece";
    static constexpr const char* roadroadsegment = "roadroadsegment";
};
