#pragma once
// Console and command-line helpers of the host's entry.

#include <string>
#include <vector>

// Opens a new console for a process started under a debugger and points the
// standard streams (the runtime's and the engine's) at it.
void OpenDebugConsole();

// The command-line arguments after the program name, as UTF-8. An argument
// that cannot be converted becomes an empty text in its place.
std::vector<std::string> CollectEntryArguments();

// UTF-16 to UTF-8; empty for no text and for invalid input (an unpaired surrogate).
std::string ToUtf8(const wchar_t* utf16);
