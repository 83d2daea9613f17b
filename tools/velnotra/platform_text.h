// Texts of the platform for messages and file names, shared by the input
// and output code.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace velnotra::cli {

std::string quoted(const std::string& path);
std::string errno_text(int error);

#ifdef _WIN32
// UTF-8 to UTF-16 for the wide file functions.
std::wstring widen(const std::string& text);
// The system's message for a GetLastError code, in UTF-8.
std::string system_error_text(DWORD error);
#endif

}  // namespace velnotra::cli
