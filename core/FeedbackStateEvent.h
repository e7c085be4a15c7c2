#pragma once
#include "platform/engine/Event.h"

// The effects, sounds and animations a feedback component triggers; the
// scene binds them where it is built.
class FeedbackStateEvent : public engine::Event<> {};
