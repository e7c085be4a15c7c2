#pragma once
// Note names with sharps and the octave numbering where key 60 is "C4".
#include <string>
#include <string_view>

namespace engine {

// "C-1" for key 0 up to "G9" for key 127; "" outside 0-127.
std::string MidiNoteName(int key);

// Inverse of MidiNoteName ("C#5" -> 73); -1 for text that names no key.
int MidiKeyFromName(std::string_view name);

}  // namespace engine
