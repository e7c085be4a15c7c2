#pragma once
#include "core/WeaponData.h"
#include "core/ItemDatas.h"

// The catalogue of weapons.
class WeaponDatas : public ItemDatas<Velora::Data::WeaponData> {};
