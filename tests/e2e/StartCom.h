#pragma once

#include <string_view>

// Game 2's program in the end-to-end starts: START.COM, made from start.asm by
// nasm in the build folder, and the proof it leaves in its current folder.
namespace kx::test {

inline constexpr const char* startComFile = KX_START_COM;
inline constexpr const char* startComProofFile = "DONE.TXT";
inline constexpr std::string_view startComProof = "KX2 OK\r\n";

} // namespace kx::test
