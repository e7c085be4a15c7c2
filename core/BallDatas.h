#pragma once
#include "core/BallData.h"
#include "core/ItemDatas.h"

// The catalogue of ball skins. Its selection drives the ball's look.
class BallDatas : public ItemDatas<Velora::Data::BallData> {};
