#pragma once

// Builds the road's part of the game scene, in the order it needs: the object
// pool, the pool manager with its templates, the road controller, the end
// flat and the environment.
class RoadFactory {
public:
    static constexpr const char* PoolName = "ObjectPool";
    static constexpr const char* PoolManagerName = "PoolManager";
    static constexpr const char* TemplatesName = "Templates";
    static constexpr const char* RoadName = "RoadController";
    static constexpr const char* EnvironmentName = "EnvironmentController";

    static void Create();
};
