#pragma once
// Where the running program lives, the keyboard's modifier state and the speaker, as a desktop
// program asks for them. Tests set the key state and read the beeps instead of a keyboard and a
// speaker.
#include <string>
#include <vector>

namespace win32 {

// The folder of the running program's file, ending in "/".
std::string program_folder();

// Virtual-key codes of the keys that programs test.
inline constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkEscape = 0x1B;

// True while the key is held: the state a test or the toolkit's key events last set.
bool is_key_down(int virtual_key);
void set_key_down(int virtual_key, bool down);
// Every key up again.
void release_all_keys();

// Sounds the speaker; each beep's kind (0 the default sound) is also recorded.
void message_beep(unsigned kind = 0);
// The beeps since the last call, oldest first; the record is emptied.
std::vector<unsigned> take_beeps();

// A tone of that pitch and length, recorded the same way.
struct Tone {
    unsigned hertz = 0, milliseconds = 0;
    bool operator==(const Tone&) const = default;
};
void tone_beep(unsigned hertz, unsigned milliseconds);
std::vector<Tone> take_tones();

}  // namespace win32
