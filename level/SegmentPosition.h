#pragma once

// Where a segment stands in a stretch of floor; the pools pick running floor pieces by it.
enum class SegmentPosition : int { Mid = 0, Start = 1, End = 2 };
