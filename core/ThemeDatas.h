#pragma once
#include "core/ThemeData.h"
#include "core/ItemDatas.h"

// The catalogue of environment sets.
class ThemeDatas : public ItemDatas<Velora::Data::ThemeData> {};
