#pragma once
#include "core/BallTrailData.h"
#include "core/ItemDatas.h"

// The catalogue of trails.
class BallTrailDatas : public ItemDatas<Velora::Data::BallTrailData> {};
